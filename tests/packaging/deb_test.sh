#!/usr/bin/env bash
# `make deb` builds a package that holds the programs and their manual pages
# under /usr and depends on the libraries the programs load, and that
# lintian, Debian's own check, passes without an error, a warning or a note
# (copyright, changelog, maintainer, description, hardening, stripping).
#
#   deb_test.sh SOURCE_DIR RELEASE_BUILD
set -euo pipefail
source_dir=$1
release=$2

rm -f "$release"/package/*.deb
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" deb RELEASE_BUILD="$release" JOBS=2
debs=("$release"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}

failed=0
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/oddsum ./usr/bin/sinbench \
            ./usr/share/man/man1/oddsum.1.gz ./usr/share/man/man1/sinbench.1.gz; do
    grep -qx -- "$file" <<<"$contents" || { echo "FAIL: $file is not in $deb"; failed=1; }
done
if grep -q -e '_tests$' -e '/include/' -e '\.a$' <<<"$contents"; then
    echo "FAIL: $deb holds more than the programs:"
    echo "$contents"
    failed=1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libtinfo6 zlib1g; do
    grep -q "$library" <<<"$depends" || { echo "FAIL: Depends lacks $library: $depends"; failed=1; }
done
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || { echo "FAIL: not amd64"; failed=1; }
# lintian says as root that it would rather not run as root: not a finding.
# It leaves a scratch file in its TMPDIR: a folder of the test's own.
lint_tmp=$(mktemp -d)
trap 'rm -rf "$lint_tmp"' EXIT
if ! lint=$(TMPDIR=$lint_tmp lintian --info --fail-on error,warning,info "$deb" 2>/dev/null); then
    echo "FAIL: lintian on $deb:"
    echo "$lint"
    failed=1
fi
exit $failed

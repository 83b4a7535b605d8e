#!/usr/bin/env bash
# `make deb` builds a package that holds the programs and their manual pages
# under /usr, depends on the libraries the programs load and suggests tmux,
# and that lintian, Debian's own check, passes without an error, a warning
# or a note (copyright, changelog, maintainer, description, hardening,
# stripping). Its programs carry the stack protector; the package, the
# manual pages and termprobe name the project's version; a second build of
# the same source, in another folder, gives the same bytes.
#
# It installs nothing: without the packaging tools (scripts/install-deps.sh
# deb) or lintian it is skipped (status 77).
#
#   deb_test.sh SOURCE_DIR RELEASE_BUILD
set -euo pipefail
source_dir=$1
release=$2
again=$release-again

if ! "$source_dir/scripts/install-deps.sh" --check deb || ! command -v lintian >/dev/null; then
    echo "SKIP: the packaging tools (scripts/install-deps.sh deb) or lintian are not installed"
    exit 77
fi
make_deb() {
    rm -f "$1"/package/*.deb
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u SOURCE_DATE_EPOCH make -C "$source_dir" deb \
        RELEASE_BUILD="$1" JOBS=2 INSTALL_DEPS=no
    debs=("$1"/package/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb: ${debs[*]}"; exit 1; }
}
make_deb "$release"
deb=${debs[0]}

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/oddsum ./usr/bin/sinbench \
            ./usr/share/man/man1/oddsum.1.gz ./usr/share/man/man1/sinbench.1.gz; do
    grep -qx -- "$file" <<<"$contents" || fail "$file is not in $deb"
done
if grep -q -e '_tests$' -e '/include/' -e '\.a$' <<<"$contents"; then
    fail "$deb holds more than the programs:"$'\n'"$contents"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libtinfo6 zlib1g; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Suggests)" = tmux ] || fail "Suggests is not tmux: $(dpkg-deb -f "$deb" Suggests)"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "not amd64"

# The version as CMakeLists.txt's project() gives it, and where it shows.
version=$(sed -n 's/^project(fpupack_demos VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version $(dpkg-deb -f "$deb" Version), not $version"
unpacked=$(mktemp -d)
lint_tmp=$(mktemp -d)
trap 'rm -rf "$unpacked" "$lint_tmp"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
    title=$(zcat "$page" | grep -m1 '^\.TH')
    [[ $title == *"\"fpupack-demos $version\""* ]] || fail "$(basename "$page"): $title"
done
if [ -x "$unpacked/usr/bin/termprobe" ]; then
    got=$("$unpacked/usr/bin/termprobe" --version </dev/null)
    [ "$got" = "termprobe $version" ] || fail "termprobe --version: $got"
fi
# -fstack-protector-strong: each program calls the C library's check of the
# canary (objdump of the dynamic symbols: the programs are stripped).
for program in "$unpacked"/usr/bin/*; do
    objdump -T "$program" | grep -q '__stack_chk_fail' ||
        fail "$(basename "$program") has no stack protector (no __stack_chk_fail)"
done

# lintian says as root that it would rather not run as root: not a finding.
# It leaves a scratch file in its TMPDIR: a folder of the test's own.
if ! lint=$(TMPDIR=$lint_tmp lintian --info --fail-on error,warning,info "$deb" 2>/dev/null); then
    fail "lintian on $deb:"$'\n'"$lint"
fi

# The same source built again, in a folder of its own, a second later: the
# same package, byte for byte.
sleep 1
rm -rf "$again"
make_deb "$again"
cmp "$deb" "${debs[0]}" || fail "two builds differ: $deb and ${debs[0]}"
rm -rf "$again"
exit $failed

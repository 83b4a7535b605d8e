#!/usr/bin/env bash
# `make deb` builds a package that holds the programs and their manual pages
# under /usr and depends on the libraries the programs load, and
# libfpupack-dev with FPUPACK for other programs, which a program builds
# against both ways; lintian, Debian's own check, passes both without an
# error, a warning or a note (copyright, changelog, maintainer, description,
# hardening, stripping).
#
#   deb_test.sh SOURCE_DIR RELEASE_BUILD
set -euo pipefail
source_dir=$1
release=$2

rm -f "$release"/package/*.deb
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" deb RELEASE_BUILD="$release" JOBS=2
debs=("$release"/package/*.deb)
deb=$(ls "$release"/package/fpupack-demos_*_amd64.deb 2>/dev/null || true)
dev=$(ls "$release"/package/libfpupack-dev_*_amd64.deb 2>/dev/null || true)
[ ${#debs[@]} -eq 2 ] && [ -f "$deb" ] && [ -f "$dev" ] ||
    { echo "FAIL: not the programs' package and libfpupack-dev: ${debs[*]}"; exit 1; }

failed=0
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/oddsum ./usr/bin/sinbench \
            ./usr/share/man/man1/oddsum.1.gz ./usr/share/man/man1/sinbench.1.gz; do
    grep -qx -- "$file" <<<"$contents" || { echo "FAIL: $file is not in $deb"; failed=1; }
done
if grep -q -e '_tests$' -e '/include/' -e '\.a$' -e '/pkgconfig/' -e '/cmake/' <<<"$contents"; then
    echo "FAIL: $deb holds more than the programs:"
    echo "$contents"
    failed=1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libtinfo6 zlib1g; do
    grep -q "$library" <<<"$depends" || { echo "FAIL: Depends lacks $library: $depends"; failed=1; }
done
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || { echo "FAIL: not amd64"; failed=1; }

# The -dev package: FPUPACK for other programs, and nothing of the programs.
multiarch=lib/$(c++ -print-multiarch)
dev_files=$(dpkg-deb -c "$dev" | awk '$6 !~ /\/$/ {print $6}' | sort)
expected=$(printf './usr/%s\n' include/fpupack/fpupack.h "$multiarch/libfpupack.a" \
               "$multiarch/pkgconfig/fpupack.pc" "$multiarch/cmake/fpupack/fpupack-config.cmake" \
               "$multiarch/cmake/fpupack/fpupack-config-version.cmake" \
               "$multiarch/cmake/fpupack/fpupack-targets.cmake" \
               "$multiarch/cmake/fpupack/fpupack-targets-release.cmake" \
               share/man/man3/fpupack.3.gz share/doc/libfpupack-dev/copyright \
               share/doc/libfpupack-dev/changelog.gz | sort)
[ "$dev_files" = "$expected" ] ||
    { echo "FAIL: $dev holds:"; echo "$dev_files"; echo "expected:"; echo "$expected"; failed=1; }
[ "$(dpkg-deb -f "$dev" Section)" = libdevel ] || { echo "FAIL: $dev is not in libdevel"; failed=1; }
# Unpacked anywhere, a program of someone else's builds against it both ways.
unpacked=$(mktemp -d)
dpkg-deb -x "$dev" "$unpacked/root"
"$source_dir/tests/packaging/outside_program/check.sh" "$unpacked/root/usr" "$unpacked/outside" ||
    failed=1
rm -rf "$unpacked"

# lintian says as root that it would rather not run as root: not a finding.
# It leaves a scratch file in its TMPDIR: a folder of the test's own.
lint_tmp=$(mktemp -d)
trap 'rm -rf "$lint_tmp"' EXIT
if ! lint=$(TMPDIR=$lint_tmp lintian --info --fail-on error,warning,info "$deb" "$dev" 2>/dev/null); then
    echo "FAIL: lintian on $deb and $dev:"
    echo "$lint"
    failed=1
fi
exit $failed

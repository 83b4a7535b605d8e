#!/usr/bin/env bash
# `make deb` builds a package that holds the programs and their manual pages
# under /usr, depends on the libraries the programs load and suggests tmux,
# and libfpupack-dev with FPUPACK for other programs, which a program builds
# against both ways; lintian, Debian's own check, passes both without an
# error, a warning or a note (copyright, changelog, maintainer, description,
# hardening, stripping). The programs carry the stack protector; the
# packages, the manual pages and termprobe name the project's version; a
# second build of the same source, in another folder, gives the same bytes.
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
# make deb into folder $1; sets deb (the programs' package) and dev.
make_deb() {
    rm -f "$1"/package/*.deb
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u SOURCE_DATE_EPOCH make -C "$source_dir" deb \
        RELEASE_BUILD="$1" JOBS=2 INSTALL_DEPS=no
    debs=("$1"/package/*.deb)
    deb=$(ls "$1"/package/fpupack-demos_*_amd64.deb 2>/dev/null || true)
    dev=$(ls "$1"/package/libfpupack-dev_*_amd64.deb 2>/dev/null || true)
    [ ${#debs[@]} -eq 2 ] && [ -f "$deb" ] && [ -f "$dev" ] ||
        { echo "FAIL: not the programs' package and libfpupack-dev: ${debs[*]}"; exit 1; }
}
make_deb "$release"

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
if grep -q -e '_tests$' -e '/include/' -e '\.a$' -e '/pkgconfig/' -e '/cmake/' <<<"$contents"; then
    fail "$deb holds more than the programs:"$'\n'"$contents"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libtinfo6 zlib1g; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Suggests)" = tmux ] || fail "Suggests is not tmux: $(dpkg-deb -f "$deb" Suggests)"
[ -z "$(dpkg-deb -f "$dev" Suggests)" ] || fail "$dev suggests $(dpkg-deb -f "$dev" Suggests)"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "not amd64"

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
[ "$dev_files" = "$expected" ] || fail "$dev holds:"$'\n'"$dev_files"$'\n'"expected:"$'\n'"$expected"
[ "$(dpkg-deb -f "$dev" Section)" = libdevel ] || fail "$dev is not in libdevel"

# The version as CMakeLists.txt's project() gives it, and where it shows.
version=$(sed -n 's/^project(fpupack_demos VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
for package in "$deb" "$dev"; do
    [ "$(dpkg-deb -f "$package" Version)" = "$version" ] ||
        fail "$(basename "$package"): Version $(dpkg-deb -f "$package" Version), not $version"
done
unpacked=$(mktemp -d)
lint_tmp=$(mktemp -d)
trap 'rm -rf "$unpacked" "$lint_tmp"' EXIT
dpkg-deb -x "$deb" "$unpacked/programs"
dpkg-deb -x "$dev" "$unpacked/root"
for page in "$unpacked"/programs/usr/share/man/man1/*.1.gz "$unpacked"/root/usr/share/man/man3/*.3.gz; do
    title=$(zcat "$page" | grep -m1 '^\.TH')
    [[ $title == *"\"fpupack-demos $version\""* ]] || fail "$(basename "$page"): $title"
done
if [ -x "$unpacked/programs/usr/bin/termprobe" ]; then
    got=$("$unpacked/programs/usr/bin/termprobe" --version </dev/null)
    [ "$got" = "termprobe $version" ] || fail "termprobe --version: $got"
fi
# -fstack-protector-strong: each program calls the C library's check of the
# canary (objdump of the dynamic symbols: the programs are stripped).
for program in "$unpacked"/programs/usr/bin/*; do
    objdump -T "$program" | grep -q '__stack_chk_fail' ||
        fail "$(basename "$program") has no stack protector (no __stack_chk_fail)"
done
# Unpacked anywhere, a program of someone else's builds against the -dev
# package both ways.
"$source_dir/tests/packaging/outside_program/check.sh" "$unpacked/root/usr" "$unpacked/outside" ||
    failed=1

# lintian says as root that it would rather not run as root: not a finding.
# It leaves a scratch file in its TMPDIR: a folder of the test's own.
if ! lint=$(TMPDIR=$lint_tmp lintian --info --fail-on error,warning,info "$deb" "$dev" 2>/dev/null); then
    fail "lintian on $deb and $dev:"$'\n'"$lint"
fi

# The same source built again, in a folder of its own, a second later: the
# same packages, byte for byte.
first_deb=$deb first_dev=$dev
sleep 1
rm -rf "$again"
make_deb "$again"
cmp "$first_deb" "$deb" || fail "two builds differ: $first_deb and $deb"
cmp "$first_dev" "$dev" || fail "two builds differ: $first_dev and $dev"
rm -rf "$again"
exit $failed

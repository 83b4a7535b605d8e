#!/usr/bin/env bash
# `make install PREFIX=...` installs the programs, stripped, their manual
# pages and FPUPACK for other programs, from a build without the tests; `make uninstall` leaves the
# prefix as it was before: into a prefix that holds files of its own, and
# into one that did not exist. The uninstall finds its record with the
# install, not in a build folder: it runs as after `make clean`. With
# DESTDIR, everything goes under it, the install's record too, and the
# uninstall with the same DESTDIR empties it again.
#
# It installs no package: without what the programs' build needs
# (scripts/install-deps.sh run) it is skipped (status 77).
#
#   install_uninstall_test.sh SOURCE_DIR RELEASE_BUILD WORK_DIR
set -euo pipefail
source_dir=$1
release=$2
work=$(realpath -m "$3")

if ! "$source_dir/scripts/install-deps.sh" --check run; then
    echo "SKIP: what the build needs (scripts/install-deps.sh run) is not installed"
    exit 77
fi
run_make() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" "$@" RELEASE_BUILD="$release" \
        JOBS=2 INSTALL_DEPS=no
}
# Every path under $1 with its type and mode: what "as it was" compares.
tree() {
    [ -e "$1" ] || { echo "(none)"; return; }
    (cd "$1" && find . -printf '%y %m %p\n' | sort)
}

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

libdir=lib/$(c++ -print-multiarch)
rm -rf "$work"
mkdir -p "$work/used/bin" "$work/used/share/doc"
echo "a file of the user's" >"$work/used/bin/mine"

for prefix in "$work/used" "$work/new/prefix"; do
    echo "== prefix $prefix"
    before=$(tree "$work")
    run_make install PREFIX="$prefix"

    expected=$(printf '%s\n' bin/oddsum bin/sinbench share/man/man1/oddsum.1.gz \
                   share/man/man1/sinbench.1.gz | sort)
    # FPUPACK for other programs (fpupack_library_test.sh builds against it).
    expected=$(printf '%s\n' "$expected" include/fpupack/fpupack.h "$libdir/libfpupack.a" \
                   "$libdir/pkgconfig/fpupack.pc" "$libdir/cmake/fpupack/fpupack-config.cmake" \
                   "$libdir/cmake/fpupack/fpupack-config-version.cmake" \
                   "$libdir/cmake/fpupack/fpupack-targets.cmake" \
                   "$libdir/cmake/fpupack/fpupack-targets-release.cmake" \
                   share/man/man3/fpupack.3.gz | sort)
    if [ -f "$release/bin/termprobe" ]; then
        expected=$(printf '%s\n' "$expected" bin/termprobe | sort)
        if [ -f "$source_dir/docs/man/termprobe.1" ]; then
            expected=$(printf '%s\n' "$expected" share/man/man1/termprobe.1.gz | sort)
        fi
    fi
    got=$(sed "s|^$prefix/||" "$prefix/share/fpupack-demos/installed_files.txt" | sort)
    [ "$got" = "$expected" ] || fail "installed files:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
    for program in "$prefix"/bin/oddsum "$prefix"/bin/sinbench; do
        [ -x "$program" ] || fail "$program is not installed"
        if readelf -S "$program" | grep -q '\.symtab'; then fail "$program is not stripped"; fi
    done
    [ "$("$prefix/bin/sinbench" | tail -1)" = "Done! See the speed difference?" ] ||
        fail "the installed sinbench does not run"
    MANWIDTH=80 man -l "$prefix/share/man/man1/oddsum.1.gz" | grep -q GRAPHICS_DRIVER ||
        fail "the installed oddsum(1) does not read"

    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" uninstall PREFIX="$prefix" \
        BUILD="$work/cleaned" RELEASE_BUILD="$work/cleaned-release"
    after=$(tree "$work")
    [ "$after" = "$before" ] || fail "the prefix is not as it was:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
done

# Staged under DESTDIR, for a prefix that is not there (and must stay so):
# every file and the record inside the staging folder, named there as they
# will be once in place; the uninstall with the same DESTDIR leaves it as
# it was.
stage=$work/stage
prefix=/nonexistent-fpupack-prefix-$$
mkdir -p "$stage"
echo "== DESTDIR $stage, prefix $prefix"
before=$(tree "$stage")
run_make install DESTDIR="$stage" PREFIX="$prefix"
[ ! -e "$prefix" ] || fail "$prefix was written outside DESTDIR"
record=$stage$prefix/share/fpupack-demos/installed_files.txt
if [ -f "$record" ]; then
    staged=$(cd "$stage" && find . -type f -printf '/%P\n' | grep -v '/share/fpupack-demos/' | sort)
    [ "$(sort "$record")" = "$staged" ] ||
        fail "the record under DESTDIR does not name the staged files:"$'\n'"$(cat "$record")"$'\n'"staged:"$'\n'"$staged"
    [ -x "$stage$prefix/bin/oddsum" ] || fail "oddsum is not staged"
else
    fail "no install record under DESTDIR ($record)"
fi
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" uninstall DESTDIR="$stage" \
    PREFIX="$prefix" BUILD="$work/cleaned" RELEASE_BUILD="$work/cleaned-release"
[ "$(tree "$stage")" = "$before" ] || fail "the staging folder is not as it was:"$'\n'"$(tree "$stage")"
[ ! -e "$prefix" ] || fail "$prefix was made by the uninstall"
rm -rf "$prefix" "$stage"

# Only the programs were built: no test program, no test folder.
built=$(cd "$release/bin" && ls)
[ "$built" = "$(printf 'oddsum\nsinbench')" ] || [ "$built" = "$(printf 'oddsum\nsinbench\ntermprobe')" ] ||
    fail "the install build holds more than the programs: $built"
[ ! -e "$release/tests" ] || fail "the install build has a tests folder"
exit $failed

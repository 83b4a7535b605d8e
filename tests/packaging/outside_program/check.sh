#!/usr/bin/env bash
# Builds the outside program (main.cpp here) against FPUPACK as installed
# under PREFIX, with CMake's find_package(fpupack) and with
# `pkg-config fpupack`, and, given SOURCE_DIR, from the source tree through
# add_subdirectory; each build runs twice. On this machine it finds the
# co-processor and prints, after its own first line, is_387, Euler's number
# and the sine of 1.3 as expected.cpp computes them without FPUPACK; with
# "87=N" it prints its own line and then the unit's two lines, and ends
# with status 1. Standard output is a pipe, so the program's line waits in
# stdio's buffer while the unit writes. The CMake package refuses a request
# for version 2.0.
#
#   check.sh PREFIX WORK_DIR [SOURCE_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath "$1")
work=$2
source_dir=${3:-}

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

rm -rf "$work"
mkdir -p "$work"
c++ -O0 -o "$work/expected" "$here/expected.cpp" || exit 1
read -r e e_below e_above < <("$work/expected" | sed -n 1p)
sine=$("$work/expected" | sed -n 2p)
own="a line of the program's own"

# $1: what was built, $2: the program.
check_program() {
    local out status
    out=$(env -u 87 "$2")
    status=$?
    [ $status -eq 0 ] || fail "$1: status $status"$'\n'"$out"
    mapfile -t lines <<<"$out"
    [ ${#lines[@]} -eq 4 ] || fail "$1: not four lines:"$'\n'"$out"
    [ "${lines[0]}" = "$own" ] || fail "$1: first line: ${lines[0]}"
    [ "${lines[1]}" = "is_387 1" ] || fail "$1: ${lines[1]}"
    case "${lines[2]}" in
    "x_euler $e" | "x_euler $e_below" | "x_euler $e_above") ;;
    *) fail "$1: ${lines[2]}, expl(1) is $e" ;;
    esac
    [ "${lines[3]}" = "x_sin(1.3L) $sine" ] || fail "$1: ${lines[3]}, FSIN gives $sine"

    out=$(env 87=N "$2")
    status=$?
    [ $status -eq 1 ] || fail "$1 with 87=N: status $status"
    local expected="$own
There is no co-processor installed in this computer!
This program requires at least a 386 with a 387 co-processor."
    [ "$out" = "$expected" ] || fail "$1 with 87=N:"$'\n'"$out"
}

# CMake: the prefix as CMAKE_PREFIX_PATH, as for any package installed there.
cmake -S "$here" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 &&
    cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log"; fail "find_package build"; }
[ -x "$work/cmake/outside_program" ] && check_program find_package "$work/cmake/outside_program"

# The version file answers for the major version installed, 1.
cmake -S "$here" -B "$work/cmake-2.0" -DCMAKE_PREFIX_PATH="$prefix" -DFPUPACK_VERSION=2.0 \
    >"$work/cmake-2.0.log" 2>&1 && fail "find_package(fpupack 2.0) found a package"
grep -q 'version: 1\.0\.0' "$work/cmake-2.0.log" || { cat "$work/cmake-2.0.log"; fail "no version 1.0.0 in the answer to 2.0"; }

# pkg-config: the folder of fpupack.pc on its search path.
pc=$(find "$prefix" -name fpupack.pc)
if [ -z "$pc" ]; then
    fail "no fpupack.pc under $prefix"
else
    flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs fpupack) || fail "pkg-config fpupack"
    # shellcheck disable=SC2086 # the flags are words
    c++ -std=c++17 -Wall -Wextra -Werror -o "$work/pkg-config-program" "$here/main.cpp" $flags ||
        fail "pkg-config build: c++ ... $flags"
    [ -x "$work/pkg-config-program" ] && check_program pkg-config "$work/pkg-config-program"
fi

if [ -n "$source_dir" ]; then
    cmake -S "$here" -B "$work/subdirectory" -DFPUPACK_SOURCE_DIR="$source_dir" \
        >"$work/subdirectory.log" 2>&1 &&
        cmake --build "$work/subdirectory" -j 2 >>"$work/subdirectory.log" 2>&1 ||
        { cat "$work/subdirectory.log"; fail "add_subdirectory build"; }
    [ -x "$work/subdirectory/outside_program" ] &&
        check_program add_subdirectory "$work/subdirectory/outside_program"
fi
exit $failed

#!/usr/bin/env bash
# Makes sure that what a make target needs is there. On a system with apt
# (Debian, Ubuntu) it installs the Debian packages of the set that are
# missing, and runs apt-get only when one is (through sudo when not run as
# root). Elsewhere it looks for the tools and libraries themselves
# (commands on PATH, pkg-config or a compile test), names whatever is
# missing and fails, or says nothing and goes on when all is there.
#
#   scripts/install-deps.sh run     what `make run` needs: the compiler, CMake
#                                   and the libraries the programs link
#   scripts/install-deps.sh deb     that and what `make deb` needs to make
#                                   the Debian package
#   scripts/install-deps.sh test    all that and what the tests, the
#                                   sanitizer and fuzz builds, the benchmarks
#                                   and the format and lint checks need
#   scripts/install-deps.sh --check run|deb|test
#                                   only looks: names what is missing and
#                                   fails, installs nothing (apt or not)
#   scripts/install-deps.sh --list run|deb|test
#                                   prints the Debian packages of the set,
#                                   one a line
#
# One package a line, with how to find it without dpkg: "command:a|b" (a or
# b on PATH), "cmake:3.25" (cmake of that version or later), "library:
# MODULES:HEADER:LINK" (a pkg-config module, else a program including
# HEADER links with LINK), or "-" (nothing to look for outside Debian:
# named as unchecked). Adding a package to a set is adding a line.
set -euo pipefail

run_packages=(
    "g++             command:g++|c++"
    "make            command:make"
    "cmake           cmake:3.25"
    "pkgconf         command:pkg-config|pkgconf"
    "libncurses-dev  library:tinfo|ncursesw|ncurses:term.h:-ltinfo|-lncursesw|-lncurses"
    "zlib1g-dev      library:zlib:zlib.h:-lz"
)

deb_packages=(
    "dpkg-dev        command:dpkg-shlibdeps"
    "file            command:file"
    "binutils        command:strip"
)

test_packages=(
    "libgtest-dev       library:gtest:gtest/gtest.h:-lgtest"
    "libgmock-dev       library:gmock:gmock/gmock.h:-lgmock"
    "libbenchmark-dev   library:benchmark:benchmark/benchmark.h:-lbenchmark"
    "tmux               command:tmux"
    "ncurses-bin        command:tic"
    "man-db             command:man"
    "lintian            command:lintian"
    "clang-14           command:clang++-14"
    "libclang-rt-14-dev -"
    "clang-format-14    command:clang-format-14"
    "clang-tidy-14      command:clang-tidy-14"
    "git                command:git"
    "xvfb               command:Xvfb"
    "xterm              command:xterm"
    "kitty              command:kitty"
    "mlterm             command:mlterm"
    "stterm             command:stterm"
    "konsole            command:konsole"
    "foot               command:foot"
    "weston             command:weston"
    "screen             command:screen"
    "xdotool            command:xdotool"
    "x11-apps           command:xwd"
    "imagemagick        command:convert-im6.q16|convert"
    "libgl1-mesa-dri    -"
)

usage() {
    echo "usage: $0 [--check | --list] run|deb|test" >&2
    exit 2
}

mode=install
case ${1:-} in
--check) mode=check; shift ;;
--list) mode=list; shift ;;
esac
set_name=${1:-test}
case $set_name in
run) entries=("${run_packages[@]}") ;;
deb) entries=("${run_packages[@]}" "${deb_packages[@]}") ;;
test) entries=("${run_packages[@]}" "${deb_packages[@]}" "${test_packages[@]}") ;;
*) usage ;;
esac
[ $# -le 1 ] || usage

if [ $mode = list ]; then
    for entry in "${entries[@]}"; do
        read -r package _ <<<"$entry"
        echo "$package"
    done
    exit 0
fi

# Without dpkg: the tools and libraries themselves.

# cmake on PATH at version $1 or later.
cmake_at_least() {
    local found
    found=$(cmake --version 2>/dev/null | sed -n '1s/^cmake version \([0-9.]*\).*/\1/p')
    [ -n "$found" ] || return 1
    [ "$(printf '%s\n%s\n' "$1" "$found" | sort -V | head -1)" = "$1" ]
}

# A pkg-config module of $1 (a|b), else a program that includes <$2> and
# links with one of $3 (-la|-lb), built by the C++ compiler.
library_present() {
    local module flag compiler
    if command -v pkg-config >/dev/null; then
        for module in ${1//|/ }; do
            pkg-config --exists "$module" && return 0
        done
    fi
    compiler=$(command -v "${CXX:-c++}" || command -v g++) || return 1
    for flag in ${3//|/ }; do
        if printf '#include <%s>\nint main() { return 0; }\n' "$2" |
            "$compiler" -x c++ - -o /dev/null "$flag" >/dev/null 2>&1; then
            return 0
        fi
    done
    return 1
}

# What is missing of package $1 by its check $2, said in a few words; ""
# when it is there.
missing_of() {
    local package=$1 check=$2 name
    case $check in
    command:*)
        local IFS='|'
        for name in ${check#command:}; do
            command -v "$name" >/dev/null && return 0
        done
        echo "$package (the command ${check#command:})"
        ;;
    cmake:*)
        cmake_at_least "${check#cmake:}" && return 0
        local found
        found=$(cmake --version 2>/dev/null | sed -n '1s/^cmake version //p')
        echo "cmake ${check#cmake:} or later (${found:-none} on PATH)"
        ;;
    library:*)
        local modules header link
        IFS=: read -r _ modules header link <<<"$check"
        library_present "$modules" "$header" "$link" && return 0
        echo "$package (<$header> and its library: pkg-config ${modules//|/ or }, or ${link//|/ or })"
        ;;
    -) ;;
    esac
}

have_apt() {
    command -v apt-get >/dev/null && command -v dpkg-query >/dev/null
}

if [ $mode = check ] || ! have_apt; then
    missing=()
    unchecked=()
    for entry in "${entries[@]}"; do
        read -r package check <<<"$entry"
        if have_apt; then
            # --check on Debian: the packages, as an install would see them.
            dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
                missing+=("$package")
            continue
        fi
        if [ "$check" = - ]; then
            unchecked+=("$package")
            continue
        fi
        what=$(missing_of "$package" "$check")
        [ -z "$what" ] || missing+=("$what")
    done
    if [ ${#unchecked[@]} -gt 0 ]; then
        echo "install-deps ($set_name): without dpkg, not checked: ${unchecked[*]}"
    fi
    if [ ${#missing[@]} -eq 0 ] && { ! have_apt || cmake_at_least 3.25; }; then exit 0; fi
    have_apt && ! cmake_at_least 3.25 && missing+=("$(missing_of cmake cmake:3.25)")
    echo "install-deps ($set_name): missing:"
    printf '  %s\n' "${missing[@]}"
    if have_apt; then
        echo "install-deps: scripts/install-deps.sh $set_name installs them"
    else
        echo "install-deps: no apt-get here; install them with the system's package manager" \
            "(the names above are Debian's), then run this again"
    fi
    exit 1
fi

missing=()
for entry in "${entries[@]}"; do
    read -r package _ <<<"$entry"
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    # apt's own lines go to a log; on a failure its end is shown.
    log=$(mktemp /tmp/install-deps.XXXXXX.log)
    trap 'rm -f "$log"' EXIT
    step() {
        if ! "$@" >>"$log" 2>&1; then
            echo "install-deps: failed: $*"
            tail -20 "$log"
            exit 1
        fi
    }
    echo "install-deps ($set_name): ${#missing[@]} missing: ${missing[*]}"
    echo "install-deps: apt-get update"
    step $sudo apt-get update -q
    echo "install-deps: apt-get install"
    step $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
    # apt's summary: how many packages came, and how much they take.
    grep -E '^[0-9]+ upgraded, [0-9]+ newly installed|^Need to get|^After this operation' "$log" |
        sed 's/^/install-deps: /' || true
fi
# A system's own cmake can be older than the build needs (Ubuntu 22.04
# has 3.22): said here in one line rather than by CMake's first error.
if ! cmake_at_least 3.25; then
    echo "install-deps: $(missing_of cmake cmake:3.25); the build needs it"
    exit 1
fi

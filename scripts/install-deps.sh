#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, when any is missing.
# Uses sudo when not run as root.
#
#   scripts/install-deps.sh run     what `make run` needs: the compiler, CMake
#                                   and the libraries the programs link
#   scripts/install-deps.sh test    that and what the tests, the sanitizer
#                                   and fuzz builds, the benchmarks, the
#                                   Debian package and the format and lint
#                                   checks need
#   scripts/install-deps.sh --list run|test
#                                   prints the packages of the set, one a line
#
# One package a line: adding a package to a set is adding a line.
set -euo pipefail

run_packages=(
    g++
    make
    cmake
    libncurses-dev
    zlib1g-dev
)

test_packages=(
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    binutils
    tmux
    ncurses-bin
    man-db
    dpkg-dev
    pkgconf
    file
    lintian
    clang-14
    libclang-rt-14-dev
    clang-format-14
    clang-tidy-14
    git
    xvfb
    xterm
    kitty
    mlterm
    stterm
    konsole
    foot
    weston
    screen
    xdotool
    x11-apps
    imagemagick
    libgl1-mesa-dri
)

set_name=${1:-test}
list=0
if [ "$set_name" = --list ]; then
    list=1
    set_name=${2:-test}
fi
case $set_name in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 [--list] run|test" >&2
    exit 2
    ;;
esac
if [ $list = 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
    sed 's/^/install-deps: /'

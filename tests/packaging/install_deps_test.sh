#!/usr/bin/env bash
# scripts/install-deps.sh on a system without apt: with every tool and
# library there it says nothing, calls no apt-get and lets `make run` build
# and start ODDSUM; with one missing it names it and fails. With apt, it
# runs apt-get only for what is missing, and --check never runs it.
#
# Each case runs with a PATH of its own: links to the machine's commands
# less apt's and dpkg's (and less what the case takes away), and stand-ins
# where the case needs them. A stand-in apt-get, dpkg-query or sudo only
# writes down how it was called.
#
#   install_deps_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$(realpath -m "$2")
script=$source_dir/scripts/install-deps.sh

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

rm -rf "$work"
mkdir -p "$work"
# The machine's commands, once; each case copies the links.
mkdir "$work/all"
for dir in /usr/local/bin /usr/bin /bin /usr/sbin /sbin; do
    for file in "$dir"/*; do
        name=${file##*/}
        case $name in apt | apt-* | dpkg | dpkg-* | sudo) continue ;; esac
        [ -e "$work/all/$name" ] || ln -s "$file" "$work/all/$name"
    done
done

# A fresh folder of links for case $1, less the commands $2...
case_path() {
    local dir=$work/$1
    shift
    rm -rf "$dir"
    cp -a "$work/all" "$dir"
    for name in "$@"; do rm -f "$dir/$name"; done
    echo "$dir"
}
# A stand-in $2 in folder $1 that runs the shell text $3, in place of the
# link (never written through it: that would replace the machine's own).
stand_in() {
    rm -f "$1/$2"
    printf '#!/bin/sh\n%s\n' "$3" >"$1/$2"
    chmod +x "$1/$2"
}
# Runs install-deps with PATH $1 and arguments $2...; sets out and status.
run_with() {
    local path=$1
    shift
    out=$(env PATH="$path" "$script" "$@" 2>&1)
    status=$?
}

# Without apt: the tools and libraries looked for themselves. Each case: its
# name, the commands taken away, a stand-in (name and body) or none, the
# set, and the words the output must hold ("" for: none, status 0).
cases=(
    "all there|||run|"
    "no cmake|cmake||run|cmake 3.25 or later (none on PATH)"
    "cmake too old|cmake|cmake:echo 'cmake version 3.22.1'|run|cmake 3.25 or later (3.22.1 on PATH)"
    "no compiler|g++ c++ g++-12||run|g++ (the command g++|c++)"
    "no make|make||run|make (the command make)"
    "no zlib|pkg-config pkgconf|c++:case \" \$* \" in *' -lz '*) exit 1 ;; esac; exec g++ \"\$@\"|run|zlib1g-dev (<zlib.h> and its library"
    "no dpkg-shlibdeps for the package|||deb|dpkg-dev (the command dpkg-shlibdeps)"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name removed fake set_name expected <<<"$entry"
    # "|" inside the expected words was split off: put back what follows.
    expected=${entry#*|*|*|*|}
    dir=$(case_path case ${removed})
    if [ -n "$fake" ]; then stand_in "$dir" "${fake%%:*}" "${fake#*:}"; fi
    [ -e "$dir/apt-get" ] || [ -e "$dir/dpkg-query" ] && fail "$name: apt is on the case's PATH"
    run_with "$dir" "$set_name"
    if [ -z "$expected" ]; then
        [ $status -eq 0 ] && [ -z "$out" ] || fail "$name: status $status, output:"$'\n'"$out"
    else
        [ $status -eq 1 ] || fail "$name: status $status, not 1"
        grep -qF -- "$expected" <<<"$out" || fail "$name: \"$expected\" not named:"$'\n'"$out"
        grep -qF "no apt-get here" <<<"$out" || fail "$name: no word of what to do:"$'\n'"$out"
    fi
done

# `make run` without apt: the programs build and ODDSUM starts (its input
# ends at once: it stops at the first prompt with its run-time error 100).
dir=$(case_path make-run)
out=$(env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$dir" \
    make -C "$source_dir" run BUILD="$work/build" JOBS=2 </dev/null 2>&1)
status=$?
[ $status -eq 0 ] || fail "make run without apt: status $status:"$'\n'"$out"
grep -q "Enter an odd value for the order" <<<"$out" || fail "make run without apt: no ODDSUM:"$'\n'"$out"
grep -qw "apt-get" <<<"$out" && fail "make run without apt speaks of apt:"$'\n'"$out"
rm -rf "$work/build"

# With apt (stand-ins): dpkg-query reports the packages in $work/installed
# as installed; apt-get and sudo write their arguments to $work/calls.
dir=$(case_path apt)
stand_in "$dir" dpkg-query "grep -qx \"\$3\" '$work/installed' && printf 'install ok installed'"
stand_in "$dir" apt-get "echo apt-get \"\$@\" >> '$work/calls'"
stand_in "$dir" sudo "echo sudo >> '$work/calls'; exec \"\$@\""
"$script" --list run >"$work/installed"
rm -f "$work/calls"
run_with "$dir" run
[ $status -eq 0 ] && [ ! -e "$work/calls" ] ||
    fail "apt, all installed: status $status, calls: $(cat "$work/calls" 2>/dev/null)"$'\n'"$out"
grep -vx zlib1g-dev "$work/installed" >"$work/installed.less"
mv "$work/installed.less" "$work/installed"
run_with "$dir" --check run
[ $status -eq 1 ] && [ ! -e "$work/calls" ] && grep -q zlib1g-dev <<<"$out" ||
    fail "apt, --check, zlib1g-dev missing: status $status, calls: $(cat "$work/calls" 2>/dev/null)"$'\n'"$out"
run_with "$dir" run
[ $status -eq 0 ] || fail "apt, zlib1g-dev missing: status $status"$'\n'"$out"
installs=$(grep "apt-get install" "$work/calls" 2>/dev/null)
[ "$installs" = "apt-get install -y -q --no-install-recommends zlib1g-dev" ] ||
    fail "apt, zlib1g-dev missing: not the one install of it: $(cat "$work/calls" 2>/dev/null)"

rm -rf "$work"
exit $failed

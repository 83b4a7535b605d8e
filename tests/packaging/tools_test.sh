#!/usr/bin/env bash
# Every program that the build, the tests, the benchmarks and the packaging
# call comes from a package that scripts/install-deps.sh installs for that
# step (one it lists, or one those depend on) or from the base system
# (Essential or Priority: required, as a minimal Debian has it). A machine
# that has a tool for another reason would otherwise hide a missing line of
# the list until a fresh machine fails.
#
#   tools_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1

# The set that must provide each program, and who calls it.
tools=(
    "run cmake"           # make run: configure and build
    "run make"
    "run c++"             # the compiler CMake finds
    "run g++"
    "run as"              # the compiler's assembler, linker, archiver
    "run ld"
    "run ar"
    "run gzip"            # the manual pages, compressed at build time
    "run pkg-config"      # CMake: the terminfo library and its <term.h>
    "run strip"           # make install
    "test ctest"          # make test
    "deb cpack"           # make deb
    "deb dpkg-deb"        # CPack's Debian generator
    "deb dpkg-shlibdeps"  # ... the package's Depends
    "deb file"            # ... which files are programs
    "deb strip"
    "test readelf"        # packaging tests: stripped programs
    "test objdump"        # machine-code tests and make bench
    "test man"            # packaging tests: the manual pages
    "test lintian"        # ... the package
    "test lexgrog"
    "test pkg-config"     # packaging tests: a program built against FPUPACK

    "test tmux"           # e2e and hardening tests, termprobe
    "test Xvfb"           # terminal_pixels tests: real terminals
    "test xterm"
    "test kitty"
    "test mlterm"
    "test stterm"         # termprobe in st
    "test konsole"
    "test foot"
    "test weston"         # foot's Wayland compositor, in an X window
    "test screen"         # GNU screen in xterm
    "test xdotool"
    "test xwd"
    "test convert-im6.q16"
    "test setarch"        # make test-tsan
    "test clang++-14"     # make fuzz
    "test clang-format-14" # make format-check, make format
    "test clang-tidy-14"  # make lint
    "test git"            # ... the files git tracks
)

# Package name -> "Depends Pre-Depends" and virtual name -> providers, of
# every installed package; then the closure of a set under them (the first
# of alternatives, as apt chooses on a fresh machine).
installed=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\n' |
    awk -F'\t' '$1 ~ /^ii/')
closure() {
    awk -F'\t' -v wanted="$*" '
        function strip(s) { sub(/^ +/, "", s); sub(/[ (:].*$/, "", s); return s }
        {
            deps[$2] = $5
            n = split($6, p, ",")
            for (i = 1; i <= n; i++) if (strip(p[i]) != "") providers[strip(p[i])] = providers[strip(p[i])] " " $2
            if ($3 == "yes" || $4 == "required") queue[++tail] = $2
            known[$2] = 1
        }
        END {
            n = split(wanted, w, " ")
            for (i = 1; i <= n; i++) queue[++tail] = w[i]
            for (head = 1; head <= tail; head++) {
                pkg = queue[head]
                if (pkg in seen) continue
                seen[pkg] = 1
                if (pkg in known) print pkg
                m = split(deps[pkg], d, ",")
                for (i = 1; i <= m; i++) {
                    # Of "a | b" apt installs a on a fresh machine.
                    sub(/\|.*/, "", d[i])
                    dep = strip(d[i])
                    if (dep == "") continue
                    if (dep in known) queue[++tail] = dep
                    k = split(providers[dep], pr, " ")
                    for (j = 1; j <= k; j++) queue[++tail] = pr[j]
                }
            }
        }' <<<"$installed"
}
declare -A allowed
for set_name in run deb test; do
    allowed[$set_name]=" $(closure "$("$source_dir/scripts/install-deps.sh" --list "$set_name")" | tr '\n' ' ') "
done

# The package that holds a program: its path as found, or the file that a
# link (an alternative) leads to; /bin and /usr/bin are one folder. One
# dpkg-query for all of them (it reads every package's file list).
declare -A path_of variants_of
for entry in "${tools[@]}"; do
    read -r set_name tool <<<"$entry"
    path=$(command -v "$tool") || continue
    path_of[$tool]=$path
    variants=()
    for candidate in "$path" "$(readlink -f "$path")"; do
        variants+=("$candidate" "${candidate/#\/usr\/bin\//\/bin\/}" "${candidate/#\/bin\//\/usr\/bin\/}")
    done
    variants_of[$tool]="${variants[*]}"
done
declare -A owners
while IFS= read -r line; do
    packages=${line%%: /*}
    file=/${line#*: /}
    [[ $packages == "diversion by"* ]] && continue
    owners[$file]=${packages//,/}
done < <(dpkg-query -S ${variants_of[@]} 2>/dev/null)

failed=0
for entry in "${tools[@]}"; do
    read -r set_name tool <<<"$entry"
    if [ -z "${path_of[$tool]:-}" ]; then
        echo "FAIL: $tool ($set_name) is not installed"
        failed=1
        continue
    fi
    packages=
    for variant in ${variants_of[$tool]}; do
        packages=${owners[$variant]:-}
        [ -n "$packages" ] && break
    done
    if [ -z "$packages" ]; then
        echo "FAIL: $tool (${path_of[$tool]}) belongs to no package"
        failed=1
        continue
    fi
    ok=0
    for p in $packages; do
        [[ ${allowed[$set_name]} == *" ${p%%:*} "* ]] && ok=1
    done
    if [ $ok = 0 ]; then
        echo "FAIL: $tool comes from $packages, which scripts/install-deps.sh $set_name does not install"
        failed=1
    fi
done
exit $failed

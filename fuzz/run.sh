#!/usr/bin/env bash
# Builds the fuzz targets with clang-14 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for FUZZ_SECONDS seconds (60 by
# default), starting from the saved inputs of fuzz/regressions/<target>/.
# New inputs collect in <build>/corpus/<target>/; a failing input is written
# to <build>/artifacts/<target>/: fix the fault, then copy the input into
# fuzz/regressions/<target>/ so that every test run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

# A folder that the fuzz targets' former project of their own (fuzz/) made is
# configured afresh; its corpus stays.
if grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root/fuzz" "$build/CMakeCache.txt" 2>/dev/null; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake --preset fuzz -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j 2 >/dev/null
# The targets as fuzz/targets.cmake lists them.
mapfile -t targets <"$build/fuzz_targets.txt"

failed=()
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    log="$build/$t.log"
    if "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "$root/fuzz/regressions/$t" \
        >"$log" 2>&1; then
        echo "fuzz $t: ${seconds}s, no failure ($(grep -o 'cov: [0-9]*' "$log" | tail -1))"
    else
        echo "fuzz $t: FAILED, input in $build/artifacts/$t/"
        tail -40 "$log"
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
    exit 1
fi
echo "fuzz: ${#targets[@]} targets, no failure"

#!/usr/bin/env bash
# Configuring for a processor other than x86-64 stops at once, before any
# compiler is looked for, with one line that says what the programs need.
#
#   other_processor_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$2

failed=0
for processor in aarch64 i686; do
    rm -rf "$work"
    mkdir -p "$work"
    printf 'set(CMAKE_SYSTEM_NAME Linux)\nset(CMAKE_SYSTEM_PROCESSOR %s)\n' "$processor" >"$work/toolchain.cmake"
    output=$(cmake -S "$source_dir" -B "$work/build" --toolchain "$work/toolchain.cmake" 2>&1)
    status=$?
    expected="ODDSUM and SINBENCH need an x86-64 processor with its x87 unit; this one is $processor."
    if [ $status -eq 0 ]; then
        echo "FAIL: $processor: configuring succeeded"
        failed=1
    fi
    if [ "$(grep -cxF "   $expected" <<<"$output")" != 1 ]; then
        echo "FAIL: $processor: not the one line \"$expected\""
        failed=1
    fi
    if grep -q "compiler identification" <<<"$output"; then
        echo "FAIL: $processor: a compiler was looked for first"
        failed=1
    fi
    [ $failed -eq 0 ] || echo "$output"
done
rm -rf "$work"
exit $failed

#!/usr/bin/env bash
# clang-format-14 with the project's .clang-format over every C++ file git
# tracks: the programs, the tests, the benchmarks and the fuzz targets.
#
#   scripts/format.sh           formats them in place (`make format`)
#   scripts/format.sh --check   changes nothing; fails and names each line
#                               that is not formatted (`make format-check`)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
    if clang-format-14 --dry-run -Werror "${files[@]}" 2>&1; then
        echo "format: ${#files[@]} files, all formatted"
    else
        echo "format: the lines above are not as .clang-format has them: make format"
        exit 1
    fi
else
    clang-format-14 -i "${files[@]}"
fi

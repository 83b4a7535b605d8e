#!/usr/bin/env bash
# clang-tidy-14, with the checks of .clang-tidy, over the product code:
# services/, fpupack/, graphics/ (graphics/tools/ too), oddsum/ and
# sinbench/, compiled as the given build folder's compile_commands.json says
# (the plain build's: `make lint`). Any finding fails; each file's findings
# are printed together.
#
#   scripts/lint.sh BUILD_FOLDER [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-2}

if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint: $build has no compile_commands.json; configure it first (make configure)"
    exit 2
fi

# One file: its findings, without clang-tidy's counts of what it left out.
if [ "${LINT_ONE:-}" = 1 ]; then
    status=0
    out=$(clang-tidy-14 -p "$build" --quiet "$3" 2>&1) || status=$?
    grep -v -e '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$' \
        -e '^Suppressed [0-9]* warnings' -e '^Use -header-filter' <<<"$out" || true
    exit $status
fi

cd "$root"
mapfile -t files < <(git ls-files 'services/*.cpp' 'fpupack/*.cpp' 'graphics/*.cpp' 'oddsum/*.cpp' \
    'sinbench/*.cpp')
start=$(date +%s)
if printf '%s\n' "${files[@]}" | LINT_ONE=1 xargs -P "$jobs" -I{} "$0" "$build" "$jobs" {}; then
    echo "lint: ${#files[@]} files, no finding ($(($(date +%s) - start)) s)"
else
    echo "lint: findings above (clang-tidy-14, .clang-tidy)"
    exit 1
fi

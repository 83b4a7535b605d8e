#!/usr/bin/env bash
# Removes what scripts/install.sh installed from BUILD_DIR: the files it
# installed, then the directories it created, where they are empty.
#
#   scripts/uninstall.sh BUILD_DIR
set -euo pipefail

build=$1
installed=$build/installed_files.txt
created=$build/installed_dirs.txt

if [ ! -f "$installed" ]; then
    echo "Nothing to uninstall: no install from $build is on record."
    exit 0
fi

while IFS= read -r file; do
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f -- "$file"
        echo "-- Removed: $file"
    fi
done <"$installed"

# Deepest first, so that a directory is empty when its turn comes; one that
# holds something else now stays.
if [ -f "$created" ]; then
    sort -r "$created" | while IFS= read -r dir; do
        [ -d "$dir" ] && rmdir -- "$dir" 2>/dev/null || true
    done
fi
rm -f -- "$installed" "$created"

#!/usr/bin/env bash
# Removes what scripts/install.sh installed under PREFIX, as its record in
# PREFIX/share/fpupack-demos lists it: the files, the record, then the
# directories the install created, where they are empty. With DESTDIR, the
# install staged there (the same DESTDIR as the install's).
#
#   [DESTDIR=STAGE] scripts/uninstall.sh PREFIX
set -euo pipefail

prefix=$1
case $prefix in
/*) ;;
*) prefix=$PWD/$prefix ;;
esac
destdir=${DESTDIR:-}
[ -z "$destdir" ] || destdir=$(realpath -m "$destdir")
record=$destdir$prefix/share/fpupack-demos
installed=$record/installed_files.txt
created=$record/installed_dirs.txt

if [ ! -f "$installed" ]; then
    echo "Nothing to uninstall: no install under $prefix is on record ($installed)."
    exit 0
fi

while IFS= read -r file; do
    file=$destdir$file
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f -- "$file"
        echo "-- Removed: $file"
    fi
done <"$installed"
dirs=$(cat "$created" 2>/dev/null || true)
rm -f -- "$installed" "$created"

# Deepest first, so that a directory is empty when its turn comes; one that
# holds something else now stays.
sort -r <<<"$dirs" | while IFS= read -r dir; do
    [ -n "$dir" ] && [ -d "$destdir$dir" ] && rmdir -- "$destdir$dir" 2>/dev/null || true
done

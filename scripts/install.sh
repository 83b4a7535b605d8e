#!/usr/bin/env bash
# Installs what the Release build in BUILD_DIR holds under PREFIX, stripped,
# and keeps beside the install, in PREFIX/share/fpupack-demos, what
# `make uninstall` needs to leave PREFIX as it was: the files installed, and
# the directories the install created. The record lives with the install,
# so that uninstalling works whatever build folders were cleaned since.
# With DESTDIR set (a packager's staging folder) every file goes under
# DESTDIR, the record as well; the record names the files as they will be
# once the staged tree is in place, without DESTDIR.
#
#   [DESTDIR=STAGE] scripts/install.sh BUILD_DIR PREFIX
set -euo pipefail

build=$(cd "$1" && pwd)
prefix=$2
case $prefix in
/*) ;;
*) prefix=$PWD/$prefix ;;
esac

destdir=${DESTDIR:-}
if [ -n "$destdir" ]; then
    destdir=$(realpath -m "$destdir")
    export DESTDIR=$destdir
fi
record=$prefix/share/fpupack-demos
installed=$destdir$record/installed_files.txt
created=$destdir$record/installed_dirs.txt

# Where the files go, learned from an install into a scratch directory: the
# directories that will hold them and the record, up to the root, and which
# of those exist now (under DESTDIR).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
missing=()
while IFS= read -r dir; do
    while [ "$dir" != / ] && [ ! -d "$destdir$dir" ]; do
        missing+=("$dir")
        dir=$(dirname "$dir")
    done
done < <(
    find "$scratch" -type f | while IFS= read -r file; do dirname "${file#"$scratch"}"; done
    echo "$record"
)

cmake --install "$build" --prefix "$prefix" --strip

# An earlier install not yet uninstalled keeps its notes: its directories
# did not exist before it either.
mkdir -p "$destdir$record"
touch "$installed" "$created"
# CMake's manifest names the files with DESTDIR in front.
sed "s|^$destdir/|/|" "$build/install_manifest.txt" | sort -u - "$installed" | sed '/^$/d' \
    >"$installed.new"
mv "$installed.new" "$installed"
{
    cat "$created"
    if [ ${#missing[@]} -gt 0 ]; then printf '%s\n' "${missing[@]}"; fi
} | sort -u >"$created.new"
mv "$created.new" "$created"
echo "-- Install record: $destdir$record (make uninstall${destdir:+ DESTDIR=$destdir} PREFIX=$prefix removes it all)"

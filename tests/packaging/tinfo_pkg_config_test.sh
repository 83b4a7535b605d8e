#!/usr/bin/env bash
# The configuration takes the terminfo library and the folder of its
# <term.h> from pkg-config: with a tinfo.pc whose includedir is a folder of
# its own (the system's file otherwise), that folder is on the include path
# of services/terminfo_lookup.cpp, the one file that includes <term.h>.
# Skipped (77) without pkg-config or the system's tinfo.pc.
#
#   tinfo_pkg_config_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$(realpath -m "$2")

pc=$(pkg-config --variable=pcfiledir tinfo 2>/dev/null)/tinfo.pc
if [ ! -f "$pc" ]; then
    echo "SKIP: no pkg-config or no tinfo.pc"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work/pc" "$work/include"
: >"$work/include/term.h"
sed "s|^includedir=.*|includedir=$work/include|" "$pc" >"$work/pc/tinfo.pc"
if ! out=$(PKG_CONFIG_LIBDIR=$work/pc PKG_CONFIG_PATH='' cmake -S "$source_dir" -B "$work/build" \
    -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON 2>&1); then
    echo "FAIL: the configuration failed:"
    echo "$out"
    exit 1
fi
command=$(grep -F '"command"' "$work/build/compile_commands.json" | grep -F terminfo_lookup.cpp)
failed=0
if ! grep -qF -- "-I$work/include " <<<"$command"; then
    echo "FAIL: pkg-config's includedir is not on terminfo_lookup.cpp's include path:"
    echo "$command"
    failed=1
fi
rm -rf "$work"
exit $failed

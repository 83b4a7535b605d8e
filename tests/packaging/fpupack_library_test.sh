#!/usr/bin/env bash
# FPUPACK for other programs as `make install PREFIX=...` installs it: a
# program of someone else's builds against the prefix with CMake's
# find_package and with pkg-config, and against the source tree through
# add_subdirectory, and runs (outside_program/check.sh). It installs no
# package: without what the build needs it is skipped (status 77).
#
#   fpupack_library_test.sh SOURCE_DIR RELEASE_BUILD WORK_DIR
set -euo pipefail
source_dir=$1
release=$2
work=$(realpath -m "$3")

if ! "$source_dir/scripts/install-deps.sh" --check run; then
    echo "SKIP: what the build needs (scripts/install-deps.sh run) is not installed"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" install PREFIX="$work/prefix" \
    RELEASE_BUILD="$release" JOBS=2 INSTALL_DEPS=no
status=0
"$source_dir/tests/packaging/outside_program/check.sh" "$work/prefix" "$work/outside" "$source_dir" ||
    status=1
rm -rf "$work"
exit $status

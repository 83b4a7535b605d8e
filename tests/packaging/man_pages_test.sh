#!/usr/bin/env bash
# Every manual page in DIR is formatted by man without a warning and has a
# NAME section that whatis and apropos can read.
#
#   man_pages_test.sh DIR
set -uo pipefail

failed=0
for page in "$1"/*.1 "$1"/*.3; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "FAIL: $page: man warns:"
        echo "$warnings"
        failed=1
    fi
    if ! lexgrog "$page" >/dev/null; then
        echo "FAIL: $page: no NAME section lexgrog can read"
        failed=1
    fi
done
exit $failed

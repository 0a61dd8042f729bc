#!/usr/bin/env bash
# render_test.sh - renders each manual page given with groff, all warnings on, and fails on any
# warning or error; also checks that each page's header names its file's name and section.
set -uo pipefail

failed=0
for page in "$@"; do
    name=$(basename "$page")
    # -t: the pages may hold tables; -ww: every warning.
    messages=$(groff -ww -z -t -man "$page" 2>&1)
    if [ -n "$messages" ]; then
        echo "render_test: $name:" >&2
        echo "$messages" >&2
        failed=1
    fi
    expected=".TH $(echo "${name%.*}" | tr '[:lower:]' '[:upper:]') ${name##*.} "
    if ! grep -q "^${expected//./\\.}" "$page"; then
        echo "render_test: $name: its .TH line does not start with '$expected'" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "render_test: $# pages render without a warning"
exit "$failed"

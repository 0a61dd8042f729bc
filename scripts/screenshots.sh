#!/usr/bin/env bash
# screenshots.sh - renders the console's and the reminder's windows offscreen into PNG pictures in
# OUT_FOLDER, building the renderers first when needed:
#   bash scripts/screenshots.sh OUT_FOLDER
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 OUT_FOLDER" >&2
    exit 2
fi
out="$(realpath -m "$1")"
cd "$(dirname "$0")/.."
build="${BRAVIK_BUILD:-build}"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target bravikmc-screenshots reminder-screenshots >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/bravikmc-screenshots" "$out"
QT_QPA_PLATFORM=offscreen "$build/bin/reminder-screenshots" "$out"

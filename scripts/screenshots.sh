#!/usr/bin/env bash
# screenshots.sh - renders the console's and the reminder's windows into PNG pictures in
# OUT_FOLDER, building the renderers first when needed. Offscreen by default; with --xvfb on a
# virtual X server through Qt's xcb platform, as a desktop shows them:
#   bash scripts/screenshots.sh [--xvfb] OUT_FOLDER
set -euo pipefail
usage() {
    echo "usage: $0 [--xvfb] OUT_FOLDER" >&2
    exit 2
}
platform=offscreen
if [ $# -ge 1 ] && [ "$1" = --xvfb ]; then
    platform=xcb
    shift
fi
[ $# -eq 1 ] || usage
out="$(realpath -m "$1")"
cd "$(dirname "$0")/.."
build="${BRAVIK_BUILD:-build}"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target bravikmc-screenshots reminder-screenshots >/dev/null
render() {
    if [ "$platform" = xcb ]; then
        # A screen of a common desktop size: the message boxes size themselves by it.
        QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        QT_QPA_PLATFORM=offscreen "$@"
    fi
}
render "$build/bin/bravikmc-screenshots" "$out"
render "$build/bin/reminder-screenshots" "$out"

#!/usr/bin/env bash
# run.sh - installs what Bravik needs, builds it, makes sure the notification service runs, runs
# one scheduler pass, lists the tasks and the registered wake-ups, and opens the console. Without
# a display (no DISPLAY or WAYLAND_DISPLAY), it renders the console offscreen into
# build-run/screenshots instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DBRAVIK_TESTS=OFF -DBRAVIK_BENCHMARKS=OFF -DBRAVIK_WERROR=OFF -DBRAVIK_SANITIZE=OFF
cmake --build build-run -j "$(nproc)"

bin=build-run/bin
"$bin/bravikctl" notify start
"$bin/bravikm"
echo "Tasks:"
"$bin/bravikctl" list
echo "Notification entries:"
"$bin/bravikctl" notify list

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: rendering the console into build-run/screenshots instead."
    BRAVIK_BUILD=build-run bash scripts/screenshots.sh build-run/screenshots
    exit 0
fi
exec "$bin/bravikmc"

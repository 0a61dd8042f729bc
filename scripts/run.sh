#!/usr/bin/env bash
# run.sh - installs what Bravik needs, builds it, and opens the console. Without a display (no
# DISPLAY or WAYLAND_DISPLAY), it renders the console offscreen into build-run/screenshots instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DBRAVIK_TESTS=OFF -DBRAVIK_BENCHMARKS=OFF -DBRAVIK_WERROR=OFF -DBRAVIK_SANITIZE=OFF
cmake --build build-run -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: rendering the console into build-run/screenshots instead."
    BRAVIK_BUILD=build-run bash scripts/screenshots.sh build-run/screenshots
    exit 0
fi
exec build-run/bin/bravikmc

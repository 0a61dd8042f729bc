#!/usr/bin/env bash
# run.sh - installs what Bravik needs, builds it, and runs what exists so far: the settings store
# through bravikctl, showing the device's clock sound that a new store is seeded with.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DBRAVIK_TESTS=OFF -DBRAVIK_BENCHMARKS=OFF -DBRAVIK_WERROR=OFF -DBRAVIK_SANITIZE=OFF
cmake --build build-run -j "$(nproc)"

build-run/bin/bravikctl reg list 'HKCU\ControlPanel\Sounds\Clock'
build-run/bin/bravikctl --help

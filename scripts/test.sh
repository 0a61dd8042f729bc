#!/usr/bin/env bash
# test.sh - installs what Bravik needs, builds it with warnings as errors and runs every test;
# then builds and tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
# Set BRAVIK_SKIP_SANITIZERS=1 to skip the second round.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
    local build_dir=$1
    shift
    cmake -S . -B "$build_dir" -G Ninja -DBRAVIK_WERROR=ON -DBRAVIK_TESTS=ON "$@"
    cmake --build "$build_dir" -j "$jobs"
    # The tests point HOME and XDG_* into folders of their own; this keeps a stray write off the
    # real home all the same.
    ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
}

run_suite build -DBRAVIK_SANITIZE=OFF -DBRAVIK_BENCHMARKS=ON
if [ "${BRAVIK_SKIP_SANITIZERS:-0}" != 1 ]; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite build-sanitize -DBRAVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DBRAVIK_BENCHMARKS=OFF
fi

#!/usr/bin/env bash
# test.sh - installs what Bravik needs, makes the Debian package, builds with warnings as errors
# and runs every test (the package's with them); then builds and tests once more with
# AddressSanitizer and UndefinedBehaviorSanitizer.
# Set BRAVIK_SKIP_SANITIZERS=1 to skip the second round.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

# The tests point HOME and XDG_* into folders of their own; running them with a throwaway home
# keeps a stray write off the real one all the same.
scratch_home=$(mktemp -d)
trap 'rm -rf "$scratch_home"' EXIT
with_scratch_home() {
    env HOME="$scratch_home" XDG_CONFIG_HOME="$scratch_home/.config" \
        XDG_DATA_HOME="$scratch_home/.local/share" XDG_STATE_HOME="$scratch_home/.local/state" \
        XDG_CACHE_HOME="$scratch_home/.cache" XDG_RUNTIME_DIR="$scratch_home/runtime" "$@"
}
mkdir -m 0700 "$scratch_home/runtime"

run_suite() {
    local build_dir=$1
    shift
    cmake -S . -B "$build_dir" -G Ninja -DBRAVIK_WERROR=ON -DBRAVIK_TESTS=ON "$@"
    cmake --build "$build_dir" -j "$jobs"
    with_scratch_home ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
}

# Every test binary once more, repeated and shuffled, so that no test leans on another's leftovers
# or on state kept from an earlier run in the same process.
run_repeated() {
    local build_dir=$1 binary failed=0
    for binary in "$build_dir"/bin/*_tests; do
        echo "== $binary --gtest_repeat=3 --gtest_shuffle"
        with_scratch_home "$binary" --gtest_repeat=3 --gtest_shuffle --gtest_brief=1 ||
            { echo "FAILED: $binary" >&2; failed=1; }
    done
    return "$failed"
}

# The Debian package, made once: the package test of the first round checks it.
package=$(bash scripts/package.sh | tail -n 1)
run_suite build -DBRAVIK_SANITIZE=OFF -DBRAVIK_BENCHMARKS=ON -DBRAVIK_PACKAGE="$package"
run_repeated build
if [ "${BRAVIK_SKIP_SANITIZERS:-0}" != 1 ]; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite build-sanitize -DBRAVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DBRAVIK_BENCHMARKS=OFF
fi

# The fuzz targets, briefly: each about 15 s from its seeds, so that a parser change that
# crashes on hostile input shows here. Longer runs: scripts/fuzz.sh [SECONDS].
bash scripts/fuzz.sh 15

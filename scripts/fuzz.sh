#!/usr/bin/env bash
# fuzz.sh [SECONDS] - builds the fuzz targets of fuzz/ with clang in build-fuzz/ and runs each for
# SECONDS (60 by default), starting from its seeds in fuzz/corpus/<target>/. Fails when any target
# crashes or breaks one of its checks; the input that did it is saved as
# build-fuzz/findings/<target>/crash-<hash> (run the target with that file to see it again).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# -O1 keeps the runs fast and the reports readable; without NDEBUG the asserts check too.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DBRAVIK_FUZZ=ON -DBRAVIK_TESTS=OFF \
    -DBRAVIK_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" "${launcher[@]}"

targets=()
for source in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
    # What a run learns goes to the build folder; the seeds in the repository stay as they are.
    # An input counts as hanging after 60 s: building a locale's formats takes a good part of a
    # second on a loaded machine.
    learned="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$learned" "$findings"
    echo "== $target for ${seconds} s"
    if ! "$build/bin/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$learned" "fuzz/corpus/$target"; then
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: findings in ${failed[*]} (inputs in $build/findings/)" >&2
    exit 1
fi
echo "fuzz.sh: no findings"

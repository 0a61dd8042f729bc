#!/usr/bin/env bash
# console_startup.sh - the console's start-up to the first painted list with 1,000 and with 10,000
# task files (one to three schedules each), as the median over several runs, and the number of
# entries that a selection change repaints. Offscreen; targets: at most 150 ms with 10,000 files
# (1,000 files take less) and at most 2 entries.
#
# Usage: bench/console_startup.sh [BIN_FOLDER]   (default: build/bin; RUNS=N sets the runs)
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/bench_env.sh
bin=$(realpath "${1:-build/bin}")
runs=${RUNS:-11}
bench_home
export QT_QPA_PLATFORM=offscreen
for files in 1000 10000; do
    rm -rf "$XDG_DATA_HOME/Bravik Tasks"
    write_sample_tasks "$XDG_DATA_HOME/Bravik Tasks" "$files"
    times=()
    repainted=0
    for _ in $(seq 0 "$runs"); do
        start=$(date +%s%N)
        read -r painted repainted _ < <(LC_ALL=en_US.UTF-8 "$bin/bravikmc-startup-bench" 2>/dev/null)
        times+=("$(( (painted - start) / 1000 ))")
    done
    # The first run warms the caches and is left out.
    median=$(printf '%s\n' "${times[@]:1}" | awk '{ print $1 / 1000 }' | median)
    echo "start-up to the first painted list, $files task files: median $median ms over $runs runs (target <= 150 ms)"
    echo "entries repainted by a selection change, $files task files: $repainted (target <= 2)"
done

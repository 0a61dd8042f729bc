#!/usr/bin/env bash
# console_startup.sh - the console's start-up to the first painted list with 1,000 task files
# (one to three schedules each), as the median over several runs, and the number of entries that
# a selection change repaints. Offscreen; target: at most 300 ms and at most 2 entries.
#
# Usage: bench/console_startup.sh [BIN_FOLDER]   (default: build/bin; RUNS=N sets the runs)
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/bench_env.sh
bin=$(realpath "${1:-build/bin}")
runs=${RUNS:-11}
bench_home
export QT_QPA_PLATFORM=offscreen
write_sample_tasks "$XDG_DATA_HOME/Bravik Tasks" 1000

times=()
repainted=0
for _ in $(seq 0 "$runs"); do
    start=$(date +%s%N)
    read -r painted repainted count < <(LC_ALL=en_US.UTF-8 "$bin/bravikmc-startup-bench" 2>/dev/null)
    times+=("$(( (painted - start) / 1000 ))")
done
# The first run warms the caches and is left out.
median=$(printf '%s\n' "${times[@]:1}" | awk '{ print $1 / 1000 }' | median)
echo "start-up to the first painted list, $count tasks: median $median ms over $runs runs (target <= 300 ms)"
echo "entries repainted by a selection change: $repainted (target <= 2)"

#!/usr/bin/env bash
# pass.sh - a scheduler pass as a whole process over 1,000 task files (one to three schedules
# each, none due), beside two baselines measured in the same run: /bin/true, and cat of the same
# files. Then a pass over an empty tasks folder beside /bin/true, and the pass's peak memory.
#
# Usage: bench/pass.sh [BIN_FOLDER]   (default: build/bin; RUNS=N sets the runs per figure)
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/bench_env.sh
bin=$(realpath "${1:-build/bin}")
runs=${RUNS:-31}
bench_home
tasks="$XDG_DATA_HOME/Bravik Tasks"
write_sample_tasks "$tasks" 1000

# Each pass starts like the first one, with no wake-up stored, so no task comes due.
reset_wakeup() {
    "$bin/bravikctl" reg delete 'HKLM\Software\Lumgate\Bravik' 'Scheduled time' 2>/dev/null || true
}

# The median wall time of a command in milliseconds, over $runs runs after one warm-up.
median_ms() {
    local times=() start end
    "$@" >/dev/null 2>&1 || true
    for _ in $(seq 1 "$runs"); do
        reset_wakeup
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1 || true
        end=$EPOCHREALTIME
        times+=("$(echo "($end - $start) * 1000" | bc -l)")
    done
    printf '%s\n' "${times[@]}" | median
}

cat_tasks() { cat "$tasks"/*.task; }

pass=$(median_ms "$bin/bravikm")
true_ms=$(median_ms /bin/true)
cat_ms=$(median_ms cat_tasks)
reset_wakeup
peak_kb=$(/usr/bin/time -f '%M' "$bin/bravikm" 2>&1 >/dev/null | tail -n 1)

mv "$tasks" "$tasks.away"
mkdir "$tasks"
empty=$(median_ms "$bin/bravikm")

ratio() { echo "$1 / $2" | bc -l | awk '{ printf "%.2f", $1 }'; }
echo "scheduler pass, median of $runs runs (milliseconds)"
echo "  1,000 task files:      $pass   (target: at most 30 and at most 3 x cat)"
echo "  cat of the same files: $cat_ms   ratio $(ratio "$pass" "$cat_ms")"
echo "  /bin/true:             $true_ms"
echo "  no task files:         $empty   ratio to /bin/true $(ratio "$empty" "$true_ms")   (target: at most 2)"
echo "  peak memory, 1,000 files: $(echo "$peak_kb / 1024" | bc -l | awk '{ printf "%.1f", $1 }') MB   (target: at most 10)"

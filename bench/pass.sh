#!/usr/bin/env bash
# pass.sh - a scheduler pass as a whole process over 1,000 task files (one to three schedules
# each, none due), beside two baselines measured in the same run: /bin/true, and cat of the same
# files. Then a pass over an empty tasks folder beside /bin/true, and the pass's peak memory.
#
# Usage: bench/pass.sh [BIN_FOLDER]   (default: build/bin; RUNS=N sets the runs per figure)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:-build/bin}")
runs=${RUNS:-31}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
export XDG_STATE_HOME=$work/.local/state XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
tasks="$XDG_DATA_HOME/Bravik Tasks"
mkdir -p "$tasks"

# Schedules of the kinds people write: a time on some weekdays, hourly minutes, a day of the
# month, a date in some years. The same files on every run (a fixed seed).
RANDOM=2009
schedule() {
    case $((RANDOM % 4)) in
        0) echo "<schedule minutes=\"$((RANDOM % 60))\" hours=\"$((RANDOM % 24))\" daysOfWeek=\"1-5\"/>" ;;
        1) echo "<schedule minutes=\"$((RANDOM % 60)),$((RANDOM % 60))\"/>" ;;
        2) echo "<schedule minutes=\"0\" hours=\"$((RANDOM % 24))\" days=\"$((RANDOM % 28 + 1))\"/>" ;;
        3) echo "<schedule minutes=\"30\" hours=\"7\" days=\"$((RANDOM % 28 + 1))\" months=\"$((RANDOM % 12 + 1))\" years=\"2020-2040\"/>" ;;
    esac
}
for i in $(seq 1 1000); do
    {
        echo '<?xml version="1.0"?>'
        echo '<task appname="/bin/true" cmd="--task '"$i"'"><schedules>'
        for _ in $(seq 1 $((RANDOM % 3 + 1))); do schedule; done
        echo '</schedules></task>'
    } > "$tasks/Task $i.task"
done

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
    printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] }'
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

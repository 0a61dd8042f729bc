#!/usr/bin/env bash
# console_startup.sh - the console's start-up to the first painted list with 1,000 task files
# (one to three schedules each), as the median over several runs, and the number of entries that
# a selection change repaints. Offscreen; target: at most 300 ms and at most 2 entries.
#
# Usage: bench/console_startup.sh [BIN_FOLDER]   (default: build/bin; RUNS=N sets the runs)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:-build/bin}")
runs=${RUNS:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
export XDG_STATE_HOME=$work/.local/state XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen

mkdir -m 700 "$XDG_RUNTIME_DIR"
tasks="$XDG_DATA_HOME/Bravik Tasks"
mkdir -p "$tasks"

# The same files on every run (a fixed seed), of the kinds people write.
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

times=()
repainted=0
for _ in $(seq 0 "$runs"); do
    start=$(date +%s%N)
    read -r painted repainted count < <(LC_ALL=en_US.UTF-8 "$bin/bravikmc-startup-bench" 2>/dev/null)
    times+=("$(( (painted - start) / 1000 ))")
done
# The first run warms the caches and is left out.
median=$(printf '%s\n' "${times[@]:1}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] / 1000 }')
echo "start-up to the first painted list, $count tasks: median $median ms over $runs runs (target <= 300 ms)"
echo "entries repainted by a selection change: $repainted (target <= 2)"

#!/usr/bin/env bash
# reminder_start.sh - how long an alarm takes from the start of the reminder process to its first
# request to play (ring type "Ring", offscreen, on the simulated device), beside a minimal Qt
# Widgets program that shows a window and exits, measured in the same run.
#
# The reminder's figure is the time that its journal line carries: milliseconds since the kernel
# started the process (its clock ticks, 10 ms apart). The baseline's is the wall time of its whole
# run, exit included.
#
# Usage: bench/reminder_start.sh [BIN_FOLDER]   (default: build/bin; RUNS=N sets the runs)
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/bench_env.sh
bin=$(realpath "${1:-build/bin}")
runs=${RUNS:-21}
bench_home
export QT_QPA_PLATFORM=offscreen BRAVIK_DEVICE=simulated
journal=$XDG_STATE_HOME/bravik/device.log

sound=$work/ring.oga
cp /usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga "$sound"
cat > "$work/Alarm 1.task" <<TASK
<?xml version="1.0"?>
<task appname="$bin/reminder" cmd="-t \$(Time) \$(Taskpath)">
  <schedules><schedule minutes="0" hours="7"/></schedules>
  <reminder sound="$sound" volume="100"><message>Wake up</message></reminder>
</task>
TASK


# One alarm: start it, wait for its first play request, end it; prints the request's time.
first_play_ms() {
    rm -f "$journal"
    "$bin/reminder" -t "7:00 AM" "$work/Alarm 1.task" >/dev/null 2>&1 &
    local pid=$! line=""
    for _ in $(seq 1 500); do
        line=$(grep -m1 -P "^\\d+\\t$pid\\tplay\\t" "$journal" 2>/dev/null || true)
        [ -n "$line" ] && break
        sleep 0.01
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "$line" ] || { echo "reminder: no play request within 5 s" >&2; exit 1; }
    echo "${line%%$'\t'*}"
}

window_ms() {
    local start=$EPOCHREALTIME
    "$bin/qt-window-baseline" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo "($end - $start) * 1000" | bc -l
}

first_play_ms >/dev/null
window_ms >/dev/null
reminder=$(for _ in $(seq 1 "$runs"); do first_play_ms; done | median)
baseline=$(for _ in $(seq 1 "$runs"); do window_ms; done | median)

echo "reminder start, median of $runs runs (milliseconds)"
echo "  process start to the first play request (Ring): $reminder   (target: at most 300)"
echo "  minimal Qt Widgets window, shown, then exit:   $baseline"

#!/usr/bin/env bash
# alarm_chain.sh - how soon after its minute an alarm is heard, through the whole chain: the
# notification service wakes the scheduler at the alarm's minute, the scheduler starts the
# reminder, and the reminder opens its playback stream on a PulseAudio server of the script's
# own (a null sink). The figure is the time from the minute to the stream's appearance on the
# server, as `pactl subscribe` reports it. Each run waits for the next minute.
#
# Usage: bench/alarm_chain.sh [BIN_FOLDER]   (default: build/bin; RUNS=N sets the runs, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/bench_env.sh
bin=$(realpath "${1:-build/bin}")
runs=${RUNS:-3}
bench_home
export QT_QPA_PLATFORM=offscreen BRAVIK_NOTIFYD=$bin/bravik-notifyd
unset BRAVIK_DEVICE
tasks="$XDG_DATA_HOME/Bravik Tasks"
mkdir -p "$tasks"

# The sound server, private to this run.
pulse=$work/pulse
mkdir -p "$pulse"
printf '%s\n' 'load-module module-null-sink sink_name=bench' \
    'load-module module-native-protocol-unix auth-anonymous=1' > "$pulse/server.pa"
PULSE_RUNTIME_PATH=$pulse/run pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false \
    --disallow-exit -F "$pulse/server.pa" 2>"$pulse/server.log" &
server=$!
export PULSE_SERVER=unix:$pulse/run/native
"$bin/bravik-notifyd" --foreground 2>"$work/notifyd.log" &
service=$!
events=$work/events
stop_all() {
    kill "${watcher:-}" "$service" "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop_all EXIT
for _ in $(seq 1 100); do [ -S "$pulse/run/native" ] && break; sleep 0.1; done
[ -S "$pulse/run/native" ] || { echo "pulseaudio did not start" >&2; exit 1; }

# Every new stream, with the wall time it was announced at.
pactl subscribe | while read -r line; do
    case $line in *"'new' on sink-input"*) echo "$EPOCHREALTIME" >> "$events" ;; esac
done &
watcher=$!

one_run() {
    rm -f "$events"
    # The next minute that is at least 5 s away, so the pass below is over before it.
    local now minute
    now=$(date +%s)
    minute=$(( (now + 5) / 60 * 60 + 60 ))
    cat > "$tasks/Alarm.task" <<TASK
<?xml version="1.0"?>
<task appname="$bin/reminder" cmd="-t \$(Time) \$(Taskpath)">
  <schedules><schedule minutes="$(date -d "@$minute" +%-M)" hours="$(date -d "@$minute" +%-H)"/></schedules>
  <reminder sound="/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga"><message>Bench</message></reminder>
</task>
TASK
    "$bin/bravikctl" reg delete 'HKLM\Software\Lumgate\Bravik' 'Scheduled time' 2>/dev/null || true
    "$bin/bravikm" >/dev/null 2>&1 || true
    for _ in $(seq 1 $(( (minute - now + 10) * 10 ))); do
        [ -s "$events" ] && break
        sleep 0.1
    done
    [ -s "$events" ] || { echo "no stream within 10 s of the minute" >&2; exit 1; }
    echo "($(head -n 1 "$events") - $minute) * 1000" | bc -l
    # End the alarm: the stream's own process.
    local pid
    pid=$(pactl list sink-inputs | awk -F'"' '/application.process.id/ { print $2; exit }')
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    sleep 1
}

figures=()
for _ in $(seq 1 "$runs"); do
    figures+=("$(one_run)")
    echo "  run: ${figures[-1]} ms" >&2
done
echo "alarm chain, median of $runs runs (milliseconds after the alarm's minute)"
echo "  the reminder's playback stream opens: $(printf '%s\n' "${figures[@]}" | median)   (target: at most 300)"

#!/usr/bin/env bash
# info_options_test.sh - every program answers --help and --version: it prints its usage or its
# version on standard output, nothing on standard error, exits 0 at once, and starts nothing (no
# window, no service, no settings store, no file in its home).
# Arguments: the folder of the built programs and the version they should print.
set -euo pipefail
bin=$(realpath "$1") version=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# program   option     what standard output must hold
cases=(
    "bravikctl      --help     ^Usage: bravikctl"
    "bravikctl      --version  ^bravikctl \(Bravik\) $version\$"
    "bravikmc       --help     ^Usage: bravikmc"
    "bravikmc       --version  ^bravikmc \(Bravik\) $version\$"
    "bravikm        --help     ^Usage: bravikm"
    "bravikm        --version  ^bravikm \(Bravik\) $version\$"
    "reminder       --help     ^Usage: reminder"
    "reminder       --version  ^reminder \(Bravik\) $version\$"
    "bravik-notifyd --help     ^Usage: bravik-notifyd"
    "bravik-notifyd --version  ^bravik-notifyd \(Bravik\) $version\$"
)
passed=0
for case in "${cases[@]}"; do
    read -r program option pattern <<<"$case"
    home=$scratch/$program$option
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    status=0
    # No display: a program that opened a window would fail or hang instead of answering.
    (cd "$home" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME \
        -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME="$home" \
        XDG_RUNTIME_DIR="$home/run" timeout 10 "$bin/$program" "$option" \
        >"$scratch/out" 2>"$scratch/err" </dev/null) || status=$?
    left=$(cd "$home" && find . -mindepth 1 ! -path ./run)
    if [ "$status" -ne 0 ]; then
        fail "$program $option exited $status: $(cat "$scratch/err")"
    elif ! grep -Eq "$pattern" "$scratch/out"; then
        fail "$program $option printed no line matching '$pattern': $(head -c 300 "$scratch/out")"
    elif [ -s "$scratch/err" ]; then
        fail "$program $option wrote to standard error: $(head -c 300 "$scratch/err")"
    elif [ -n "$left" ]; then
        fail "$program $option left files behind: $left"
    else
        passed=$((passed + 1))
    fi
done
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]

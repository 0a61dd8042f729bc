#!/usr/bin/env bash
# run.sh - installs what Bravik needs, builds it, makes sure the notification service runs, runs
# one scheduler pass, lists the tasks and the registered wake-ups, and opens the console. Without
# a display (no DISPLAY or WAYLAND_DISPLAY), it renders the console offscreen into
# build-run/screenshots instead. Says what it does at each step.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { printf '\n== %s\n' "$*"; }

say "Installing the Debian packages Bravik needs (nothing when they are there already)"
bash scripts/install-deps.sh
say "Building Bravik in build-run (the first build takes a few minutes)"
cmake -S . -B build-run -G Ninja -DBRAVIK_TESTS=OFF -DBRAVIK_BENCHMARKS=OFF -DBRAVIK_WERROR=OFF \
    -DBRAVIK_SANITIZE=OFF >/dev/null
cmake --build build-run -j "$(nproc)" >build-run/build.log 2>&1 || {
    tail -n 30 build-run/build.log >&2
    echo "The build failed; its whole log is build-run/build.log." >&2
    exit 1
}
echo "Built; the programs are in build-run/bin."

bin=$PWD/build-run/bin
say "Starting the notification service, which starts the scheduler and the alarms at their time"
"$bin/bravikctl" notify start
say "Running the scheduler once: it starts what is due and registers its next wake-up"
"$bin/bravikm"
tasks=$("$bin/bravikctl" list)
say "Your tasks and alarms (name, state, kind, next time, program):"
echo "${tasks:-  none yet; see \"Your first task and alarm\" in README.md}"
entries=$("$bin/bravikctl" notify list)
say "Registered wake-ups (handle, kind, time, program, command line):"
echo "${entries:-  none: nothing is due}"

# The offscreen platform reports every window's size hints it cannot pass on; that says nothing
# about Bravik.
quiet_qt() { "$@" 2> >(grep -v 'propagateSizeHints' >&2); }

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    say "No display: rendering the console's windows into build-run/screenshots instead"
    BRAVIK_BUILD=build-run quiet_qt bash scripts/screenshots.sh build-run/screenshots
    echo "Done: open the PNG pictures in build-run/screenshots."
    exit 0
fi
say "Opening the console, $bin/bravikmc"
quiet_qt "$bin/bravikmc"

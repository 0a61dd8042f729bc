# installed_tree.sh - checks of an installed Bravik tree, shared by the test of "cmake --install"
# and the test of the Debian package. Source it, then call check_installed_tree.
#
# check_installed_tree ROOT PREFIX BINDIR PROGRAMDIR DATADIR MANDIR SYSCONFDIR SCRATCH
#   ROOT: where the tree was put (the DESTDIR); PREFIX: the prefix the tree was made for; the
#   folders relative to the prefix but SYSCONFDIR, which is absolute. Checks that every file is
#   there, runs bravikctl through its link, and has the installed bravikm register itself as
#   the wake-up of a task and start the task at its time. Uses SCRATCH for a HOME of its own.

fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# Runs the command until it succeeds, for up to ten seconds; its status.
eventually() {
    local tries
    for tries in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

check_installed_tree() {
    local root=$1 prefix=$2 bindir=$3 programdir=$4 datadir=$5 mandir=$6 sysconfdir=$7
    local scratch=$8
    local top=$root$prefix
    local programs=$top/$programdir

    local program
    for program in bravikctl bravikmc bravikm bravik-notifyd reminder; do
        [ -f "$programs/$program" ] && [ -x "$programs/$program" ] ||
            fail "$programs/$program is not installed"
    done
    for program in bravikctl bravikmc; do
        local link=$top/$bindir/$program
        [ -L "$link" ] || fail "$link is not a symbolic link"
        [ "$(readlink -f "$link")" = "$(readlink -f "$programs/$program")" ] ||
            fail "$link does not lead to $programs/$program"
        case $(readlink "$link") in
            /*) fail "$link is absolute, so the tree cannot move" ;;
        esac
    done
    # A program finds its satellites and help pages next to its real path.
    local file
    for file in bravikm.DEU.mui bravikmc.0407.mui reminder.0407.mui bravikmc.htm bravikmc.0407.htm; do
        [ -s "$programs/$file" ] || fail "$file is not installed next to the programs"
    done

    local page
    for page in man1/bravikctl.1 man1/bravikmc.1 man1/bravikm.1 man1/bravik-notifyd.1 \
        man1/reminder.1 man5/bravik-task.5; do
        gzip -t "$top/$mandir/$page.gz" 2>/dev/null || fail "$mandir/$page.gz is not installed"
        zcat "$top/$mandir/$page.gz" | grep -q '^\.TH ' || fail "$mandir/$page.gz is no manual page"
    done
    grep -q 'complete -F _bravikctl bravikctl' \
        "$top/$datadir/bash-completion/completions/bravikctl" ||
        fail "the bash completion of bravikctl is not installed"

    local schemes=$top/$datadir/bravik/schemes name
    for name in light dark contrast; do
        for file in "$name-home.xml" "$name-colors.xml" "$name.png"; do
            [ -s "$schemes/$file" ] || fail "$schemes/$file is not installed"
        done
    done
    local desktop=$top/$datadir/applications/bravikmc.desktop
    [ -f "$desktop" ] || fail "$desktop is not installed"
    grep -qx 'Exec=bravikmc' "$desktop" || fail "the desktop entry does not start bravikmc"
    grep -qx 'Icon=bravik' "$desktop" || fail "the desktop entry does not name the icon"
    grep -q '<svg' "$top/$datadir/icons/hicolor/scalable/apps/bravik.svg" ||
        fail "the icon is not installed as the desktop entry names it"

    # The service is started by the installed path, from the user unit (which belongs to the
    # user's manager, not to a graphical session) and from the autostart entry (which a systemd
    # desktop skips, and which does nothing once the service is gone).
    local service=$prefix/$programdir/bravik-notifyd
    local unit=$top/lib/systemd/user/bravik-notifyd.service
    grep -qx "ExecStart=$service --foreground" "$unit" 2>/dev/null ||
        fail "$unit does not start $service"
    grep -qx "WantedBy=default.target" "$unit" || fail "$unit is not wanted by default.target"
    if grep -q 'graphical-session' "$unit"; then
        fail "$unit is tied to the graphical session"
    fi
    local autostart=$root$sysconfdir/xdg/autostart/bravik-notifyd.desktop
    grep -qx "Exec=$service" "$autostart" 2>/dev/null || fail "$autostart does not start $service"
    grep -qx "TryExec=$service" "$autostart" || fail "$autostart has no TryExec=$service"
    grep -qx "X-systemd-skip=true" "$autostart" || fail "$autostart is not skipped under systemd"
    # The tools of the desktop and of systemd find nothing to say about them. systemd-analyze
    # checks a copy of the unit whose ExecStart is the program in the tree, and its manual page
    # there.
    local validated
    validated=$(desktop-file-validate "$autostart" "$top/$datadir/applications/bravikmc.desktop" 2>&1) ||
        fail "desktop-file-validate fails: $validated"
    [ -z "$validated" ] || fail "desktop-file-validate warns: $validated"
    mkdir -p "$scratch/unit" "$scratch/unit-run"
    chmod 700 "$scratch/unit-run"
    sed "s#^ExecStart=#ExecStart=$root#" "$unit" >"$scratch/unit/bravik-notifyd.service"
    local verified
    verified=$(MANPATH=$top/$mandir XDG_RUNTIME_DIR=$scratch/unit-run \
        systemd-analyze --user verify "$scratch/unit/bravik-notifyd.service" 2>&1) ||
        fail "systemd-analyze verify fails on the unit: $verified"
    [ -z "$verified" ] || fail "systemd-analyze verify warns about the unit: $verified"

    # The programs run from the tree, with a HOME of their own; from elsewhere, so that nothing
    # is found by the working folder.
    mkdir -p "$scratch/home" "$scratch/run"
    chmod 700 "$scratch/run"
    export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
    cd "$scratch" || fail "cannot enter $scratch"
    local bravikctl=$top/$bindir/bravikctl
    "$bravikctl" --help >"$scratch/help.txt" || fail "bravikctl --help failed"
    grep -q '^Usage: bravikctl' "$scratch/help.txt" || fail "bravikctl --help printed no usage"

    # A new settings store is seeded with the installed light scheme, found from the installed
    # program's own folder.
    "$bravikctl" reg get 'HKCU\ControlPanel\Home' Scheme >"$scratch/scheme.txt" ||
        fail "the new settings store names no home scheme"
    grep -qF "$(readlink -f "$schemes")/light-home.xml" "$scratch/scheme.txt" ||
        fail "the seeded scheme is not the installed one: $(cat "$scratch/scheme.txt")"
    [ -f "$HOME/.config/bravik/registry.db" ] || fail "the settings store is not in the new HOME"

    # A task at 8:00, made at 7:59 (by bravikctl task add where it has that command, which starts
    # the scheduler itself; by hand and one pass otherwise): the installed scheduler registers
    # itself for 8:00, and a pass at 8:00 starts the task.
    local faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
    [ -f "$faketime" ] || fail "libfaketime is missing (the faketime package)"
    # In a sanitized build the sanitizer runtime wants to come first; libfaketime only wraps
    # clock calls.
    local asan_options=verify_asan_link_order=0:detect_leaks=0
    local ran=$scratch/task-ran
    if "$bravikctl" --help | grep -q '^  task '; then
        ASAN_OPTIONS=$asan_options LD_PRELOAD=$faketime FAKETIME='@2026-01-05 07:59:00' "$bravikctl" task add Morning \
            --program /usr/bin/touch --args "$ran" --schedule 'minutes=0 hours=8' ||
            fail "bravikctl task add failed"
    else
        mkdir -p "$HOME/.local/share/Bravik Tasks"
        cat >"$HOME/.local/share/Bravik Tasks/Morning.task" <<TASK
<?xml version="1.0"?>
<task appname="/usr/bin/touch" cmd="$ran"><schedules><schedule minutes="0" hours="8"/></schedules></task>
TASK
        ASAN_OPTIONS=$asan_options LD_PRELOAD=$faketime FAKETIME='@2026-01-05 07:59:00' "$programs/bravikm" ||
            fail "the installed bravikm failed"
    fi
    local bravikm_path
    bravikm_path=$(readlink -f "$programs/bravikm")
    registered() {
        "$bravikctl" notify list >"$scratch/notify.txt" || fail "bravikctl notify list failed"
        awk -F '\t' -v program="$bravikm_path" \
            '$2 == "time" && index($3, "2026-01-05T08:00:00") == 1 && $4 == program { found = 1 }
             END { exit !found }' "$scratch/notify.txt"
    }
    eventually registered ||
        fail "the pass did not register $bravikm_path for 8:00: $(cat "$scratch/notify.txt")"

    # Exit code 183: the pass that task add started still runs.
    passed() { ASAN_OPTIONS=$asan_options LD_PRELOAD=$faketime FAKETIME='@2026-01-05 08:00:10' "$programs/bravikm"; }
    eventually passed || fail "the installed bravikm failed at 8:00"
    eventually test -e "$ran" || fail "the installed scheduler did not start the task at 8:00"
    if "$bravikctl" log | grep -q .; then
        fail "the pass logged errors: $("$bravikctl" log)"
    fi

    # Adding the task made sure the notification service runs; stopping it leaves nothing behind.
    "$bravikctl" notify status | grep -q '^running: process ' ||
        fail "no notification service runs after bravikctl task add"
    [ "$("$bravikctl" notify stop)" = "stopped the notification service" ] ||
        fail "bravikctl notify stop did not stop the service"
}

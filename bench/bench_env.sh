# bench_env.sh - what the benchmark scripts share; source it, do not run it.

# A fresh device for the run: HOME and the XDG folders in a temporary folder that goes at exit.
# Sets $work.
bench_home() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
    export XDG_STATE_HOME=$work/.local/state XDG_RUNTIME_DIR=$work/run
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# COUNT task files of one to three schedules each in FOLDER, of the kinds people write; the same
# files on every run (a fixed seed). None is due at the moment a pass starts without a stored
# wake-up.
write_sample_tasks() {
    local folder=$1 count=$2 i
    mkdir -p "$folder"
    RANDOM=2009
    for i in $(seq 1 "$count"); do
        {
            echo '<?xml version="1.0"?>'
            echo '<task appname="/bin/true" cmd="--task '"$i"'"><schedules>'
            for _ in $(seq 1 $((RANDOM % 3 + 1))); do
                case $((RANDOM % 4)) in
                    0) echo "<schedule minutes=\"$((RANDOM % 60))\" hours=\"$((RANDOM % 24))\" daysOfWeek=\"1-5\"/>" ;;
                    1) echo "<schedule minutes=\"$((RANDOM % 60)),$((RANDOM % 60))\"/>" ;;
                    2) echo "<schedule minutes=\"0\" hours=\"$((RANDOM % 24))\" days=\"$((RANDOM % 28 + 1))\"/>" ;;
                    3) echo "<schedule minutes=\"30\" hours=\"7\" days=\"$((RANDOM % 28 + 1))\" months=\"$((RANDOM % 12 + 1))\" years=\"2020-2040\"/>" ;;
                esac
            done
            echo '</schedules></task>'
        } > "$folder/Task $i.task"
    done
}

# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] }'; }

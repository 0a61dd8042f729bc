#!/usr/bin/env bash
# completion_test.sh - loads the bash completion of bravikctl and checks what it offers for a
# table of command lines, over a tasks folder with an enabled task, a disabled one, names with a
# space and one with quotes and a dollar sign; a name is offered as it must stand after no quote,
# after an opening single quote and after an opening double quote (bash puts it inside). Arguments: the completion file and the bravikctl to run.
set -uo pipefail
completion=$1 bravikctl=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export XDG_STATE_HOME=$scratch/state XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_DATA_HOME/Bravik Tasks" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
task='<?xml version="1.0"?><task appname="/bin/true"><schedules><schedule minutes="0"/></schedules></task>'
echo "$task" >"$XDG_DATA_HOME/Bravik Tasks/Wake up.task"
echo "$task" >"$XDG_DATA_HOME/Bravik Tasks/Water plants.task"
echo "$task" >"$XDG_DATA_HOME/Bravik Tasks/backup.task.disabled"
echo "$task" >"$XDG_DATA_HOME/Bravik Tasks/it's \$5 \"deal\".task"

# shellcheck source=/dev/null
source "$completion"

# Completes a command line given as its words separated by commas, as bash hands them over (a
# name's quotes and escapes still in them; a trailing comma: an empty word being typed), and
# prints the offers sorted, separated by '|'.
offers() {
    local line=$1
    IFS=',' read -r -a COMP_WORDS <<<"$line"
    [[ $line == *, ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$bravikctl
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _bravikctl
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|'
}

failed=0
while IFS='=' read -r line expected; do
    actual=$(offers "$line")
    if [ "$actual" != "$expected" ]; then
        echo "completion_test: '$line' offers '$actual', expected '$expected'" >&2
        failed=1
    fi
done <<'CASES'
bravikctl,ta=task
bravikctl,i=import-crontab
bravikctl,task,=add|disable|enable|remove|show
bravikctl,task,show,W=Wake\ up|Water\ plants
bravikctl,task,show,'Wa=Wake up|Water plants
bravikctl,task,show,"Wa=Wake up|Water plants
bravikctl,task,show,"Wake u=Wake up
bravikctl,task,show,'it=it'\''s $5 "deal"
bravikctl,task,show,"it=it's \$5 \"deal\"
bravikctl,task,show,it=it\'s\ \$5\ \"deal\"
bravikctl,task,show,Wake\ u=Wake\ up
bravikctl,task,remove,b=backup
bravikctl,task,enable,=backup
bravikctl,task,disable,=Wake\ up|Water\ plants|it\'s\ \$5\ \"deal\"
bravikctl,task,add,x,--d=--disabled
bravikctl,alarm,add,x,--r=--ring
bravikctl,alarm,add,x,--ring,ring=ring|ring-vibrate
bravikctl,alarm,add,x,--message,=
bravikctl,reg,set,K,N,=binary|dword|sz
bravikctl,notify,c=clear|clock-changed
bravikctl,notify,add-event,=1
bravikctl,import-crontab,--=--dry-run|--help|--system
bravikctl,next,--s=--schedule
bravikctl,list,--=--help|--json
CASES
[ "$failed" -eq 0 ] && echo "completion_test: every command line completes as expected"
exit "$failed"

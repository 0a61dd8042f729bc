#!/usr/bin/env bash
# install_test.sh - installs a build into a temporary prefix and runs bravikctl through its link
# in bin/, with a temporary HOME.
# Arguments: the build folder, the bin folder and the program folder relative to the prefix.
set -euo pipefail
build=$1 bindir=$2 programdir=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
mkdir -p "$scratch/home"
export HOME=$scratch/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR

fail() {
    echo "install_test: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

link=$prefix/$bindir/bravikctl
[ -L "$link" ] || fail "$link is not a symbolic link"
[ -x "$prefix/$programdir/bravikctl" ] || fail "$prefix/$programdir/bravikctl is not installed"
[ "$(readlink -f "$link")" = "$(readlink -f "$prefix/$programdir/bravikctl")" ] ||
    fail "$link does not lead to $prefix/$programdir/bravikctl"
case $(readlink "$link") in
    /*) fail "$link is absolute, so the tree cannot move" ;;
esac

# A program finds its satellites next to its real path: each installed program has every
# satellite that the build made for it.
for satellite in "$build"/bin/*.mui; do
    [ -e "$satellite" ] || continue
    name=$(basename "$satellite")
    program=${name%%.*}
    if [ -e "$prefix/$programdir/$program" ] && [ ! -f "$prefix/$programdir/$name" ]; then
        fail "$name is not installed next to $program"
    fi
done

# Run from elsewhere, so that nothing is found by the working folder.
cd "$scratch"
"$link" --help >"$scratch/help.txt" || fail "bravikctl --help failed"
grep -q '^Usage: bravikctl' "$scratch/help.txt" || fail "bravikctl --help printed no usage"

"$link" reg list 'HKCU\ControlPanel\Sounds\Clock' >"$scratch/list.txt" ||
    fail "bravikctl reg list failed"
grep -q 'Sound' "$scratch/list.txt" || fail "the clock sound is not in the new settings store"
[ -f "$HOME/.config/bravik/registry.db" ] || fail "the settings store is not in the temporary HOME"
echo "install_test: the installed bravikctl runs"

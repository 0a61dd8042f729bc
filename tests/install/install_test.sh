#!/usr/bin/env bash
# install_test.sh - installs a build into a temporary prefix and runs bravikctl through its link
# in bin/, with a temporary HOME; checks the shipped data and the desktop integration.
# Arguments: the build folder, and the bin folder, the program folder and the data folder
# relative to the prefix.
set -euo pipefail
build=$1 bindir=$2 programdir=$3 datadir=$4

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

# The shipped schemes, and a new store seeded with the installed light scheme: found from the
# installed program's own folder, although the tree was installed elsewhere than configured.
schemes=$prefix/$datadir/bravik/schemes
for name in light dark contrast; do
    for file in "$name-home.xml" "$name-colors.xml" "$name.png"; do
        [ -s "$schemes/$file" ] || fail "$schemes/$file is not installed"
    done
done
"$link" reg get 'HKCU\ControlPanel\Home' Scheme >"$scratch/scheme.txt" ||
    fail "the new settings store names no home scheme"
grep -qF "$(readlink -f "$schemes")/light-home.xml" "$scratch/scheme.txt" ||
    fail "the seeded scheme is not the installed one: $(cat "$scratch/scheme.txt")"

# The alarm tone that an alarm rings when it has no other sound.
tone=$prefix/$datadir/bravik/sounds/alarm-tone.wav
[ "$(head -c 4 "$tone" 2>/dev/null)" = RIFF ] || fail "$tone is not installed"

# The console's help pages go next to it once it is installed.
if [ -e "$prefix/$programdir/bravikmc" ]; then
    for page in bravikmc.htm bravikmc.0407.htm; do
        [ -f "$prefix/$programdir/$page" ] || fail "$page is not installed next to bravikmc"
    done
fi

desktop=$prefix/$datadir/applications/bravikmc.desktop
[ -f "$desktop" ] || fail "$desktop is not installed"
grep -qx 'Exec=bravikmc' "$desktop" || fail "the desktop entry does not start bravikmc"
grep -qx 'Icon=bravik' "$desktop" || fail "the desktop entry does not name the icon"
grep -q '<svg' "$prefix/$datadir/icons/hicolor/scalable/apps/bravik.svg" ||
    fail "the icon is not installed as the desktop entry names it"
echo "install_test: the installed bravikctl runs"

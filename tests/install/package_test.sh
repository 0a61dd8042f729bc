#!/usr/bin/env bash
# package_test.sh - makes the Debian package from a build with CPack, checks its control fields,
# its size and that its programs are stripped, then unpacks it into a temporary root and checks
# the tree and its programs there (installed_tree.sh).
# Arguments: the build folder, and the bin, program, data and manual folders relative to /usr.
set -euo pipefail
build=$1 bindir=$2 programdir=$3 datadir=$4 mandir=$5
source "$(dirname "$0")/installed_tree.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out") \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
packages=("$scratch"/out/bravik_*_amd64.deb)
[ -f "${packages[0]}" ] || fail "cpack made no bravik_..._amd64.deb: $(ls "$scratch/out")"
package=${packages[0]}

depends=$(dpkg-deb -f "$package" Depends)
for needed in libc6 libqt6widgets6 libsqlite3-0 gstreamer1.0-plugins-base \
    gstreamer1.0-plugins-good sound-theme-freedesktop xdg-utils; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
root=$scratch/root
dpkg-deb -x "$package" "$root"
# What the package puts on disk: the bytes of its files. CPack's Installed-Size field is no
# measure of that, since it counts every folder as 4 KiB and every symbolic link as the file it
# points to (the programs linked into bin twice over). 10 MB is 9,765 KiB.
installed_kb=$(find "$root" -type f -printf '%s\n' | awk '{ s += $1 } END { print int((s + 1023) / 1024) }')
[ "$installed_kb" -le 9765 ] || fail "the package installs $installed_kb KiB, more than 10 MB"
for program in "$root/usr/$programdir"/*; do
    if [[ $(file -b "$program") == ELF* ]] && [[ $(file -b "$program") != *", stripped"* ]]; then
        fail "$program is not stripped"
    fi
done
check_installed_tree "$root" /usr "$bindir" "$programdir" "$datadir" "$mandir" /etc "$scratch"
echo "package_test: $(basename "$package") installs $installed_kb KB and runs from its root"

#!/usr/bin/env bash
# install_test.sh - installs a build into a temporary root (DESTDIR) and checks the installed
# tree and its programs (installed_tree.sh).
# Arguments: the build folder, the prefix it was configured with, and the bin, program, data and
# manual folders relative to the prefix, and the absolute configuration folder.
set -euo pipefail
build=$1 prefix=$2 bindir=$3 programdir=$4 datadir=$5 mandir=$6 sysconfdir=$7
source "$(dirname "$0")/installed_tree.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

DESTDIR=$root cmake --install "$build" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
# Installed without a package, the user unit is enabled for every user by a link.
unit=$root$prefix/lib/systemd/user/bravik-notifyd.service
[ "$(readlink -f "$root$prefix/lib/systemd/user/default.target.wants/bravik-notifyd.service")" = \
    "$(readlink -f "$unit")" ] || fail "the user unit is not enabled for default.target"
check_installed_tree "$root" "$prefix" "$bindir" "$programdir" "$datadir" "$mandir" \
    "$sysconfdir" "$scratch"
echo "install_test: the installed tree is complete and its scheduler registers itself"

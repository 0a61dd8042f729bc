#!/usr/bin/env bash
# package_test.sh - checks the Debian package that scripts/package.sh made: lintian finds no error
# or warning, its control fields and size, that its programs are stripped and hardened; then
# unpacks it into a temporary root, checks the tree and its programs there (installed_tree.sh),
# and runs its postinst on that root as dpkg would for a root of its own (DPKG_ROOT).
# Arguments: the package, and the bin, program, data and manual folders relative to /usr.
set -euo pipefail
package=$1 bindir=$2 programdir=$3 datadir=$4 mandir=$5
source "$(dirname "$0")/installed_tree.sh"
[ -f "$package" ] || fail "no package $package: make it with scripts/package.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Every error and warning counts, overrides aside (debian/bravik.lintian-overrides, each with its
# reason); pedantic and informational tags are shown.
if ! lintian --pedantic --display-info --fail-on error,warning "$package" >"$scratch/lintian.txt" 2>&1; then
    cat "$scratch/lintian.txt" >&2
    fail "lintian found errors or warnings"
fi
cat "$scratch/lintian.txt"

depends=$(dpkg-deb -f "$package" Depends)
for needed in libc6 libqt6widgets6 libsqlite3-0 gstreamer1.0-plugins-base \
    gstreamer1.0-plugins-good sound-theme-freedesktop xdg-utils; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
# What apt shows: dpkg-gencontrol counts each file's KiB and one for each folder and link. 10 MB
# is 9,765 KiB.
installed_kb=$(dpkg-deb -f "$package" Installed-Size)
[ "$installed_kb" -le 9765 ] || fail "the package installs $installed_kb KiB, more than 10 MB"

root=$scratch/root
dpkg-deb -x "$package" "$root"
dpkg-deb -e "$package" "$scratch/control"
for program in "$root/usr/$programdir"/*; do
    [[ $(file -b "$program") == ELF* ]] || continue
    [[ $(file -b "$program") == *", stripped"* ]] || fail "$program is not stripped"
    # Linked with -z now (every symbol bound at start) as hardening=+all asks.
    readelf -d "$program" | grep -q 'FLAGS.*BIND_NOW' || fail "$program is not linked with -z now"
done

# The user unit is enabled for every user by the postinst, not by a link in the package.
[ -z "$(find "$root" -path '*.target.wants*')" ] || fail "the package holds a wants link"
grep -q "deb-systemd-helper --user enable 'bravik-notifyd.service'" "$scratch/control/postinst" ||
    fail "the postinst does not enable the user unit"
check_installed_tree "$root" /usr "$bindir" "$programdir" "$datadir" "$mandir" /etc "$scratch"

# The postinst gives the service the capability to wake the machine, on the root it is told;
# where setcap cannot (no root, a file system without extended attributes) it says so and
# succeeds all the same. Given a root, debhelper's part of it leaves the user unit alone.
notifyd=$root/usr/$programdir/bravik-notifyd
DPKG_ROOT=$root DPKG_MAINTSCRIPT_PACKAGE=bravik sh "$scratch/control/postinst" configure \
    >"$scratch/postinst.txt" 2>&1 || fail "the postinst failed: $(cat "$scratch/postinst.txt")"
if getcap "$notifyd" | grep -q 'cap_wake_alarm=ep'; then
    # With a file capability the loader runs in secure mode: the program must still start.
    "$notifyd" --version >/dev/null || fail "bravik-notifyd with cap_wake_alarm does not start"
    caps="cap_wake_alarm=ep on bravik-notifyd"
else
    grep -q 'cap_wake_alarm' "$scratch/postinst.txt" ||
        fail "setcap failed and the postinst did not say so: $(cat "$scratch/postinst.txt")"
    caps="no capability (the postinst said why)"
fi
# A user without privileges on the unpacked tree: an alarm added while no service runs leaves
# one running, whose timer can wake the machine when the postinst set the capability, and
# 'notify stop' ends it.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    user_home=$scratch/user
    mkdir -p "$user_home/run"
    chmod 0755 "$scratch"
    chmod 0700 "$user_home/run"
    chown -R nobody:nogroup "$user_home"
    as_user() {
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env -i HOME="$user_home" XDG_RUNTIME_DIR="$user_home/run" PATH=/usr/bin:/bin \
            "$root/usr/$programdir/bravikctl" "$@"
    }
    added=$(as_user alarm add Wake --message up --schedule 'minutes=45 hours=6') ||
        fail "bravikctl alarm add failed as nobody"
    [ "$added" = "started the notification service (bravik-notifyd)" ] ||
        fail "bravikctl alarm add did not start the service: $added"
    status=$(as_user notify status)
    [[ $status == "running: process "* ]] || fail "no service runs: $status"
    if [[ $caps == cap_wake_alarm* ]]; then
        [[ $status == *$'\nits timer can wake the machine from suspend\n'* ]] ||
            fail "the service's timer cannot wake the machine: $status"
    fi
    [ "$(as_user notify stop)" = "stopped the notification service" ] || fail "notify stop failed"
    [ "$(as_user notify status)" = "the notification service is not running" ] ||
        fail "the service still runs after notify stop"
    caps="$caps; as nobody, alarm add started the service and notify stop ended it"
fi
echo "package_test: $(basename "$package") installs $installed_kb KiB, runs from its root, $caps"

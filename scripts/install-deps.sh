#!/usr/bin/env bash
# install-deps.sh - installs every Debian package that Bravik's build, programs and tests need.
# Safe to run again; works as root without a terminal, and through sudo otherwise.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libsqlite3-dev sqlite3 libicu-dev libpugixml-dev libboost-date-time-dev libexpat1-dev
    qt6-base-dev qt6-multimedia-dev libasound2-dev
    # Qt's own texts (the standard buttons of message boxes) in the console's languages.
    qt6-translations-l10n
    # Qt 6.4's Multimedia on Debian 12 plays through GStreamer (its default backend): base has
    # the Ogg demuxer, the Vorbis decoder and playbin, good the automatic and PulseAudio sinks,
    # alsa the sink for machines without a sound server.
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-alsa
    libgtest-dev libgmock-dev libbenchmark-dev
    # The reminder sees whether an X display answers before Qt opens one.
    libxcb1-dev
    # faketime runs the scheduler at a chosen clock in end-to-end tests; expat re-reads saved
    # documents strictly in tests.
    faketime libexpat1-dev
    sound-theme-freedesktop xdg-utils
    # The reminder's tests of the real sound path run private PulseAudio servers with a null
    # sink each, recorded with parec.
    pulseaudio pulseaudio-utils
    # The reminder's sleep inhibitor is tested against dbusmock's logind on a bus of the test's
    # own.
    python3-dbusmock dbus-daemon
    # The service's test with cap_wake_alarm sets it with setcap.
    libcap2-bin
    # The alarm window's painting test draws text offscreen, which needs a font.
    fonts-dejavu-core
    # The widget tests that check sizes run a second time on a virtual X server (xvfb-run,
    # which needs xauth), as scripts/screenshots.sh --xvfb renders.
    xvfb xauth
    # scripts/fuzz.sh builds with clang; libFuzzer and the sanitizer runtimes are only
    # recommended by it.
    clang libclang-rt-14-dev
    # The Debian package: debhelper builds it (scripts/package.sh installs the rest of the build
    # dependencies of debian/control), lintian checks it, getcap and setcap (libcap2-bin) try
    # its postinst, file tells its programs; groff renders the manual pages in their test.
    dpkg-dev debhelper lintian libcap2-bin file groff-base
    # The install tests check the desktop entries and the user unit with their own tools.
    desktop-file-utils systemd man-db
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
    command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null

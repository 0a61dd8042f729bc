#!/usr/bin/env bash
# package.sh - makes the Debian package with debhelper (dpkg-buildpackage -b -us -uc) from a copy
# of the source tree in build-package/source, installing the build dependencies that
# debian/control names when some are missing. Prints what it does, and the package's path as
# its last line. Install it with: sudo apt install ./build-package/bravik_..._amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${BRAVIK_PACKAGE_BUILD:-build-package}")
# The folder is made anew: it must be a folder of its own.
if [ "$build" = / ] || [[ $PWD/ == "$build"/* ]]; then
    echo "package.sh: $build holds the sources; name a folder of its own" >&2
    exit 1
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ! dpkg-checkbuilddeps 2>/dev/null; then
    echo "Installing the build dependencies that debian/control names..." >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends \
        "$PWD" </dev/null >&2
fi

# dpkg-buildpackage writes the package beside the source folder, and builds in it: a copy
# without the build folders and the repository keeps both out of the working tree.
echo "Copying the sources into $build/source..." >&2
rm -rf "$build"
mkdir -p "$build/source"
tar -C . --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$build/source" -xf -
echo "Building the package..." >&2
(cd "$build/source" && dpkg-buildpackage -b -us -uc -j"$(nproc)" >"$build/build.log" 2>&1) ||
    { tail -n 40 "$build/build.log" >&2; echo "package.sh: the build failed; see $build/build.log" >&2; exit 1; }
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
package=$build/bravik_${version}_$(dpkg --print-architecture).deb
[ -f "$package" ] || { echo "package.sh: $package was not made" >&2; exit 1; }
echo "Made $(basename "$package"): $(du -k "$package" | cut -f1) KiB, Installed-Size" \
    "$(dpkg-deb -f "$package" Installed-Size) KiB." >&2
echo "$package"

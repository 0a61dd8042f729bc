#!/usr/bin/env bash
# package.sh - builds a release tree for the prefix /usr (no tests, no benchmarks) in
# build-package and makes the Debian package from it with CPack. Prints what it does, and the
# package's path as its last line. Install it with: sudo apt install ./bravik_..._amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BRAVIK_PACKAGE_BUILD:-build-package}

echo "Configuring a release build in $build..." >&2
# Optimised as Debian builds its packages (-O2; -O3 made the package 600 KiB larger, close to
# its 10 MB), the debugging information stripped when packaged. The library
# folder is lib, not Debian's multiarch one: the programs live in /usr/lib/bravik.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_LIBDIR=lib -DBRAVIK_TESTS=OFF -DBRAVIK_BENCHMARKS=OFF -DBRAVIK_WERROR=OFF \
    -DBRAVIK_SANITIZE=OFF >&2
echo "Building..." >&2
cmake --build "$build" -j "$(nproc)" >&2
echo "Making the package..." >&2
(cd "$build" && cpack -G DEB >&2)
package=$(ls -t "$build"/bravik_*.deb | head -n 1)
# The bytes of its files: CPack's Installed-Size also counts each link's target and 4 KiB a folder.
installed_kb=$(dpkg-deb -c "$package" | awk '$1 ~ /^-/ { s += $3 } END { print int((s + 1023) / 1024) }')
echo "Made $(basename "$package"): $(du -k "$package" | cut -f1) KiB, $installed_kb KiB installed." >&2
realpath "$package"

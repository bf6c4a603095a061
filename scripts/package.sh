#!/usr/bin/env bash
# Builds the Debian package: a release build for Debian's layout (THISTLEDOWN_DEB: /usr/games,
# /usr/share/games/thistledown, the system's DejaVu fonts) with Debian's build flags, then CPack.
# Usage: scripts/package.sh [BUILD_DIR]   (default build-deb/); prints the .deb's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
scripts/deps.sh
GEN=()
command -v ninja >/dev/null 2>&1 && GEN=(-G Ninja)
# Debian's hardening and reproducibility flags (all of the hardening), as a Debian package build
# would set them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release -DTHISTLEDOWN_DEB=ON \
    -DTHISTLEDOWN_TESTS=OFF -DTHISTLEDOWN_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/thistledown_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$(cd "$build" && pwd)"/thistledown_*.deb

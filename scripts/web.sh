#!/usr/bin/env bash
# Builds the game for the web into build-web/ (build-web/site/ is the page: index.html, the
# script and wasm, the assets package, manifest, icons, service worker), installing what it
# needs first. With --serve [PORT] it then serves the page on 127.0.0.1 and prints the address.
# Usage: scripts/web.sh [--serve [PORT]]
set -euo pipefail
cd "$(dirname "$0")/.."

serve=""
port=8080
case "${1:-}" in
  "") ;;
  --serve)
    serve=1
    if [ -n "${2:-}" ]; then port=$2; fi
    if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -gt 65535 ]; then
      echo "web.sh: --serve takes a port number (0 to 65535), not '$port'" >&2
      exit 2
    fi
    ;;
  *)
    echo "usage: scripts/web.sh [--serve [PORT]]" >&2
    exit 2
    ;;
esac

# The page's own tools: an Ogg encoder for the music, Pillow for the large icons.
scripts/deps.sh
scripts/deps.sh vorbis-tools python3-pil

# SDL2, its image, mixer and font libraries, FreeType, Box2D, zlib and zstd built with
# Emscripten from Debian's sources, kept in a cache outside the checkout.
prefix_line=$(scripts/web-deps.sh | tail -n 1)
PREFIX=${prefix_line#PREFIX=}
if [ "$PREFIX" = "$prefix_line" ] || [ ! -f "$PREFIX/env.sh" ]; then
  echo "web.sh: the web dependencies did not build (scripts/web-deps.sh said '$prefix_line')" >&2
  exit 1
fi
# shellcheck disable=SC1091
source "$PREFIX/env.sh"

BUILD_DIR=${WEB_BUILD_DIR:-build-web}
GEN=()
command -v ninja >/dev/null 2>&1 && GEN=(-G Ninja)
# Another prefix (other library versions): the packages found in the old one are forgotten.
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && [ "$(cat "$BUILD_DIR/web-prefix.txt" 2>/dev/null)" != "$PREFIX" ]; then
  rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
fi
[ -f "$BUILD_DIR/CMakeCache.txt" ] && GEN=()  # the generator is the one it was made with
# Configured every time: a new prefix (other library versions) must reach the build.
emcmake cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DPython3_EXECUTABLE=/usr/bin/python3 >"$PREFIX/../web-configure.log" 2>&1 ||
  { cat "$PREFIX/../web-configure.log" >&2; exit 1; }
echo "$PREFIX" >"$BUILD_DIR/web-prefix.txt"
cmake --build "$BUILD_DIR" -j"$(nproc)" >&2
echo "web build: $BUILD_DIR/site" >&2

if [ -n "$serve" ]; then
  exec python3 web/serve.py "$BUILD_DIR/site" "$port"
fi

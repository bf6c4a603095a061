#!/bin/sh
# Builds the art and sound generator and regenerates everything under assets/ that it owns:
# sprites/, sounds/, music/, plus the DejaVu fonts and their licence. The tilesets (maps/tiles*.tsj,
# one per look, and maps/templates/objects*.tsj, the pictures of the Tiled templates) are edited in
# Tiled: it writes only a missing one, and checks the others against the art.
# Usage: scripts/make-art.sh [BUILD_DIR]   (default: build-art)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-art"}
assets="$root/assets"

cmake -S "$root" -B "$build" -DTHISTLEDOWN_TESTS=OFF -DTHISTLEDOWN_BENCH=OFF >/dev/null
cmake --build "$build" --target thistledown-artgen -j8

"$build/tools/artgen/thistledown-artgen" "$assets"

fonts=/usr/share/fonts/truetype/dejavu
licence=/usr/share/doc/fonts-dejavu-core/copyright
mkdir -p "$assets/fonts"
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  if [ ! -f "$fonts/$f" ]; then
    echo "make-art: $fonts/$f is missing (install fonts-dejavu-core)" >&2
    exit 1
  fi
  cp "$fonts/$f" "$assets/fonts/$f"
done
if [ ! -f "$licence" ]; then
  echo "make-art: $licence is missing (install fonts-dejavu-core)" >&2
  exit 1
fi
cp "$licence" "$assets/fonts/LICENSE-DejaVu.txt"
echo "make-art: assets written to $assets"

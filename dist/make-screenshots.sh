#!/usr/bin/env bash
# Makes the store page's screenshots (dist/screenshots/*.png) with the game itself: each listed
# scene played headless from its replay, the last frame saved at 1280x720.
# Usage: dist/make-screenshots.sh [BUILD_DIR]   (default build/; run again after the art changes)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
game="$build/thistledown"
[ -x "$game" ] || { echo "make-screenshots: no program at $game (build first)" >&2; exit 1; }
out="$root/dist/screenshots"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
data="$tmp/data" log="$tmp/run.log"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
while IFS='|' read -r name scene frames replay caption; do
  case "$name" in ''|'#'*) continue ;; esac
  input=()
  [ -n "$replay" ] && input=(--input "$root/tests/scenes/inputs/$replay")
  rm -rf "$data"
  if ! "$game" --headless --scene "$scene" --frames "$frames" --window 1280x720 --seed 1 "${input[@]}" \
      --assets "$build/assets" --data-dir "$data" --screenshot "$out/$name.png" >"$log" 2>&1; then
    cat "$log" >&2
    echo "make-screenshots: $scene did not run ($caption)" >&2
    exit 1
  fi
  echo "$out/$name.png: $scene, frame $frames"
done <"$out/screenshots.list"

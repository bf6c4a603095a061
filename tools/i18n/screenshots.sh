#!/usr/bin/env bash
# Pictures of the main menu, Settings and the level-complete panel in each language, made by
# the game itself (headless, from the committed inputs), for looking over a translation.
# Usage: tools/i18n/screenshots.sh [BUILD_DIR] [OUT_DIR]   (default build/ and BUILD_DIR/language-shots)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/language-shots}
game="$build/thistledown"
[ -x "$game" ] || { echo "screenshots: no program at $game (build first)" >&2; exit 1; }
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
languages=$(cd "$root/assets/po" && ls -- *.po | sed 's/\.po$//')
for lang in en $languages; do
  # name scene frames input
  while read -r name scene frames input; do
    args=()
    [ "$input" != - ] && args=(--input "$root/tests/scenes/inputs/$input")
    rm -rf "$tmp/data"
    if ! "$game" --headless --scene "$scene" --frames "$frames" --window 960x540 --language "$lang" "${args[@]}" \
        --assets "$build/assets" --data-dir "$tmp/data" --screenshot "$out/$name-$lang.png" >"$tmp/log" 2>&1; then
      cat "$tmp/log" >&2
      echo "screenshots: $scene in $lang did not run" >&2
      exit 1
    fi
    echo "$out/$name-$lang.png"
  done <<'LIST'
menu MainMenu 120 -
settings MainMenu 120 Menu-settings.input
controls MainMenu 120 Menu-controls.input
options MainMenu 120 Menu-options.input
complete Level1 1500 Level1-complete.input
pause Level1 80 Level1-pause.input
LIST
done

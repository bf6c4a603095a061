#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments of runs that save (deaths in a pit, level
# reloads, the save on quitting), then checks after every kill that the save file still reads
# and that the next start leaves no temporary file behind.
#   tests/kill_saves.sh GAME SAVE_TOOL [KILLS] [SOURCE_DIR]
set -euo pipefail
GAME=$1
SAVE_TOOL=$2
KILLS=${3:-100}
SOURCE_DIR=${4:-$(cd "$(dirname "$0")/.." && pwd)}
INPUT="$SOURCE_DIR/tests/scenes/inputs/Level1-pit.input"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
DATA="$WORK/data"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
RANDOM=7  # the same kill moments every run

fail() {
  echo "kill test: after kill $1: $2" >&2
  exit 1
}

landed=0
interrupted=0
for ((i = 1; i <= KILLS; i++)); do
  frames=$((200 + RANDOM % 1800))
  "$GAME" --headless --scene Level1 --frames "$frames" --input "$INPUT" --data-dir "$DATA" >/dev/null 2>&1 &
  pid=$!
  # 0 to 0.2 s: from before the store starts to well into the level
  sleep "0.$(printf '%03d' $((RANDOM % 200)))"
  if kill -KILL "$pid" 2>/dev/null; then landed=$((landed + 1)); fi
  wait "$pid" 2>/dev/null || true

  # (a kill before the store started leaves no data folder yet)
  if [ -d "$DATA" ]; then interrupted=$((interrupted + $(find "$DATA" -name 'game.dat.*.tmp' | wc -l))); fi
  if [ -e "$DATA/game.dat" ]; then
    "$SAVE_TOOL" show "$DATA/game.dat" >/dev/null 2>"$WORK/why" || fail "$i" "the save does not read: $(cat "$WORK/why")"
  fi
  "$GAME" --headless --scene Boot --frames 1 --data-dir "$DATA" >"$WORK/start.log" 2>&1 ||
    fail "$i" "the next start failed: $(tail -3 "$WORK/start.log")"
  left=$(find "$DATA" -name 'game.dat.*.tmp' | wc -l)
  [ "$left" -eq 0 ] || fail "$i" "$left temporary file(s) left after the next start"
  "$SAVE_TOOL" show "$DATA/game.dat" >/dev/null 2>"$WORK/why" || fail "$i" "the save does not read after the next start"
  if ls "$DATA"/game.dat.damaged* >/dev/null 2>&1; then fail "$i" "a save was found damaged"; fi
done
echo "kill test: $KILLS runs, $landed killed mid-run, $interrupted interrupted save(s); every save read and no temporary file was left"

#!/usr/bin/env bash
# Builds the game and plays it: in a window where there is a display, otherwise a headless run
# that writes a report (play-report.json). Arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build} scripts/build.sh -DTHISTLEDOWN_TESTS=OFF -DTHISTLEDOWN_BENCH=OFF >/dev/null
GAME="${BUILD_DIR:-build}/thistledown"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$GAME" "$@"
fi
echo "no display: running headless for 10 seconds of game time; report in play-report.json"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy exec "$GAME" --headless --frames 600 --report play-report.json "$@"

#!/usr/bin/env bash
# The web build played in Debian's Chromium (headless, driven by playwright-core from npm, pinned
# in web/test/package-lock.json): the page on a phone, touch, the committed replays against the
# desktop program's, saves across reloads. Usage: scripts/web-test.sh [DESKTOP_PROGRAM]
# (default: build-test/thistledown, as scripts/test.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
DESKTOP=${1:-${BUILD_DIR:-build-test}/thistledown}
if [ ! -x "$DESKTOP" ]; then
  echo "web-test.sh: no desktop program at $DESKTOP (build it first: scripts/build.sh)" >&2
  exit 1
fi

scripts/web.sh

scripts/deps.sh chromium
# npm comes with a Node.js from elsewhere too, whose package would clash with Debian's npm.
command -v npm >/dev/null 2>&1 || scripts/deps.sh npm
(cd web/test && npm ci --no-audit --no-fund --silent)

absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
THISTLEDOWN_WEB_SITE=$(absolute "${WEB_BUILD_DIR:-build-web}/site")
THISTLEDOWN_DESKTOP=$(absolute "$DESKTOP")
export THISTLEDOWN_WEB_SITE THISTLEDOWN_DESKTOP
export THISTLEDOWN_INPUTS="$PWD/tests/scenes/inputs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
cd web/test
npm test --silent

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

missing=()
for p in chromium npm; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || command -v "$p" >/dev/null || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "installing: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
(cd web/test && npm ci --no-audit --no-fund --silent)

absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
THISTLEDOWN_WEB_SITE=$(absolute "${WEB_BUILD_DIR:-build-web}/site")
THISTLEDOWN_DESKTOP=$(absolute "$DESKTOP")
export THISTLEDOWN_WEB_SITE THISTLEDOWN_DESKTOP
export THISTLEDOWN_INPUTS="$PWD/tests/scenes/inputs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
cd web/test
node --test --test-concurrency=1 --test-reporter=spec web.test.mjs

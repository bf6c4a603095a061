#!/usr/bin/env bash
# Builds everything with warnings as errors under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then the threaded tests under ThreadSanitizer, a short bounded fuzz run of
# the save-file reader, and the web build played in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build-test}
scripts/build.sh -DTHISTLEDOWN_SANITIZE=ON -DTHISTLEDOWN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
(cd "$BUILD_DIR" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
scripts/tsan.sh
if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
fi
# The web build in Chromium, its replays held against this build's desktop program.
scripts/web-test.sh "$BUILD_DIR/thistledown"
echo "all tests passed"

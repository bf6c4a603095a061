#!/usr/bin/env bash
# Builds the threaded tests under ThreadSanitizer in their own build folder (only the engine and
# game pieces those tests use) and runs them. Exits non-zero on a failed test or a data race.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  GEN=()
  command -v ninja >/dev/null 2>&1 && GEN=(-G Ninja)
  cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHISTLEDOWN_TSAN=ON -DTHISTLEDOWN_WERROR=ON >/dev/null
fi
cmake --build "$BUILD_DIR" --target thistledown_tsan_tests -j"${JOBS:-$(nproc)}"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} "$BUILD_DIR/tests/tsan/thistledown_tsan_tests"

#!/usr/bin/env bash
# Builds the save-file reader's libFuzzer target with clang in its own build folder and runs it
# for a bounded time, starting from the shipped seed save. Exits non-zero when the fuzzer finds
# a crash; the input that caused it is left in the build folder.
# Usage: scripts/fuzz.sh [seconds]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_TO_RUN=${1:-20}
if ! [[ $SECONDS_TO_RUN =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [seconds]" >&2
  exit 2
fi
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

CC_BIN=$(command -v clang || command -v clang-14 || true)
CXX_BIN=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$CC_BIN" ] || [ -z "$CXX_BIN" ]; then
  echo "scripts/fuzz.sh: clang is not installed" >&2
  exit 1
fi

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  GEN=()
  command -v ninja >/dev/null 2>&1 && GEN=(-G Ninja)
  CC=$CC_BIN CXX=$CXX_BIN cmake -S . -B "$BUILD_DIR" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTHISTLEDOWN_FUZZ=ON -DTHISTLEDOWN_TESTS=OFF -DTHISTLEDOWN_BENCH=OFF
fi
cmake --build "$BUILD_DIR" --target save_reader_fuzz -j"$(nproc)"

CORPUS="$BUILD_DIR/corpus/save_reader"
mkdir -p "$CORPUS"
cp assets/data/game.dat "$CORPUS/seed-game.dat"
"$BUILD_DIR/fuzz/save_reader_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 \
  -dict=fuzz/save_reader.dict -artifact_prefix="$BUILD_DIR/" "$CORPUS"

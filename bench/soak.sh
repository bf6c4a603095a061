#!/usr/bin/env bash
# A long headless run (default 10 hours of game time) of a level that dies and reloads over and
# over, with the game's resident memory sampled every half second. Not part of CI.
#   bench/soak.sh [HOURS] [SCENE]      (BUILD_DIR=build by default)
# Prints the RSS samples' summary: after the first second of real time (well past the first
# minute of game time) the RSS should stay within 1 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
HOURS=${1:-10}
SCENE=${2:-Level1}
GAME=${BUILD_DIR:-build}/thistledown
FRAMES=$(python3 -c "print(int(float('$HOURS') * 3600 * 60))")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$GAME" --headless --scene "$SCENE" --frames "$FRAMES" \
  --data-dir "$WORK/data" --report "$WORK/report.json" >/dev/null &
PID=$!
START=$(date +%s.%N)
: >"$WORK/rss"
while kill -0 "$PID" 2>/dev/null; do
  RSS=$(awk '/^VmRSS:/ {print $2}' "/proc/$PID/status" 2>/dev/null || true)
  [ -n "$RSS" ] && echo "$(python3 -c "print(round($(date +%s.%N) - $START, 1))") $RSS" >>"$WORK/rss"
  sleep 0.5
done
wait "$PID"
python3 - "$WORK/rss" "$WORK/report.json" "$HOURS" <<'PY'
import json, sys
samples = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
report = json.load(open(sys.argv[2]))
late = [kb for t, kb in samples if t >= 1.0] or [samples[-1][1]]
print(f"soak: {sys.argv[3]} h of game time ({report['frames']} frames, {report['gameTime']:.0f} s) "
      f"in {samples[-1][0]:.0f} s real, {len(samples)} RSS samples")
print(f"RSS at 1 s: {late[0]/1024:.2f} MB; after it min {min(late)/1024:.2f} MB, max {max(late)/1024:.2f} MB, "
      f"end {late[-1]/1024:.2f} MB; spread {(max(late)-min(late))/1024:.2f} MB")
print(f"frameMs: {report['frameMs']}; log lines kept: {len(report['log'])}; deaths: {report.get('deaths')}")
PY

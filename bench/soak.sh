#!/usr/bin/env bash
# A long headless run (default 10 hours of game time) that plays: from the level select it goes
# into each level in turn (a record with every level open), runs right and jumps until three
# deaths bring the game-over panel, retries once, dies three times again and goes back to the
# level select for the next level, round and round. The game's resident memory is sampled
# every half second. Not part of CI.
#   bench/soak.sh [HOURS] [LEVELS]      (BUILD_DIR=build by default; LEVELS e.g. "1 2 5 9";
#                                        KEEP=1 keeps the work folder: script, log, samples, report)
# Prints the RSS at the start (after the first tenth of the run), the middle and the end, with
# the spread of the samples after the first tenth: it should stay within a few MB.
set -euo pipefail
cd "$(dirname "$0")/.."
HOURS=${1:-10}
LEVELS=${2:-1 2 3 4 5 6 7 8 9 10 11 12 13}
BUILD=${BUILD_DIR:-build}
GAME=$BUILD/thistledown
SAVE_TOOL=$BUILD/tools/save/thistledown-save
FRAMES=$(python3 -c "print(int(float('$HOURS') * 3600 * 60))")
WORK=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$WORK"' EXIT
mkdir -p "$WORK/data"
# A sanitizer build holds freed memory back in a quarantine of up to 256 MB, which would read
# as growth.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=0:thread_local_quarantine_size_kb=0}

# Every level open, so the level select's buttons all lead somewhere.
"$SAVE_TOOL" show assets/data/game.dat | python3 -c '
import json, sys
r = json.load(sys.stdin)
for level in r["levelData"][1:]:
    level["isUnlocked"] = True
json.dump(r, sys.stdout)' | "$SAVE_TOOL" write "$WORK/data/game.dat"

# The script: each level's round lasts three lives of its countdown (a death by running into a
# pit or an enemy comes much sooner), so every press lands on the panel it is meant for.
python3 - "$FRAMES" "$WORK/soak.input" $LEVELS <<'PY'
import json, sys
frames, out, levels = int(sys.argv[1]), sys.argv[2], [int(n) for n in sys.argv[3:]]
# Level buttons' centres on the level select, in canvas units (800 x 480, y up).
button = {n: (130 + 90 * (n - 1), 330) if n <= 7 else (175 + 90 * (n - 8), 200) for n in range(1, 14)}
lines, t, i = [], 60, 0
while t < frames:
    n = levels[i % len(levels)]
    i += 1
    with open("assets/scenes/Level%d.json" % n) as f:
        doc = json.load(f)
    game_ctrl = [c for o in doc["objects"] for c in o.get("components", []) if c.get("type") == "GameCtrl"]
    round_frames = int(3 * (game_ctrl[0]["fields"]["maxTime"] + 10) * 60)
    x, y = button[n]
    lines += ["%d Touch 1 %d %d" % (t, x, y), "%d Release 1" % (t + 2)]
    t += 60
    for retry in (True, False):
        lines.append("%d Horizontal 1" % t)
        for j in range(t + 30, t + round_frames, 120):
            lines += ["%d Jump 1" % j, "%d Jump 0" % (j + 20)]
        t += round_frames
        lines.append("%d Horizontal 0" % t)
        # Retry has the focus on the game-over panel; Cancel leaves it for the level select.
        lines += ["%d %s 1" % (t + 10, "Submit" if retry else "Cancel"), "%d %s 0" % (t + 12, "Submit" if retry else "Cancel")]
        t += 60
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
PY

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$GAME" --headless --scene World_1 --frames "$FRAMES" \
  --input "$WORK/soak.input" --data-dir "$WORK/data" --report "$WORK/report.json" >"$WORK/log" &
PID=$!
START=$(date +%s.%N)
: >"$WORK/rss"
while kill -0 "$PID" 2>/dev/null; do
  RSS=$(awk '/^VmRSS:/ {print $2}' "/proc/$PID/status" 2>/dev/null || true)
  [ -n "$RSS" ] && echo "$(python3 -c "print(round($(date +%s.%N) - $START, 1))") $RSS" >>"$WORK/rss"
  sleep 0.5
done
wait "$PID"
python3 - "$WORK/rss" "$WORK/report.json" "$HOURS" "$WORK/log" <<'PY'
import json, sys
samples = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
report = json.load(open(sys.argv[2]))
end = samples[-1][0]
late = [(t, kb) for t, kb in samples if t >= end / 10] or [samples[-1]]
def at(frac):
    return min(late, key=lambda s: abs(s[0] - end * frac))[1] / 1024
loads = sum(1 for l in open(sys.argv[4]) if l.startswith("Data Loaded"))
print(f"soak: {sys.argv[3]} h of game time ({report['frames']} frames, {report['gameTime']:.0f} s) "
      f"in {end:.0f} s real, {len(samples)} RSS samples")
print(f"deaths: {report.get('deaths')}; scene starts: {loads}; ends in {report['scene']}")
print(f"RSS start (1/10) {at(0.1):.2f} MB, middle {at(0.5):.2f} MB, end {at(1.0):.2f} MB; "
      f"after the first tenth min {min(k for _, k in late)/1024:.2f} MB, max {max(k for _, k in late)/1024:.2f} MB, "
      f"spread {(max(k for _, k in late)-min(k for _, k in late))/1024:.2f} MB")
print(f"frameMs: {report['frameMs']}; log lines kept: {len(report['log'])}")
PY

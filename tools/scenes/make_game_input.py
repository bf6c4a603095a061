#!/usr/bin/env python3
"""Writes tests/scenes/inputs/Game-all-levels.input: the whole game on a fresh data folder.

The main menu's Play and Level1's button by touch, then every level's own completion replay
(LevelN-complete.input, the boss level's Level13-boss.input) played where that level's first
frame falls, each level-complete panel's Next (Submit, the focus moves to Next once it opens),
and Cancel closing the interstitial between levels; after the last level the ending, left by
Submit for the level select. Where a level starts, when its exit is
reached and when Next opens are read from headless runs of the game, so the file has to be
written again after a level or its replay changes:
    python3 tools/scenes/make_game_input.py [--game build/thistledown]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

INPUTS = "tests/scenes/inputs"
OUT = os.path.join(INPUTS, "Game-all-levels.input")
LAST_LEVEL = 13
MENU = ["30 Touch 1 400 250", "32 Release 1",   # Play on the main menu
        "60 Touch 1 130 330", "62 Release 1"]   # Level1 on the level select
BUTTONS = {"Jump", "Fire1", "Submit", "Cancel", "Pause"}


def replay_of(n):
    name = "Level13-boss.input" if n == LAST_LEVEL else "Level%d-complete.input" % n
    return os.path.join(INPUTS, name)


def read_replay(path):
    """The replay's changes as (frame, rest of line), comments dropped."""
    out = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                frame, rest = line.split(None, 1)
                out.append((int(frame), rest))
    return out


class Game:
    def __init__(self, exe):
        self.exe = exe
        self.runs = 0

    def run(self, lines, frames):
        """Plays `lines` from the start on an empty data folder for `frames` frames; the report."""
        self.runs += 1
        with tempfile.TemporaryDirectory() as d:
            script = os.path.join(d, "in.input")
            with open(script, "w") as f:
                f.write("\n".join(lines) + "\n")
            report = os.path.join(d, "r.json")
            env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software")
            p = subprocess.run([self.exe, "--headless", "--frames", str(frames), "--data-dir", os.path.join(d, "data"),
                                "--input", script, "--report", report], env=env, capture_output=True, text=True)
            if p.returncode != 0:
                sys.exit("the game failed (exit %d) after %d frames:\n%s" % (p.returncode, frames, p.stderr[-2000:]))
            with open(report) as f:
                return json.load(f)


def next_open(report):
    return any(b["path"].endswith("/btn_Next") and b["interactable"] for b in report["ui"]["buttons"])


def main():
    ap = argparse.ArgumentParser(description="Writes " + OUT + " from the per-level replays.")
    ap.add_argument("--game", default="build/thistledown", help="the game's executable (default: %(default)s)")
    ap.add_argument("--out", default=OUT, help="where to write (default: %(default)s)")
    args = ap.parse_args()
    game = Game(args.game)
    levels = []
    for n in range(1, LAST_LEVEL + 1):
        if not (os.path.exists("assets/scenes/Level%d.json" % n) and os.path.exists(replay_of(n))):
            break
        levels.append(n)
    if not levels:
        sys.exit("no Level1 with its replay: run this from the project root")

    lines = list(MENU)
    end = 62
    wait = None  # frames from reaching an exit to Next opening, learned on the first level
    for n in levels:
        scene = "Level%d" % n
        r = game.run(lines, end + 2)
        if r["scene"] != scene or r["sceneFirstFrame"] < 0:
            sys.exit("%s did not start: the run is in %s" % (scene, r["scene"]))
        start = r["sceneFirstFrame"]
        replay = read_replay(replay_of(n))
        lines.append("# %s from frame %d: %s" % (scene, start, os.path.basename(replay_of(n))))
        held = {}
        for frame, rest in replay:
            lines.append("%d %s" % (start + frame, rest))
            words = rest.split()
            if len(words) == 2:
                held[words[0]] = words[1]
        last = start + (replay[-1][0] if replay else 0)
        r = game.run(lines, last + 60 * 60)
        done = r["levelCompletedFrame"]
        if not r["levelCompleted"] or done < start or r["scene"] != scene:
            sys.exit("%s: the replay did not reach the exit when played from frame %d (the run ends in %s, player %s, "
                     "HUD %s, %s deaths)" % (scene, start, r["scene"], (r.get("player") or {}).get("position"), r.get("hud"),
                                             r.get("deaths")))
        if r["deaths"]:
            sys.exit("%s: %d deaths on the way" % (scene, r["deaths"]))
        tail = max(done, last) + 1
        # Let go of what the replay still holds, so nothing carries into the next level.
        for action, value in sorted(held.items()):
            if float(value) != 0:
                lines.append("%d %s 0" % (tail, action))
        if wait is None or not next_open(game.run(lines, done + wait)):
            lo, hi = 1, 1200
            if not next_open(game.run(lines, done + hi)):
                sys.exit("%s: Next never opened (the score is under the next level's threshold?)" % scene)
            while lo < hi:
                mid = (lo + hi) // 2
                if next_open(game.run(lines, done + mid)):
                    hi = mid
                else:
                    lo = mid + 1
            wait = lo + 10
        press = max(done + wait, tail + 1)
        lines += ["%d Submit 1" % press, "%d Submit 0" % (press + 2),
                  "%d Cancel 1" % (press + 10), "%d Cancel 0" % (press + 11)]
        end = press + 11
        print("%s: starts at frame %d, exit at %d, Next at %d" % (scene, start, done, press))

    if levels[-1] == LAST_LEVEL:
        r = game.run(lines, end + 60)
        if r["scene"] != "Ending":
            sys.exit("the last level's Next did not go on to the ending: the run is in %s" % r["scene"])
        lines += ["# The ending, left for the level select", "%d Submit 1" % (end + 60), "%d Submit 0" % (end + 62)]
        end += 62
    total = end + 120
    r = game.run(lines, total)
    table = (r.get("record") or {}).get("levelData") or []
    unrated = [i + 1 for i in range(len(levels)) if i >= len(table) or table[i]["starsAwarded"] < 1]
    if unrated:
        sys.exit("levels without stars at the end: %s" % unrated)
    header = ["# The whole game on a fresh data folder, by touch and keys: Play, Level1's button, then",
              "# each level's own completion replay where its first frame falls, Next (Submit, the focus",
              "# moves to Next once it opens) and Cancel closing the interstitial between levels; the",
              "# ending after the last level, left by Submit.",
              "# Written by tools/scenes/make_game_input.py from the per-level replays; write it again",
              "# (python3 tools/scenes/make_game_input.py) after a level or its replay changes.",
              "# Levels %d to %d; play it for %d frames." % (levels[0], levels[-1], total)]
    with open(args.out, "w") as f:
        f.write("\n".join(header + lines) + "\n")
    print("%s: %d levels, %d frames, ends in %s (%d runs)" % (args.out, len(levels), total, r["scene"], game.runs))


if __name__ == "__main__":
    main()

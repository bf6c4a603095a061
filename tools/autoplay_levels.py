#!/usr/bin/env python3
"""Plays every LevelN scene (or the scenes named) with the simple-rules player and prints a
markdown table by level: finished, time to the exit, deaths, coins, score, jumps, countdown.

Each run is headless on a fresh temporary data folder, on the build's own copy of the assets, so
nothing in the source tree changes. Run from the project root after building:
    python3 tools/autoplay_levels.py [--program build/thistledown] [SCENE ...]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def numbered_levels(scenes_dir):
    found = []
    for f in os.listdir(scenes_dir):
        m = re.fullmatch(r"Level(\d+)\.json", f)
        if m:
            found.append((int(m.group(1)), f[:-5]))
    return [name for _, name in sorted(found)]


def countdown(scenes_dir, scene):
    """The level's GameCtrl.maxTime in seconds (None when the scene has none)."""
    with open(os.path.join(scenes_dir, scene + ".json")) as f:
        doc = json.load(f)
    for o in doc.get("objects", []):
        for c in o.get("components", []):
            if c.get("type") == "GameCtrl":
                return c.get("fields", {}).get("maxTime")
    return None


def number(text):
    """The count in a HUD text (" x 23", "Score: 230"); the text itself when it holds none."""
    m = re.search(r"\d+", text or "")
    return m.group(0) if m else text


def play(program, scene, max_time, extra):
    """One run; returns the report's autoplay section with deaths, coins and score, or an error."""
    frames = int(((max_time or 300) + 15) * 60)
    with tempfile.TemporaryDirectory() as data:
        report = os.path.join(data, "report.json")
        cmd = [program, "--headless", "--autoplay", "--scene", scene, "--frames", str(frames), "--data-dir", data,
               "--report", report] + extra
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
        r = subprocess.run(cmd, capture_output=True, text=True, env=env)
        if r.returncode != 0 or not os.path.exists(report):
            return {"error": "exit %d: %s" % (r.returncode, (r.stderr or r.stdout).strip()[:200])}
        with open(report) as f:
            rep = json.load(f)
    auto = rep.get("autoplay") or {}
    hud = rep.get("hud") or {}
    return {"finished": auto.get("finished"), "gameOver": auto.get("gameOver"), "seconds": auto.get("seconds"),
            "deaths": rep.get("deaths"), "coins": number(hud.get("coins")), "score": number(hud.get("score")),
            "jumps": auto.get("jumps"), "doubleJumps": auto.get("doubleJumps")}


def main():
    p = argparse.ArgumentParser(description="Plays levels by simple rules and prints a table by level.")
    p.add_argument("--program", default=os.path.join(ROOT, "build", "thistledown"), help="the game (default: build/thistledown)")
    p.add_argument("--assets", help="assets folder to play (default: the program's own copy)")
    p.add_argument("scenes", nargs="*", help="scenes to play (default: every LevelN scene present)")
    a = p.parse_args()
    if not os.path.isfile(a.program):
        sys.exit("autoplay_levels: %s not found (build first, or give --program)" % a.program)
    scenes_dir = os.path.join(a.assets or os.path.join(ROOT, "assets"), "scenes")
    scenes = a.scenes or numbered_levels(scenes_dir)
    extra = ["--assets", a.assets] if a.assets else []
    print("| level | finished | time (s) | deaths | coins | score | jumps (double) | countdown (s) |")
    print("|---|---|---|---|---|---|---|---|")
    failed = False
    for scene in scenes:
        if not os.path.isfile(os.path.join(scenes_dir, scene + ".json")):
            print("| %s | no scene file | | | | | | |" % scene)
            failed = True
            continue
        max_time = countdown(scenes_dir, scene)
        r = play(a.program, scene, max_time, extra)
        if "error" in r:
            print("| %s | run failed: %s | | | | | | |" % (scene, r["error"].replace("|", "/")))
            failed = True
            continue
        done = "yes" if r["finished"] else ("game over" if r["gameOver"] else "no")
        secs = "%.1f" % r["seconds"] if r["finished"] and r["seconds"] is not None else "-"
        print("| %s | %s | %s | %s | %s | %s | %s (%s) | %s |" % (
            scene, done, secs, r["deaths"], r["coins"], r["score"], r["jumps"], r["doubleJumps"],
            "-" if max_time is None else ("%g" % max_time)))
        sys.stdout.flush()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

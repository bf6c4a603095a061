#!/usr/bin/env python3
"""The pit shade of a generated level scene is drawn only over the columns where it shows: those
with a hole in the Ground layer or a tile that lets it through (water) from its top edge down,
in every look's tileset; a level without any keeps its shade switched off."""
import json
import os
import shutil
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.join(SOURCE, "tools"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "maps"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "scenes"))
import looks  # noqa: E402
import make_scenes  # noqa: E402
import mapkit  # noqa: E402

ASSETS = os.path.join(SOURCE, "assets")
W, M = 16, make_scenes.PIT_SHADE_MARGIN


def level(look, heights, pond=()):
    """A 16 x 8 map: ground under each column's surface row (None: a pit), water down the pond's
    columns from row 4."""
    m = mapkit.Map(W, 8, look=look)
    m.lay_ground({c: heights.get(c, 4) for c in range(W)})
    for c in pond:
        for r in range(4, 8):
            m.put(m.ground, c, r, "water_top" if r == 4 else "water")
    return m.doc()


# What is laid, and the columns [first, end) the shade must cover.
CASES = [
    ("a pit two columns wide", {5: None, 6: None}, (), [(5, 7)]),
    ("two pits, one at the map's edge", {0: None, 9: None, 10: None, 11: None}, (), [(0, 1), (9, 12)]),
    ("a pond of water tiles", {}, (7, 8), [(7, 9)]),
    ("a higher step is ground all the way down", {3: 2, 4: 2, 12: None}, (), [(12, 13)]),
    ("no pit", {}, (), []),
]

failures = []
with tempfile.TemporaryDirectory() as tmp:
    os.makedirs(os.path.join(tmp, "assets", "maps"))
    os.makedirs(os.path.join(tmp, "assets", "sprites"))
    for look in looks.LOOKS:
        tileset = looks.get(look)["tileset"]
        shutil.copy(os.path.join(ASSETS, "maps", tileset), os.path.join(tmp, "assets", "maps"))
        with open(os.path.join(ASSETS, "maps", tileset)) as f:
            picture = os.path.basename(json.load(f)["image"])
        shutil.copy(os.path.join(ASSETS, "sprites", picture), os.path.join(tmp, "assets", "sprites"))
    cwd = os.getcwd()
    os.chdir(tmp)
    try:
        for look in looks.LOOKS:
            for what, heights, pond, columns in CASES:
                with open(os.path.join("assets", "maps", "Pits.tmj"), "w") as f:
                    json.dump(level(look, heights, pond), f)
                shade = make_scenes.pit_shade("maps/Pits.tmj", look)
                renderer = shade["components"][0]
                spans = renderer["fields"]["spans"]
                # Spans are across from the shade's position, the middle of the map.
                want = [[max(0, a - M) - W / 2, min(W, b + M) - W / 2] for a, b in columns]
                if spans != want:
                    failures.append("%s, %s: spans %s, want %s (columns %s)" % (look, what, spans, want, columns))
                if renderer.get("enabled", True) != bool(columns):
                    failures.append("%s, %s: the shade is %s" % (
                        look, what, "switched off" if columns else "switched on over no pit"))
    finally:
        os.chdir(cwd)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)

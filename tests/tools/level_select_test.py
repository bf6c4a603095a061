#!/usr/bin/env python3
"""The level select has a button for each numbered level the project lists: Level14 added to
project.json gets its own, in the rows' pattern, without a change to the generator."""
import json
import os
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.join(SOURCE, "tools"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "scenes"))
import make_scenes  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def counted(scenes):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "project.json")
        with open(path, "w") as f:
            json.dump({"scenes": scenes}, f)
        return make_scenes.numbered_levels(path)


shipped = make_scenes.numbered_levels(os.path.join(SOURCE, "assets", "project.json"))
check(shipped == 13, "the shipped project lists %d numbered levels, not 13" % shipped)
check(counted(["Boot", "Level1", "Level2", "TestLevel"]) == 2, "two levels counted")
check(counted(["Level1", "Level3"]) == 1, "a gap ends the numbered levels")

# Today's screen: 1 to 7 above, 8 to 13 below, as World_1.json holds them.
with open(os.path.join(SOURCE, "assets", "scenes", "World_1.json")) as f:
    world = json.load(f)
levels = next(o for o in world["objects"][1]["children"] if o["name"] == "Levels")
placed = {}
for b in levels["children"]:
    rect = next((c["fields"] for c in b.get("components", []) if c["type"] == "RectTransform"), None)
    if b["name"].isdigit() and rect:
        placed[int(b["name"])] = tuple(rect["anchoredPosition"])
want = {n: (x, y) for n, x, y in make_scenes.level_rows(13)}
check(placed == {n: tuple(p) for n, p in want.items()}, "World_1.json's buttons are not level_rows(13): %s" % placed)

# Fourteen to twenty-one levels: every button its own place, none over another (buttons are 64
# wide, 80 tall with their stars) and all inside the 800 x 480 canvas under the title.
for count in (14, 21):
    places = make_scenes.level_rows(count)
    check(sorted(n for n, _, _ in places) == list(range(1, count + 1)), "%d levels: one button each" % count)
    for i, (a, ax, ay) in enumerate(places):
        check(abs(ax) + 32 <= 400 and ay + 40 <= 140 and ay - 60 >= -240, "%d levels: button %d off the screen" % (count, a))
        for b, bx, by in places[i + 1:]:
            check(abs(ax - bx) >= 64 or abs(ay - by) >= 80, "%d levels: buttons %d and %d overlap" % (count, a, b))

for f in failures:
    print("FAIL:", f)
print("%d passed, %d failed" % (0 if failures else 1, len(failures)))
sys.exit(1 if failures else 0)

#!/usr/bin/env python3
"""A level's look is chosen by one argument: mapkit.Map(look=...) writes that look's tileset into
the map, make_scenes.map_level(look=...) gives the scene the same look's background, music,
clear colour and pit shade, and every name it writes exists in the assets."""
import argparse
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
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def frames():
    names = set()
    for f in os.listdir(os.path.join(ASSETS, "sprites")):
        if f.endswith(".json"):
            with open(os.path.join(ASSETS, "sprites", f)) as fh:
                names |= set(json.load(fh)["frames"])
    return names


def small_map(look):
    m = mapkit.Map(12, 6, {"top": 1, "fill": 5, "fill_1": 7, "top_left": 0, "top_right": 2, "single": 3,
                           "left": 4, "right": 6, "top_1": 11}, look=look)
    m.lay_ground({c: (None if c in (5, 6) else 4) for c in range(12)})
    m.obj("Player", "Player", 1, 3)
    return m.doc()


def scene_for(tmp, look, map_look=None):
    """Writes a map painted in `map_look` (default: the same look) and its scene; returns the scene."""
    os.makedirs(os.path.join(tmp, "assets", "maps"), exist_ok=True)
    os.makedirs(os.path.join(tmp, "assets", "sprites"), exist_ok=True)
    # The map's tileset and its picture: the pit shade reads the tiles' alpha.
    tileset = looks.get(map_look or look)["tileset"] if (map_look or look) in looks.LOOKS else None
    if tileset:
        shutil.copy(os.path.join(ASSETS, "maps", tileset), os.path.join(tmp, "assets", "maps"))
        with open(os.path.join(ASSETS, "maps", tileset)) as f:
            picture = os.path.basename(json.load(f)["image"])
        shutil.copy(os.path.join(ASSETS, "sprites", picture), os.path.join(tmp, "assets", "sprites"))
    with open(os.path.join(tmp, "assets", "maps", "Try.tmj"), "w") as f:
        json.dump(small_map(map_look or look), f)
    make_scenes.ARGS = argparse.Namespace(out=tmp, force=True)
    cwd = os.getcwd()
    os.chdir(tmp)
    try:
        make_scenes.map_level("Try", "maps/Try.tmj", 100, (3, 5), look=look)
    finally:
        os.chdir(cwd)
    with open(os.path.join(tmp, "assets", "scenes", "Try.json")) as f:
        return json.load(f)


def overrides(scene, component, obj=None):
    cam = next(o for o in scene["objects"] if o.get("template") == "LevelCamera")
    return [o["fields"] for o in cam["overrides"] if o["component"] == component and o.get("object") == obj]


with open(os.path.join(ASSETS, "templates", "LevelCamera.json")) as f:
    camera = json.load(f)
template_clear = camera["components"][0]["fields"]["backgroundColor"]
template_bg = next(c for c in camera["children"] if c["name"] == "Background")["components"][0]["fields"]["sprite"]
known = frames()
seen = {}
with tempfile.TemporaryDirectory() as tmp:
    for look in looks.LOOKS:
        want = looks.get(look)
        doc = small_map(look)
        source = doc["tilesets"][0]["source"]
        check(source == want["tileset"], "%s: the map names tileset %s" % (look, source))
        check(os.path.isfile(os.path.join(ASSETS, "maps", source)), "%s: %s is not in assets/maps" % (look, source))

        scene = scene_for(tmp, look)
        music = next(o for o in scene["objects"] if o.get("name") == "BGMusic")["components"][0]["fields"]["clip"]
        shade = next(o for o in scene["objects"] if o.get("name") == "PitShade")["components"][0]["fields"]["sprite"]
        clear = [f["backgroundColor"] for f in overrides(scene, "Camera")] or [template_clear]
        bg = [f["sprite"] for f in overrides(scene, "SpriteRenderer", "Background")] or [template_bg]
        check(os.path.isfile(os.path.join(ASSETS, "music", music + ".wav")), "%s: no music/%s.wav" % (look, music))
        for sprite in (shade, bg[-1]):
            check(sprite in known, "%s: the scene shows sprite %r, which no sheet has" % (look, sprite))
        check(clear[-1] == want["clear"], "%s: the camera clears to %s" % (look, clear[-1]))
        seen[look] = (source, music, shade, bg[-1], clear[-1])

    # The meadow is the template's own look (Level1 keeps its scene); the others change every part.
    check(seen["meadow"][3] == template_bg and seen["meadow"][4] == template_clear, "meadow differs from the template")
    for look in looks.LOOKS:
        if look != "meadow":
            for part, a, b in zip(("tileset", "music", "pit shade", "background", "clear colour"), seen[look], seen["meadow"]):
                check(a != b, "%s: its %s is the meadow's (%s)" % (look, part, a))

    # Faults: an unknown look, and a scene whose look is not the one its map is painted in.
    for args, why in ((("jungle", None), "an unknown look"), (("meadow", "dusk"), "a dusk map in a meadow scene")):
        try:
            scene_for(tmp, *args)
            failures.append("%s was accepted" % why)
        except ValueError as e:
            check(args[0] in str(e), "%s: the message %r does not name the look" % (why, str(e)))
    try:
        mapkit.Map(4, 4, {}, look="Forest")
        failures.append("mapkit took the look 'Forest' (looks are lower case)")
    except ValueError:
        pass

# The shipped levels: two in a row never wear the same backdrop (the look at another time of day
# tints the far layer and the clear colour), and every tint is one of the times'.
def backdrop(n):
    with open(os.path.join(ASSETS, "scenes", "Level%d.json" % n)) as f:
        scene = json.load(f)
    bg = {"sprite": template_bg, "color": None}
    for fields in overrides(scene, "SpriteRenderer", "Background"):
        bg.update(fields)
    clear = ([f["backgroundColor"] for f in overrides(scene, "Camera")] or [template_clear])[-1]
    check(bg["color"] in (None, *looks.TIMES.values()), "Level%d: its backdrop tint %s is no time of day's" % (n, bg["color"]))
    return (bg["sprite"], bg["color"], clear)


levels = sorted(int(f[5:-5]) for f in os.listdir(os.path.join(ASSETS, "scenes")) if f.startswith("Level") and f[5:-5].isdigit())
for a, b in zip(levels, levels[1:]):
    check(backdrop(a) != backdrop(b), "Level%d and Level%d have the same backdrop %s" % (a, b, backdrop(a)))
try:
    make_scenes.look_overrides("meadow", "midnight")
    failures.append("the time of day 'midnight' was accepted")
except ValueError as e:
    check("midnight" in str(e), "an unknown time: the message %r does not name it" % str(e))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)

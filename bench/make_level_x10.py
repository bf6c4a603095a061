#!/usr/bin/env python3
"""Writes an assets folder for the benchmarks in which Level1 is repeated side by side.

    make_level_x10.py ASSETS OUT [COPIES]

OUT mirrors ASSETS through symbolic links, plus a map `maps/Level1x10.tmj` (the tile layers
and objects of Level1 laid COPIES times, default 10, one after the other), its scene
`scenes/Level1x10.json` (Level1's scene pointing at that map) and a `project.json` whose scene
list has `Level1x10` too. The player, the camera bounds and the level's edges stay those of the
first copy, so the course is Level1's own; the other copies are content the player never
reaches. Nothing in ASSETS is changed: these are benchmark inputs, not scenes of the game.
"""
import copy
import json
import os
import sys

NAME = "Level1x10"
# Objects that belong to the level once: the player, the camera's bounds and the edges of the map.
ONCE = {"Player", "BoundLeft", "BoundRight", "KillBottom", "KillTop", "KillLeft", "KillRight"}


def widen_map(m, copies):
    width = m["width"]
    out = copy.deepcopy(m)
    out["width"] = width * copies
    out["properties"] = [p for p in out.get("properties", []) if p["name"] != "generated"]
    next_id = 1
    for layer in out["layers"]:
        if layer["type"] == "tilelayer":
            if layer.get("encoding", "csv") != "csv" or "chunks" in layer:
                raise SystemExit("Level1's tile layers must be plain arrays")
            rows = [layer["data"][r * width:(r + 1) * width] for r in range(layer["height"])]
            layer["data"] = [gid for row in rows for gid in row * copies]
            layer["width"] = width * copies
        elif layer["type"] == "objectgroup":
            objects = []
            for i in range(copies):
                shift = i * width * m["tilewidth"]
                for o in layer["objects"]:
                    if i > 0 and o["name"] in ONCE:
                        continue
                    c = copy.deepcopy(o)
                    c["id"] = next_id
                    next_id += 1
                    c["x"] = o["x"] + shift
                    if i > 0 and c["name"]:
                        c["name"] = f"{o['name']}_{i}"
                    objects.append(c)
            layer["objects"] = objects
    out["nextobjectid"] = next_id
    return out


def mirror(src, dst, skip):
    os.makedirs(dst, exist_ok=True)
    for entry in sorted(os.listdir(src)):
        if entry in skip:
            continue
        target = os.path.join(dst, entry)
        if os.path.lexists(target):
            os.remove(target)
        os.symlink(os.path.abspath(os.path.join(src, entry)), target)


def read_level1(assets):
    with open(os.path.join(assets, "maps", "Level1.tmj")) as f:
        return json.load(f)


def write_variants(assets, out, names, make_map):
    """OUT mirrors ASSETS, plus for each name a map `maps/NAME.tmj` (make_map(name)) and
    Level1's scene pointing at it, `scenes/NAME.json`, each listed in OUT's `project.json`."""
    with open(os.path.join(assets, "scenes", "Level1.json")) as f:
        scene = json.load(f)
    with open(os.path.join(assets, "project.json")) as f:
        project = json.load(f)
    mirror(assets, out, {"maps", "scenes", "project.json"})
    mirror(os.path.join(assets, "maps"), os.path.join(out, "maps"), {n + ".tmj" for n in names})
    mirror(os.path.join(assets, "scenes"), os.path.join(out, "scenes"), {n + ".json" for n in names})
    scene.pop("generated", None)
    for name in names:  # one map at a time: the benchmark's maps can be large
        with open(os.path.join(out, "maps", name + ".tmj"), "w") as f:
            json.dump(make_map(name), f)
        scene["map"] = "maps/" + name + ".tmj"
        with open(os.path.join(out, "scenes", name + ".json"), "w") as f:
            json.dump(scene, f, indent=1)
        if name not in project["scenes"]:
            project["scenes"].append(name)
    target = os.path.join(out, "project.json")
    if os.path.lexists(target):
        os.remove(target)
    with open(target, "w") as f:
        json.dump(project, f, indent=1)


def main(argv):
    if len(argv) not in (3, 4):
        raise SystemExit(__doc__)
    assets, out = argv[1], argv[2]
    copies = int(argv[3]) if len(argv) == 4 else 10
    level_map = read_level1(assets)
    write_variants(assets, out, [NAME], lambda _: widen_map(level_map, copies))

if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""Writes an assets folder for the loading benchmark: Level1 with many extra coins.

    make_coin_maps.py ASSETS OUT COUNT...

OUT mirrors ASSETS through symbolic links (as make_level_x10.py does), plus for each COUNT a map
`maps/LevelCoinsCOUNT.tmj` and its scene `scenes/LevelCoinsCOUNT.json`, listed in OUT's
`project.json`. The map is Level1 raised into a taller, wider map whose sky holds COUNT coins
on a 32-pixel grid, each with a name of its own ("Coin_0", "Coin_1", ...) as a designer's
would have: loading it measures what a level costs per object. Nothing in ASSETS is changed.
"""
import copy
import sys

from make_level_x10 import read_level1, write_variants

ROWS = 50        # rows of coins in the sky
SKY_ROWS = 54    # rows added above Level1's own


def coin_map(m, count):
    width = max(m["width"], -(-count // ROWS) + 4)
    out = copy.deepcopy(m)
    out["properties"] = [p for p in out.get("properties", []) if p["name"] != "generated"]
    out["width"], out["height"] = width, m["height"] + SKY_ROWS
    lift = SKY_ROWS * m["tileheight"]
    for layer in out["layers"]:
        if layer["type"] == "tilelayer":
            if layer.get("encoding", "csv") != "csv" or "chunks" in layer:
                raise SystemExit("Level1's tile layers must be plain arrays")
            old = layer["width"]
            rows = [[0] * width for _ in range(SKY_ROWS)]
            rows += [layer["data"][r * old:(r + 1) * old] + [0] * (width - old) for r in range(layer["height"])]
            layer["data"] = [gid for row in rows for gid in row]
            layer["width"], layer["height"] = width, out["height"]
        elif layer["type"] == "objectgroup":
            for o in layer["objects"]:
                o["y"] += lift
    objects = next(l for l in out["layers"] if l["type"] == "objectgroup")["objects"]
    next_id = max(o["id"] for o in objects) + 1
    for i in range(count):
        objects.append({"id": next_id + i, "name": f"Coin_{i}", "type": "Coin", "rotation": 0, "visible": True,
                        "x": 64 + (i // ROWS) * m["tilewidth"], "y": 64 + (i % ROWS) * m["tileheight"],
                        "width": 0, "height": 0, "point": True})
    out["nextobjectid"] = next_id + count
    return out


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    assets, out, counts = argv[1], argv[2], [int(c) for c in argv[3:]]
    level_map = read_level1(assets)
    write_variants(assets, out, [f"LevelCoins{c}" for c in counts],
                   lambda name: coin_map(level_map, int(name[len("LevelCoins"):])))

if __name__ == "__main__":
    main(sys.argv)

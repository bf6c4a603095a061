#!/usr/bin/env python3
"""Writes assets/maps/Level1.tmj, the first meadow level, as a Tiled map.

The map is meant to be opened and edited in Tiled; this script is how its first version was
laid out. Run from the project root: python3 tools/maps/make_level1.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level1.tmj.")

W, H = 160, 20          # tiles
SURFACE = 14            # row of the ground's top tile
T = mapkit.TILES

MAP = mapkit.Map(W, H, T)
ground, deco = MAP.ground, MAP.deco
put, obj, column = MAP.put, MAP.obj, MAP.column


# Height of the ground surface per column (None: a pit).
heights = {}
for c in range(W):
    heights[c] = SURFACE
for c in range(22, 25): heights[c] = None            # pit, one jump
for c in range(31, 41): heights[c] = SURFACE - 2     # a raised meadow
for c in range(62, 68): heights[c] = None            # wide pit: needs the double jump
for c in range(92, 96): heights[c] = SURFACE - (c - 91)  # stairs up
for c in range(96, 101): heights[c] = SURFACE - 4
for c in range(101, 104): heights[c] = None          # a drop over a pit from the high meadow
for c in range(122, 126): heights[c] = None          # last pit

MAP.lay_ground(heights)

# Water pool: a dip two tiles deep between 44 and 49.
for c in range(44, 50):
    for r in range(SURFACE, SURFACE + 2):
        put(ground, c, r, "water_top" if r == SURFACE else "water")
    column(c, SURFACE + 2)
put(ground, 43, SURFACE, "top_right")
put(ground, 50, SURFACE, "top_left")

# Border walls so nothing walks off the map's ends.
for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

for c, t in ((5, "thistle"), (9, "grass"), (14, "flowers"), (18, "bush"), (27, "grass"), (35, "thistle"),
             (38, "mushroom"), (53, "rock"), (57, "flowers"), (72, "thistle"), (77, "grass"), (84, "bush"),
             (98, "flowers"), (112, "rock"), (116, "grass"), (131, "thistle"), (137, "flowers"), (143, "bush")):
    if heights.get(c) is not None:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]  # world y of the top of the ground at column c


MAP.player_start(3, surface(3) + 0.7)
for i, c in enumerate(range(7, 13)):
    obj("Coin%d" % i, "Coin", c + 0.5, surface(c) + 0.9)
for i, c in enumerate((22.5, 23.5)):  # coins over the first pit reward the jump
    obj("PitCoin%d" % i, "Coin", c, surface(21) + 2.6)
obj("Crate1", "Crate", 28.5, surface(28) + 3.5)
for i in range(3):
    obj("CrateCoin%d" % i, "Coin", 27.5 + i, surface(28) + 5.5)
obj("PowerupBullet", "PowerupBullet", 36.5, surface(36) + 1.0)
obj("Spikes1", "Spikes", 55.5, surface(55) + 0.5)
obj("Spikes2", "Spikes", 56.5, surface(56) + 0.5)
for i, c in enumerate(range(70, 88, 2)):
    obj("FlyCoin%d" % i, "CoinFly", c + 0.5, surface(c) + 0.9)
obj("Stinger1", "Stinger", 81.5, surface(81) + 2.6)
obj("Thorns1", "Thorns", 113.5, surface(113) + 0.3)
for i, c in enumerate(range(128, 136)):
    obj("EndCoin%d" % i, "CoinFly" if i % 2 else "Coin", c + 0.5, surface(c) + 0.9)
obj("Crate2", "Crate", 139.5, surface(139) + 3.5)
obj("Exit", "Exit", 152.5, surface(152) + 1.0)
obj("BoundLeft", "", 1, surface(1))
obj("BoundRight", "", W - 1, surface(W - 2))
# Clean-up volumes: under every pit, and all round the map so nothing falls or flies forever.
for name, c0, c1 in (("PitKill1", 22, 25), ("PitKill2", 62, 68), ("PitKill3", 101, 104), ("PitKill4", 122, 126)):
    obj(name, "KillZone", (c0 + c1) / 2.0, 1.0, {"BoxCollider2D.size": ("string", "[%d, 2]" % (c1 - c0))}, c1 - c0, 2)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level1.tmj"), MAP.doc(), "tools/maps/make_level1.py", ARGS.force)

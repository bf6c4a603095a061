#!/usr/bin/env python3
# Look: dusk.
"""Writes assets/maps/Level10.tmj, the climb, as a Tiled map.

A tall map the camera follows up: one-way shelves rise in a zigzag from the meadow at the bottom
to the exit at the top. The first flight is low, so a missed jump only drops the player onto the
shelf below (the first meeting); higher up come wider gaps, a double jump to a secret shelf,
a bee over a landing, thorns, and the run along the cliff at the top to the exit.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level10.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level10.tmj.")

W, H = 48, 64
SURFACE = 60            # row of the meadow's top tile; its top is at world y = H - SURFACE = 4
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="dusk")
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

heights = {c: SURFACE for c in range(W)}
MAP.lay_ground(heights)

# The top: a cliff ledge along the right side, from the last shelf to the exit.
TOP_ROW = 12
for c in range(32, W):
    put(ground, c, TOP_ROW, "top_left" if c == 32 else "top")
    for r in range(TOP_ROW + 1, TOP_ROW + 3):
        put(ground, c, r, "fill")

for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

# The shelves, bottom to top: (first column, end column, row).
SHELVES = [
    # First flight: low steps to the right, each over the one below.
    (7, 12, 58), (11, 16, 56), (15, 20, 54), (19, 25, 52),
    # Back to the left.
    (14, 20, 50), (9, 15, 48), (4, 10, 46),
    # To the right with a gap at the same height: a running jump.
    (9, 14, 44), (18, 23, 44), (22, 28, 42),
    # The bee's landing, then up to the left.
    (27, 34, 40), (21, 27, 38), (15, 21, 36), (9, 15, 34),
    # The upper flight.
    (4, 9, 32), (8, 13, 30), (12, 17, 28), (17, 22, 26),
    # A wide gap for a running jump, out to the right and back up to the cliff.
    (26, 31, 26), (30, 35, 24), (34, 42, 22), (29, 34, 20), (24, 30, 18), (26, 31, 16), (27, 32, 14),
]
for c0, c1, row in SHELVES:
    for c in range(c0, c1):
        put(ground, c, row, "plat_l" if c == c0 else "plat_r" if c == c1 - 1 else "plat_m")
# A secret shelf far left of the gap, for a big coin.
for c in range(2, 5):
    put(ground, c, 40, "plat_m")

for c, t in ((3, "thistle"), (6, "grass"), (14, "flowers"), (22, "bush"), (28, "grass"), (34, "rock")):
    put(deco, c, SURFACE - 1, t)
for c, t in ((34, "grass"), (37, "flowers"), (41, "thistle"), (44, "mushroom")):
    put(deco, c, TOP_ROW - 1, t)


def top(row):
    return H - row  # world y of the top of a tile in `row`


def coins(prefix, spots, kind="Coin"):
    for i, (x, y) in enumerate(spots):
        obj("%s%d" % (prefix, i), kind, x, y)


MAP.player_start(3, FLOOR + 0.7)
coins("Coin", [(c + 0.5, FLOOR + 0.9) for c in (4, 5, 6)])
# A coin over the middle of each shelf draws the way up.
for i, (c0, c1, row) in enumerate(SHELVES):
    obj("ShelfCoin%d" % i, "CoinFly" if i % 3 == 2 else "Coin", (c0 + c1) / 2.0, top(row) + 0.9)
coins("GapCoin", [(15.5, top(44) + 1.8), (16.5, top(44) + 2.2), (17.5, top(44) + 1.8)])
obj("BigCoin1", "BigCoin", 3.5, top(40) + 0.6)
coins("WideGapCoin", [(23.5, top(26) + 2.4), (24.5, top(26) + 2.8)])
obj("BigCoin2", "BigCoin", 41, top(22) + 0.6)     # at the far end of the long shelf
coins("TopCoin", [(c + 0.5, top(TOP_ROW) + 0.9) for c in range(34, 42, 2)])
# The bee hangs over its landing; leaving the landing to the left sends it diving behind.
b = obj("BomberBee1", "BomberBee", 34, top(40) + 5.5)
obj("BeeZone1", "BeeZone", 30.5, top(40) + 2.5,
    {"BeeActivator.bee": ("object", b), "BoxCollider2D.size": ("string", "[7, 5]")}, 7, 5)
obj("Thorns1", "Thorns", 19.5, top(36) + 0.3)   # beetles walk through thorns, on down to the drain
obj("Exit", "Exit", 43.5, top(TOP_ROW) + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, FLOOR)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level10.tmj"), MAP.doc(), "tools/maps/make_level10.py", ARGS.force)

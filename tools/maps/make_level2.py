#!/usr/bin/env python3
# Look: meadow.
"""Writes assets/maps/Level2.tmj, the second meadow level, as a Tiled map.

Beetles patrol between two markers; landing on one's head stomps it. The first walks flat ground
with coins arched over it, the next a raised meadow, then one at a pit's far edge, one on a high
step and a pair in the last valley. Two big coins hide off the path: on a brick ledge over the
raised meadow (a double jump) and on a perch high over the last pit.
The map is meant to be opened and edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level2.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level2.tmj.")

W, H = 150, 20          # tiles
SURFACE = 14            # row of the ground's top tile
T = mapkit.TILES

MAP = mapkit.Map(W, H, T)
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

PITS = ((28, 31), (52, 56), (112, 116))
heights = {c: SURFACE for c in range(W)}
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None
for c in range(36, 48): heights[c] = SURFACE - 2       # a raised meadow
for c in range(76, 80): heights[c] = SURFACE - (c - 75) // 2 - 1  # two steps up
for c in range(80, 91): heights[c] = SURFACE - 3       # the high step
MAP.lay_ground(heights)

# A brick ledge high over the raised meadow: the first secret.
LEDGE = (40, 44, SURFACE - 7)   # columns [c0, c1) and row
for c in range(LEDGE[0], LEDGE[1]):
    put(ground, c, LEDGE[2], "brick_top")
# A smaller one high over the last pit: the second.
PERCH = (113, 115, SURFACE - 5)
for c in range(PERCH[0], PERCH[1]):
    put(ground, c, PERCH[2], "brick_top")

for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

for c, t in ((5, "thistle"), (10, "grass"), (24, "flowers"), (34, "bush"), (38, "mushroom"), (46, "grass"),
             (60, "rock"), (67, "flowers"), (72, "thistle"), (84, "grass"), (93, "bush"), (102, "flowers"),
             (109, "mushroom"), (121, "thistle"), (130, "grass"), (137, "flowers"), (144, "bush")):
    if heights.get(c) is not None:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]  # world y of the top of the ground at column c


def beetle(name, x0, x1, start):
    """A beetle patrolling between x0 and x1 on the ground there, starting at `start`."""
    left = obj(name + "Left", "", x0, surface(int(x0)))
    right = obj(name + "Right", "", x1, surface(int(x1)))
    obj(name, "Beetle", start, surface(int(start)) + 0.4,
        {"EnemyPatrol.leftBound": ("object", left), "EnemyPatrol.rightBound": ("object", right)})


def coins(prefix, xs, y, kind="Coin"):
    for i, x in enumerate(xs):
        obj("%s%d" % (prefix, i), kind, x, y)


MAP.player_start(3, surface(3) + 0.7)
coins("StartCoin", [c + 0.5 for c in range(7, 12)], surface(7) + 0.9)
# First meeting: flat ground, nothing to fall into; the arch of coins shows the way over.
beetle("Beetle1", 17, 23, 21)
coins("ArchCoin", (18.5, 19.5, 20.5), surface(19) + 2.6)
coins("PitCoin", (29, 30), surface(27) + 2.4)
beetle("Beetle2", 38, 46, 44)
# An arch over where the beetle turns, then a line along the meadow.
for i, (x, y) in enumerate(((38.5, 10.0), (40, 11.2), (41.5, 10.4), (43.5, 8.9), (45.5, 8.9))):
    obj("MeadowCoin%d" % i, "Coin", x, y)
obj("BigCoin1", "BigCoin", 42, H - LEDGE[2] + 0.7)
coins("LedgeCoin", (41, 43), H - LEDGE[2] + 0.6)
coins("GapCoin", (53, 54, 55), surface(51) + 2.8)
# At the far edge of the second pit: wait for it to turn, or land on it.
beetle("Beetle3", 57, 64, 59)
coins("FlatCoin", [c + 0.5 for c in range(63, 73, 2)], surface(63) + 0.9, "CoinFly")
beetle("Beetle4", 81, 90, 88)
coins("StepCoin", [c + 0.5 for c in range(81, 88, 2)], surface(81) + 0.9)
obj("StepCoin4", "Coin", 88.3, surface(88) + 2.2)  # over the beetle's turning place
# The last valley: two beetles out of step.
beetle("Beetle5", 94, 101, 96)
beetle("Beetle6", 103, 110, 109)
for i, (x, y) in enumerate(((95.5, 6.9), (98.6, 9.6), (101.5, 6.9), (104.5, 6.9), (107.5, 6.9))):
    obj("ValleyCoin%d" % i, "Coin", x, y)  # one high, over the first beetle
coins("LastPitCoin", (113, 114, 115), surface(111) + 2.8)
obj("BigCoin2", "BigCoin", 114, H - PERCH[2] + 0.6)
coins("EndCoin", [c + 0.5 for c in range(120, 134, 2)], surface(120) + 0.9, "CoinFly")
obj("Exit", "Exit", 142.5, surface(142) + 1.0)
obj("BoundLeft", "", 1, surface(1))
obj("BoundRight", "", W - 1, surface(W - 2))
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level2.tmj"), MAP.doc(), "tools/maps/make_level2.py", ARGS.force)

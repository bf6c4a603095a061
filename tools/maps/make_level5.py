#!/usr/bin/env python3
# Look: forest.
"""Writes assets/maps/Level5.tmj, the level of dropping platforms, as a Tiled map.

Left to right: one dropping platform over solid ground below a ledge (a fall costs nothing),
two over the first pit, a rising pair over a second pit up to a beetle's plateau, then four over
the long pit under a stinger. Two big coins wait on stone ledges above the pits, reached by a
double jump from a platform before it falls.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level5.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level5.tmj.")

W, H = 160, 20
SURFACE = 14            # row of the ground's top tile; its top is at world y = H - SURFACE = 6
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="forest")
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

PITS = ((42, 54), (64, 76), (104, 127))   # columns [c0, c1)
heights = {c: SURFACE for c in range(W)}
for c in range(28, 36): heights[c] = SURFACE - 4        # the ledge over the first platform
for c in range(76, 91): heights[c] = SURFACE - 5        # the beetle's plateau
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None
MAP.lay_ground(heights)

for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

# Stone ledges for the big coins: one-way, so a double jump passes up through them.
LEDGES = ((46, 50, 8), (115, 119, 7))   # columns [c0, c1), row
for c0, c1, r in LEDGES:
    for c in range(c0, c1):
        put(ground, c, r, "stone")

for c, t in ((5, "thistle"), (9, "grass"), (16, "flowers"), (24, "bush"), (31, "mushroom"), (38, "grass"),
             (57, "rock"), (61, "thistle"), (80, "grass"), (88, "flowers"), (94, "bush"), (99, "mushroom"),
             (131, "thistle"), (137, "grass"), (143, "flowers"), (153, "bush")):
    if heights.get(c) is not None:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]


def coins(prefix, xs, y, kind="Coin"):
    for i, x in enumerate(xs):
        obj("%s%d" % (prefix, i), kind, x, y)


def beetle(name, x, y, lo, hi):
    """A patrolling beetle turning at the points lo and hi (x)."""
    obj(name + "Left", "", lo, y)
    obj(name + "Right", "", hi, y)
    obj(name, "Beetle", x, y, {"EnemyPatrol.leftBound": ("string", name + "Left:Transform"),
                              "EnemyPatrol.rightBound": ("string", name + "Right:Transform")})


def drop(name, x, y):
    """A dropping platform centred at (x, y); its top is 0.35 above y."""
    obj(name, "DroppingPlatform", x, y)


MAP.player_start(3, FLOOR + 0.7)
coins("Coin", [c + 0.5 for c in range(7, 13)], FLOOR + 0.9)
# First meeting: over solid ground, below the ledge. If it drops, a double jump still reaches the ledge.
drop("DropIntro", 23.5, FLOOR + 2.0)
coins("IntroCoin", (22.5, 23.5, 24.5), FLOOR + 3.2)
coins("LedgeCoin", [c + 0.5 for c in range(29, 35, 2)], surface(30) + 0.9, "CoinFly")
# The first pit: two platforms, one hop each.
drop("DropB1", 45.5, FLOOR + 1.0)
drop("DropB2", 50.5, FLOOR + 1.0)
for i, (x, y) in enumerate(((43.5, 3.6), (49, 4.8), (54.5, 0.9))):  # along the hops
    obj("PitCoin%d" % i, "Coin", x, FLOOR + y)
obj("BigCoin1", "BigCoin", 48, H - 8 + 0.6)
coins("RestCoin", [c + 0.5 for c in range(56, 62, 2)], FLOOR + 0.9)
# The second pit rises to the plateau.
drop("DropC1", 67.5, FLOOR + 1.5)
drop("DropC2", 72.5, FLOOR + 3.5)
obj("RiseCoin0", "Coin", 67.5, FLOOR + 2.6)
obj("RiseCoin1", "Coin", 72.5, FLOOR + 4.6)
beetle("Beetle1", 86, surface(86) + 0.5, 80, 89)
for i, (x, y) in enumerate(((78.5, 0.9), (80.5, 0.9), (82.5, 3.3), (84.5, 2.6), (86.5, 0.9), (88.5, 0.9))):
    obj("PlateauCoin%d" % i, "Coin", x, surface(78) + y)   # an arc over the beetle
coins("LowCoin", [c + 0.5 for c in range(95, 103, 2)], FLOOR + 0.9, "CoinFly")
# The long pit: four platforms under a stinger that punishes a jump too high.
for i, x in enumerate((107, 112.4, 117.8, 123.2)):
    drop("DropD%d" % (i + 1), x, FLOOR + 1.0)
coins("LongCoin", (107, 112.4, 117.8, 123.2), FLOOR + 1.9)
obj("Stinger1", "Stinger", 112.4, FLOOR + 6.5)
obj("BigCoin2", "BigCoin", 117.5, H - 7 + 0.6)
coins("EndCoin", [c + 0.5 for c in range(130, 142, 2)], FLOOR + 0.9)
beetle("Beetle2", 140, FLOOR + 0.5, 132, 146)
obj("Exit", "Exit", 152.5, FLOOR + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, FLOOR)
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level5.tmj"), MAP.doc(), "tools/maps/make_level5.py", ARGS.force)

#!/usr/bin/env python3
# Look: meadow.
"""Writes assets/maps/Level3.tmj, the third meadow level, as a Tiled map.

Walkers march straight on and turn only when they bump into something; crates are solid, make
steps and pens, and break when hit from below. A walker first marches in a low-walled pen on flat
ground, then one in a pen of crates on a plateau reached by crate steps; a crate is the stepping
stone over a pit; a crate in a corridor's roof opens the way up to a big coin; two walkers share a
pen; a patrolling beetle guards a raised meadow; the last big coin sits on a crate tower.
The map is meant to be opened and edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level3.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level3.tmj.")

W, H = 150, 20          # tiles
SURFACE = 14            # row of the ground's top tile
T = mapkit.TILES

MAP = mapkit.Map(W, H, T)
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

PITS = ((50, 57), (110, 114))
heights = {c: SURFACE for c in range(W)}
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None
heights[14] = heights[25] = SURFACE - 1                 # the first pen's low walls
for c in range(34, 46): heights[c] = SURFACE - 3       # the plateau, reached by crate steps
for c in range(96, 107): heights[c] = SURFACE - 2      # a raised meadow
MAP.lay_ground(heights)

# The corridor: a brick roof two tiles over the ground, with a crate for one of its tiles.
ROOF = (62, 73, SURFACE - 3)
HATCH = 67
for c in range(ROOF[0], ROOF[1]):
    if c != HATCH:
        put(ground, c, ROOF[2], "brick_top")

for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

for c, t in ((5, "thistle"), (10, "grass"), (20, "flowers"), (29, "bush"), (40, "mushroom"), (47, "grass"),
             (59, "rock"), (76, "flowers"), (85, "thistle"), (93, "grass"), (100, "bush"), (117, "flowers"),
             (127, "mushroom"), (133, "thistle"), (138, "grass"), (145, "bush")):
    if heights.get(c) is not None:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]  # world y of the top of the ground at column c


FLOOR = H - SURFACE


def crate(name, c, y):
    """A crate filling column c with its bottom at world y."""
    obj(name, "Crate", c + 0.5, y + 0.5)


def walker(name, x, speed):
    obj(name, "BeetleWalker", x, surface(int(x)) + 0.4, {"SimpleMovement.speed": ("float", speed)})


def coins(prefix, xs, y, kind="Coin"):
    for i, x in enumerate(xs):
        obj("%s%d" % (prefix, i), kind, x, y)


MAP.player_start(3, FLOOR + 0.7)
coins("StartCoin", [c + 0.5 for c in range(6, 12)], FLOOR + 0.9)
# First meeting: a walker in a pen on flat ground; it turns at the walls, the player hops in and out.
walker("Walker1", 21.5, -2)
coins("PenCoin", [c + 0.5 for c in range(16, 25, 2)], FLOOR + 0.9)
# Crate steps up to the plateau, and a walker penned by crates up there.
crate("StepCrate1", 31, FLOOR)
crate("StepCrate2", 32, FLOOR)
crate("StepCrate3", 32, FLOOR + 1)
crate("StepCrate4", 33, FLOOR)
crate("StepCrate5", 33, FLOOR + 1)
crate("StepCrate6", 33, FLOOR + 2)
crate("PenCrateA", 37, surface(37))
crate("PenCrateB", 44, surface(44))
walker("Walker2", 41.5, -2)
coins("PlateauCoin", [c + 0.5 for c in range(38, 44, 2)], surface(38) + 0.9)
coins("DropCoin", (45.5, 46.5), surface(45) + 2.0)
# A crate is the stepping stone over the pit.
crate("StoneCrate", 53, FLOOR - 1)
coins("PitCoin", (51.5, 53.5, 55.5), FLOOR + 2.2)
# The corridor: coins inside; the crate in its roof breaks from below and lets the player up.
crate("HatchCrate", HATCH, H - ROOF[2] - 1)
coins("CorridorCoin", [c + 0.5 for c in range(63, 73, 2)], FLOOR + 0.7)
obj("BigCoin1", "BigCoin", 70.5, H - ROOF[2] + 0.6)
coins("RoofCoin", (68.5, 69.5), H - ROOF[2] + 0.6)
# Two walkers share a pen of crates.
crate("PenCrateC", 78, FLOOR)
crate("PenCrateD", 91, FLOOR)
walker("Walker3", 82.5, 2)
walker("Walker4", 88.5, -2)
coins("PenBCoin", [c + 0.5 for c in range(80, 90, 3)], FLOOR + 2.6)
# A beetle from the meadows on the raised ground.
left = obj("BeetleLeft", "", 97, surface(97))
right = obj("BeetleRight", "", 106, surface(106))
obj("Beetle", "Beetle", 103, surface(103) + 0.4,
    {"EnemyPatrol.leftBound": ("object", left), "EnemyPatrol.rightBound": ("object", right)})
for i, (x, y) in enumerate(((97.5, 8.9), (99.5, 8.9), (101.5, 8.9), (103.5, 11.5), (105.5, 8.9))):
    obj("MeadowCoin%d" % i, "Coin", x, y)  # one high, over the beetle
coins("LastPitCoin", (111, 112, 113), FLOOR + 2.6)
# The crate tower: its top holds the second big coin.
for i in range(3):
    crate("TowerCrate%d" % i, 124, FLOOR + i)
obj("BigCoin2", "BigCoin", 124.5, FLOOR + 3.6)
coins("EndCoin", [c + 0.5 for c in range(128, 136, 2)], FLOOR + 0.9, "CoinFly")
obj("Exit", "Exit", 142.5, FLOOR + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, FLOOR)
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level3.tmj"), MAP.doc(), "tools/maps/make_level3.py", ARGS.force)

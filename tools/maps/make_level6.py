#!/usr/bin/env python3
# Look: forest.
"""Writes assets/maps/Level6.tmj, the level of water and fish, as a Tiled map.

Left to right: a shallow pond to wade through, a second with one leaping fish near the start
(a mistake there costs little), a beetle on the bank, a deep lake crossed on stone pillars over
two fish, a wide lake crossed on dropping platforms and a pillar with fish under the way, a
shallow basin with its fish, and a last lake of pillars. Big coins: on a stone ledge above the
first lake, at the bottom of the basin, and at the top of a stone stair off the end.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level6.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level6.tmj.")

W, H = 170, 20
SURFACE = 14            # row of the ground's top tile and of the water's top; ground top at y = 6
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="forest")
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

PONDS = ((13, 19), (30, 37), (106, 114))           # shallow: floor two tiles under the water
LAKES = ((46, 61), (76, 101), (122, 142))           # deep: water down to the clean-up volume
PILLARS = {50: SURFACE - 1, 51: SURFACE - 1, 55: SURFACE - 1, 56: SURFACE - 1,   # columns out of the lakes
           91: SURFACE - 1, 92: SURFACE - 1,
           126: SURFACE - 1, 127: SURFACE - 1, 132: SURFACE - 2, 133: SURFACE - 2, 137: SURFACE - 1, 138: SURFACE - 1}
heights = {c: SURFACE for c in range(W)}
for c0, c1 in PONDS:
    for c in range(c0, c1): heights[c] = SURFACE + 2
for c0, c1 in LAKES:
    for c in range(c0, c1): heights[c] = PILLARS.get(c)
for c in range(66, 72): heights[c] = SURFACE - 2    # a bank between the lakes
MAP.lay_ground(heights)

for c0, c1 in PONDS:
    for c in range(c0, c1):
        put(ground, c, SURFACE, "water_top")
        put(ground, c, SURFACE + 1, "water")
for c0, c1 in LAKES:
    for c in range(c0, c1):
        if c in PILLARS:
            continue
        put(ground, c, SURFACE, "water_top")
        for r in range(SURFACE + 1, H):
            put(ground, c, r, "water")

for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

# Stone ledges (one-way): one over the first lake, and a stair up to the last secret.
STONES = [(52, 54, 8)] + [(146 + 3 * i, 148 + 3 * i, 12 - 2 * i) for i in range(4)]
for c0, c1, r in STONES:
    for c in range(c0, c1 + 1):
        put(ground, c, r, "stone")

for c, t in ((4, "thistle"), (9, "grass"), (22, "flowers"), (26, "bush"), (40, "grass"), (43, "mushroom"),
             (63, "rock"), (68, "thistle"), (73, "grass"), (101, "flowers"), (115, "bush"), (119, "grass"),
             (143, "thistle"), (152, "rock"), (157, "flowers"), (164, "grass")):
    if heights.get(c) is not None and heights[c] <= SURFACE:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]


def coins(prefix, xs, y, kind="Coin"):
    for i, x in enumerate(xs):
        obj("%s%d" % (prefix, i), kind, x, y)


def fish(name, x, delay, deep=False):
    """A fish leaping from the water at x every `delay` seconds: about 3.5 tiles up from a shallow
    pond's floor, or from just under a lake's surface, so that it reaches a player on the pillars."""
    obj(name, "FishSpawner", x, FLOOR - (0.6 if deep else 1.4), {"FishSpawner.spawnDelay": ("float", delay)})


def beetle(name, x, y, lo, hi):
    obj(name + "Left", "", lo, y)
    obj(name + "Right", "", hi, y)
    obj(name, "Beetle", x, y, {"EnemyPatrol.leftBound": ("string", name + "Left:Transform"),
                              "EnemyPatrol.rightBound": ("string", name + "Right:Transform")})


MAP.player_start(3, FLOOR + 0.7)
coins("Coin", [c + 0.5 for c in range(6, 12)], FLOOR + 0.9)
coins("WadeCoin", [c + 0.5 for c in range(14, 18)], FLOOR - 1.1)   # in the water: wading is safe
coins("BankCoin", [c + 0.5 for c in range(21, 28, 2)], FLOOR + 0.9)
fish("Fish1", 33.5, 3.0)
obj("FishCoin0", "Coin", 31.5, FLOOR + 4.9)
obj("FishCoin1", "Coin", 35.5, FLOOR + 4.4)
beetle("Beetle1", 42, FLOOR + 0.5, 38, 44.5)
coins("StoneCoin", (48, 53.5, 58.5), FLOOR + 3.6)
fish("Fish2", 53.5, 2.6, deep=True)
fish("Fish3", 58.5, 3.2, deep=True)
obj("BigCoin1", "BigCoin", 53.5, H - 8 + 0.6)
coins("MidCoin", [c + 0.5 for c in range(62, 66)], FLOOR + 0.9, "CoinFly")
coins("HighBankCoin", [c + 0.5 for c in range(66, 72, 2)], surface(66) + 0.9)
for i, x in enumerate((80.5, 86, 97)):
    obj("Drop%d" % (i + 1), "DroppingPlatform", x, FLOOR + 1.0)
coins("LakeCoin", (80.5, 86, 92, 97), FLOOR + 1.9)
fish("Fish4", 82.5, 3.0, deep=True)
fish("Fish5", 90.5, 3.0, deep=True)
fish("Fish6", 93.6, 2.7, deep=True)
coins("ShoreCoin", [c + 0.5 for c in range(103, 106)], FLOOR + 0.9)
obj("BigCoin2", "BigCoin", 110, FLOOR - 1.4)                        # on the basin's floor
fish("Fish7", 108, 2.9)
fish("Fish8", 112.5, 2.5)
coins("DryCoin", [c + 0.5 for c in range(114, 121, 2)], FLOOR + 0.9, "CoinFly")
fish("Fish9", 125.4, 2.6, deep=True)
fish("Fish10", 131.4, 3.0, deep=True)
fish("Fish11", 136.4, 2.7, deep=True)
fish("Fish12", 141.3, 3.3, deep=True)
for i, c in enumerate((126, 132, 137)):
    obj("LastLakeCoin%d" % i, "Coin", c + 1, surface(c) + 0.9)
for i, (x, y) in enumerate(((147.5, 8.9), (150.5, 12.4), (153.5, 14.3))):   # along the jumps up the stair
    obj("StairCoin%d" % i, "Coin", x, y)
obj("BigCoin3", "BigCoin", 156, H - 6 + 0.6)
for i, (x, y) in enumerate(((159.5, 14.0), (161, 12.2), (162.5, 9.0))):   # down from the stair to the exit
    obj("EndCoin%d" % i, "Coin", x, y)
obj("Exit", "Exit", 163.5, FLOOR + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, FLOOR)
for i, (c0, c1) in enumerate(LAKES):
    obj("LakeKill%d" % (i + 1), "KillZone", (c0 + c1) / 2.0, 1.0,
        {"BoxCollider2D.size": ("string", "[%d, 2]" % (c1 - c0))}, c1 - c0, 2)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level6.tmj"), MAP.doc(), "tools/maps/make_level6.py", ARGS.force)

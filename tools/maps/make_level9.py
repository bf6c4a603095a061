#!/usr/bin/env python3
# Look: dusk.
"""Writes assets/maps/Level9.tmj, the level of the bomber bees, as a Tiled map.

Left to right: a bee hangs high over open ground; leaving the grass patch under it sends it
diving at the spot the player left, so a player who keeps running sees it miss (the first
meeting). Then a bee whose dive crosses the run-up to a pit, a log dropping beetles in front of
a bee's patch, and two bees over a raised meadow before the exit.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level9.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level9.tmj.")

W, H = 160, 20
SURFACE = 14            # row of the ground's top tile; its top is at world y = H - SURFACE = 6
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="dusk")
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

PITS = ((44, 48), (76, 80), (104, 108), (126, 130))   # columns [c0, c1)
heights = {c: SURFACE for c in range(W)}
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None
for c in range(56, 62): heights[c] = SURFACE - 2       # a knoll after the second bee
for c in range(112, 126): heights[c] = SURFACE - 2     # the raised meadow of the last two bees
for c in range(140, W): heights[c] = SURFACE - 1
MAP.lay_ground(heights)

for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")


def shelf(c0, c1, row, kind="plat"):
    for c in range(c0, c1):
        if kind == "plat":
            put(ground, c, row, "plat_l" if c == c0 else "plat_r" if c == c1 - 1 else "plat_m")
        else:
            put(ground, c, row, "brick_top")
            put(ground, c, row + 1, "brick")


# Secrets: a one-way shelf over the knoll to a big coin, and a high shelf over the raised meadow.
shelf(63, 67, 8)
shelf(116, 120, 8)
shelf(88, 92, 6, "brick")    # the log's ledge

for c, t in ((5, "thistle"), (11, "grass"), (19, "flowers"), (27, "bush"), (36, "grass"), (52, "rock"),
             (58, "mushroom"), (68, "thistle"), (85, "grass"), (97, "flowers"), (114, "bush"), (122, "grass"),
             (134, "rock"), (146, "thistle"), (152, "flowers")):
    if heights.get(c) is not None:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]


def coins(prefix, cols, y, kind="Coin"):
    for i, c in enumerate(cols):
        obj("%s%d" % (prefix, i), kind, c + 0.5, y)


def bee(n, zone_x, zone_y, bee_x, bee_y, zone_w=4, zone_h=6):
    """A bee hanging at (bee_x, bee_y); the player leaving its zone sends it diving."""
    b = obj("BomberBee%d" % n, "BomberBee", bee_x, bee_y)
    obj("BeeZone%d" % n, "BeeZone", zone_x, zone_y,
        {"BeeActivator.bee": ("object", b), "BoxCollider2D.size": ("string", "[%d, %d]" % (zone_w, zone_h))},
        zone_w, zone_h)


MAP.player_start(3, FLOOR + 0.7)
coins("Coin", range(6, 14, 2), FLOOR + 0.9)
# First meeting: open ground on both sides; the bee dives over a player who keeps running.
bee(1, 20, FLOOR + 3, 27, FLOOR + 6.5)
coins("BeeCoin", range(17, 24), FLOOR + 0.9, "CoinFly")
coins("RunCoin", range(28, 40, 2), FLOOR + 0.9)
# The second bee's dive crosses the run-up to the first pit: jump late, once it has passed.
bee(2, 36, FLOOR + 3, 44, FLOOR + 6.5)
coins("PitCoin", (44.5, 46, 47.5), FLOOR + 3.0)
coins("KnollCoin", range(56, 62), surface(56) + 0.9)
coins("ShelfCoin", (63, 66), H - 8 + 0.9)
obj("BigCoin1", "BigCoin", 64.5, H - 8 + 0.6)
coins("FieldCoin", range(66, 76, 2), FLOOR + 0.9, "CoinFly")
coins("PitCoinB", (76.5, 78, 79.5), FLOOR + 3.0)
# A log drops beetles walking back to the second pit, right where the third bee's patch ends.
obj("Log1", "EnemySpawner", 90.5, H - 5 - 0.5,
    {"EnemySpawner.spawnDelay": ("float", 4.0), "EnemySpawner.enemy": ("string", "BeetleWalker")})
bee(3, 86, FLOOR + 3, 96, FLOOR + 6.5)
coins("LogCoin", range(82, 88, 2), FLOOR + 0.9)
coins("LogHigh", range(88, 92), FLOOR + 3.2)
coins("PitCoinC", (104.5, 106, 107.5), FLOOR + 3.0)
obj("Thorns1", "Thorns", 100.5, FLOOR + 0.3)
# Two bees over the raised meadow, one after the other.
bee(4, 113, surface(113) + 3, 119, surface(119) + 6.5)
bee(5, 121, surface(121) + 3, 128, surface(121) + 6.5)
coins("MeadowCoin", range(112, 126, 2), surface(112) + 0.9)
coins("HighShelf", (116, 119), H - 8 + 0.9)
obj("BigCoin2", "BigCoin", 117.5, H - 8 + 0.6)
coins("PitCoinD", (126.5, 128, 129.5), FLOOR + 3.0)
coins("EndCoin", range(132, 140, 2), FLOOR + 0.9, "CoinFly")
coins("StepCoin", range(142, 148, 2), surface(142) + 0.9)
obj("Exit", "Exit", 153.5, surface(153) + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, surface(W - 2))
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level9.tmj"), MAP.doc(), "tools/maps/make_level9.py", ARGS.force)

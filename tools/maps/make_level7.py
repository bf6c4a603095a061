#!/usr/bin/env python3
# Look: forest.
"""Writes assets/maps/Level7.tmj, the level of the bullet power-up, as a Tiled map.

Left to right: the power-up on the path, a beetle on a stone shelf overhead (harmless up there:
a first target; its big coin stays on the shelf), a pit, a low tunnel where two beetles patrol
(too low to jump them: shoot), a thorn hedge closing a second tunnel, dropping platforms to a
landing a beetle guards, a fish pond, then a beetle on a high shelf beyond the last pit. Big
coins: any shot enemy leaves one, and two wait on stone perches off the path.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level7.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level7.tmj.")

W, H = 170, 20
SURFACE = 14            # row of the ground's top tile; its top is at world y = H - SURFACE = 6
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="forest")
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

PITS = ((33, 38), (86, 100), (140, 145))   # columns [c0, c1)
POND = (117, 123)
TUNNELS = ((44, 63), (70, 80))             # columns [c0, c1) under a brick roof
ROOF = SURFACE - 3                          # the roof's lowest row: two tiles of room over the floor
heights = {c: SURFACE for c in range(W)}
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None
for c in range(*POND): heights[c] = SURFACE + 2
MAP.lay_ground(heights)
for c in range(*POND):
    put(ground, c, SURFACE, "water_top")
    put(ground, c, SURFACE + 1, "water")
for c0, c1 in TUNNELS:
    for c in range(c0, c1):
        put(ground, c, ROOF - 2, "brick_top")
        put(ground, c, ROOF - 1, "brick")
        put(ground, c, ROOF, "brick")

for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

# Stone shelves and perches (one-way).
SHELVES = ((18, 26, 11), (52, 55, 5), (103, 107, 9), (146, 152, 9), (157, 159, 6))  # [c0, c1), row
for c0, c1, r in SHELVES:
    for c in range(c0, c1):
        put(ground, c, r, "stone")

for c, t in ((4, "thistle"), (11, "grass"), (15, "flowers"), (29, "bush"), (40, "grass"), (66, "mushroom"),
             (83, "rock"), (102, "thistle"), (109, "grass"), (113, "flowers"), (127, "bush"), (133, "grass"),
             (149, "thistle"), (155, "rock"), (161, "flowers")):
    if heights.get(c) is not None and not any(c0 <= c < c1 for c0, c1 in TUNNELS):
        put(deco, c, heights[c] - 1, t)


def coins(prefix, xs, y, kind="Coin"):
    for i, x in enumerate(xs):
        obj("%s%d" % (prefix, i), kind, x, y)


def beetle(name, x, y, lo, hi):
    """A patrolling beetle turning at the points lo and hi (x)."""
    obj(name + "Left", "", lo, y)
    obj(name + "Right", "", hi, y)
    obj(name, "Beetle", x, y, {"EnemyPatrol.leftBound": ("string", name + "Left:Transform"),
                              "EnemyPatrol.rightBound": ("string", name + "Right:Transform")})


def shelf_top(row):
    return H - row


MAP.player_start(3, FLOOR + 0.7)
obj("PowerupBullet", "PowerupBullet", 9.5, FLOOR + 1.0)
coins("Coin", [c + 0.5 for c in range(5, 9)] + [c + 0.5 for c in range(11, 15)], FLOOR + 0.9)
# First target: out of reach on its shelf, and no danger to the player walking under it.
beetle("ShelfBeetle", 22, shelf_top(11) + 0.5, 19, 25)
coins("UnderCoin", [c + 0.5 for c in range(18, 26, 2)], FLOOR + 0.9, "CoinFly")
coins("PitCoin", (34.5, 35.5, 36.5), FLOOR + 3.0)
# The low tunnel: its two beetles are shot from the entrance.
beetle("TunnelBeetle1", 53, FLOOR + 0.5, 49, 57)
beetle("TunnelBeetle2", 59, FLOOR + 0.5, 56, 62)
coins("TunnelCoin", [c + 0.5 for c in range(45, 63, 3)], FLOOR + 0.9)
obj("BigCoin1", "BigCoin", 53.5, shelf_top(5) + 0.6)        # a perch high over the tunnel's roof
# The second tunnel is closed by a thorn hedge.
for i, x in enumerate((74.5, 75.5)):
    obj("Hedge%d" % i, "Thorns", x, FLOOR + 0.3)
coins("HedgeCoin", [c + 0.5 for c in range(71, 80, 2)], FLOOR + 1.2, "CoinFly")
# Dropping platforms to a landing guarded by a beetle.
for i, x in enumerate((91, 96.8)):
    obj("Drop%d" % (i + 1), "DroppingPlatform", x, FLOOR + 1.0)
coins("DropCoin", (91, 96.8), FLOOR + 1.9)
beetle("LandingBeetle", 104, FLOOR + 0.5, 101, 112)
coins("LandingCoin", [c + 0.5 for c in range(101, 113, 2)], FLOOR + 0.9)
obj("BigCoin2", "BigCoin", 105, shelf_top(9) + 0.6)
obj("FishSpawner1", "FishSpawner", 118.5, FLOOR - 1.4, {"FishSpawner.spawnDelay": ("float", 2.8)})
obj("FishSpawner2", "FishSpawner", 121.5, FLOOR - 1.4, {"FishSpawner.spawnDelay": ("float", 3.2)})
for i, (x, y) in enumerate(((117.5, 5.2), (120, 6.3), (122.5, 4.2))):   # along a double jump
    obj("PondCoin%d" % i, "Coin", x, FLOOR + y)
coins("RunCoin", [c + 0.5 for c in range(125, 139, 2)], FLOOR + 0.9)
# Last pit: a beetle patrols the high shelf beyond it, over the landing.
beetle("HighBeetle", 149, shelf_top(9) + 0.5, 147, 151.5)
coins("LastPitCoin", (141.5, 143, 144.5), FLOOR + 3.0)
obj("BigCoin3", "BigCoin", 158, shelf_top(6) + 0.6)
coins("EndCoin", [c + 0.5 for c in range(147, 160, 2)], FLOOR + 0.9)
obj("Exit", "Exit", 164.5, FLOOR + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, FLOOR)
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level7.tmj"), MAP.doc(), "tools/maps/make_level7.py", ARGS.force)

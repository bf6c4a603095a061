#!/usr/bin/env python3
# Look: forest.
"""Writes assets/maps/Level8.tmj, the level of the timed spawners, as a Tiled map.

Left to right: a log on a high ledge drops a beetle every few seconds onto open ground, where
it walks back to a pit (the first meeting: jump it or stomp it); then a log over a pit's far
edge, whose beetles meet the player mid-jump unless the jump is timed; then two logs feeding
one stretch from both sides, and a last log whose beetles walk through thorns.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level8.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level8.tmj.")

W, H = 152, 20
SURFACE = 14            # row of the ground's top tile; its top is at world y = H - SURFACE = 6
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="forest")
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

PITS = ((20, 23), (46, 50), (76, 80), (108, 112))   # columns [c0, c1)
heights = {c: SURFACE for c in range(W)}
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None
for c in range(62, 68): heights[c] = SURFACE - 2       # a mound between the second log and the spikes
for c in range(128, 131): heights[c] = SURFACE - 1     # steps up to the exit
for c in range(131, W): heights[c] = SURFACE - 2
MAP.lay_ground(heights)

# Border walls.
for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")


def ledge(c0, c1, row):
    """A brick shelf out of the player's reach, for a log to stand on."""
    for c in range(c0, c1):
        put(ground, c, row, "brick_top")
        put(ground, c, row + 1, "brick")


def one_way(c0, c1, row):
    for c in range(c0, c1):
        put(ground, c, row, "plat_l" if c == c0 else "plat_r" if c == c1 - 1 else "plat_m")


LEDGES = ((40, 45, 8), (54, 58, 8), (88, 92, 8), (98, 102, 8), (122, 126, 8))
for c0, c1, row in LEDGES:
    ledge(c0, c1, row)
# The secret: one-way steps from the mound up over the second ledge to a big coin.
one_way(68, 71, 10)
one_way(71, 74, 7)
one_way(109, 111, 10)   # over the fourth pit

for c, t in ((4, "thistle"), (9, "grass"), (15, "mushroom"), (26, "bush"), (31, "grass"), (42, "rock"),
             (53, "flowers"), (62, "thistle"), (70, "grass"), (82, "mushroom"), (95, "bush"), (114, "grass"),
             (119, "rock"), (133, "flowers"), (140, "thistle")):
    if heights.get(c) is not None:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]


def log(name, col, row, delay, walker):
    """A log standing on the ledge at `row`, dropping a walker every `delay` seconds."""
    return obj(name, "EnemySpawner", col + 0.5, H - row - 0.5,
               {"EnemySpawner.spawnDelay": ("float", delay), "EnemySpawner.enemy": ("string", walker)})


def coins(prefix, cols, y, kind="Coin"):
    for i, c in enumerate(cols):
        obj("%s%d" % (prefix, i), kind, c + 0.5, y)


MAP.player_start(3, FLOOR + 0.7)
coins("Coin", range(6, 14, 2), FLOOR + 0.9)
coins("PitCoin", (20, 21, 22), FLOOR + 2.6)
# First meeting: the log's beetles walk left, back to the first pit; over open ground they are
# easy to jump or stomp.
log("Log1", 43, 7, 5.0, "BeetleWalker")
coins("FieldCoin", range(25, 35, 2), FLOOR + 0.9, "CoinFly")
coins("FieldHigh", (34, 35, 36, 37), FLOOR + 2.8)
# The second log stands over the far side of the second pit: its beetles fall into the pit, so
# a jump across must go between two of them.
log("Log2", 56, 7, 4.0, "BeetleWalker")
coins("PitCoinB", (46.5, 48, 49.5), FLOOR + 3.0)
coins("MoundCoin", range(62, 68), surface(62) + 0.9)
coins("StepCoin", (69, 72), H - 10 + 0.9)
obj("BigCoin1", "BigCoin", 73, H - 7 + 0.8)
# A log over the third pit's far side drops beetles walking back into it.
log("Log3", 88, 7, 3.5, "BeetleWalker")
coins("PitCoinC", (76.5, 78, 79.5), FLOOR + 3.0)
coins("RunCoin", range(82, 88), FLOOR + 0.9, "CoinFly")
# Two logs feed one stretch from both ends: a right-walker and a left-walker between the pits.
log("Log4", 98, 7, 4.0, "ArenaBeetle")
coins("CrossCoin", range(94, 108, 2), FLOOR + 0.9)
coins("PitCoinD", (108.5, 110, 111.5), FLOOR + 3.0)
# A big coin on a shelf high over the fourth pit, for a double jump.
obj("BigCoin2", "BigCoin", 110, H - 10 + 0.6)
log("Log5", 124, 7, 3.0, "BeetleWalker")
obj("Thorns1", "Thorns", 117.5, FLOOR + 0.3)   # the beetles walk through the thorns; the player cannot
coins("EndCoin", range(114, 122, 2), FLOOR + 0.9, "CoinFly")
coins("StepCoinB", range(132, 140, 2), surface(132) + 0.9)
obj("Exit", "Exit", 145.5, surface(145) + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, surface(W - 2))
# Clean-up volumes: under every pit (they also end the logs' beetles), and all round the map.
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level8.tmj"), MAP.doc(), "tools/maps/make_level8.py", ARGS.force)

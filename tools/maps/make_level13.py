#!/usr/bin/env python3
"""Writes assets/maps/Level13.tmj, the boss level, as a Tiled map.

Left to right: a meadow with the bullet power-up, two ponds with leaping fish, a bomber bee over
open ground, the high key, then the arena. Keys 0 and 1 raise the sign platform in the arena's
middle; the sign stops the camera and wakes the spawner (a log that drops beetles); the boss sits
under a low roof at the right. Its key behind it shows the lever, which frees the dog.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level13.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level13.tmj.")

W, H = 82, 20
SURFACE = 14            # row of the ground's top tile; its top is at world y = H - SURFACE = 6
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="dusk")
ground, deco = MAP.ground, MAP.deco
put, obj, column = MAP.put, MAP.obj, MAP.column


PONDS = ((14, 18), (22, 26))   # columns [c0, c1) of water two tiles deep
PIT = (61, 63)                 # the arena's drain: walkers end below it
heights = {c: SURFACE for c in range(W)}
for c in range(*PIT): heights[c] = None
for c0, c1 in PONDS:
    for c in range(c0, c1): heights[c] = SURFACE + 2   # pond floor under the water
for c in range(46, 52): heights[c] = SURFACE - 2        # a raised meadow under the high key
for c in range(59, 61): heights[c] = SURFACE - 2        # the arena's gate: the boss's bullets end on it

MAP.lay_ground(heights)
for c0, c1 in PONDS:
    for c in range(c0, c1):
        put(ground, c, SURFACE, "water_top")
        put(ground, c, SURFACE + 1, "water")

# Border walls, and the low roof over the boss: too low to jump over it, so its key behind it
# is reached only once it is gone.
for r in range(0, H):
    put(ground, 0, r, "brick")
    for c in range(79, W):
        put(ground, c, r, "brick")
for c in range(73, 79):
    put(ground, c, 8, "brick")
    put(ground, c, 9, "brick")

for c, t in ((4, "thistle"), (9, "grass"), (12, "flowers"), (20, "bush"), (29, "grass"), (33, "thistle"),
             (40, "mushroom"), (44, "rock"), (55, "flowers"), (58, "grass"), (63, "thistle"), (66, "rock")):
    if heights.get(c) is not None:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]


MAP.player_start(3, FLOOR + 0.7)
obj("PowerupBullet", "PowerupBullet", 8.5, FLOOR + 1.0)
for i, c in enumerate(range(5, 12, 2)):
    obj("Coin%d" % i, "Coin", c + 0.5, FLOOR + 0.9)
# The ponds: a fish leaps from the middle of each, out of step with the other.
obj("FishSpawner1", "FishSpawner", 16, FLOOR - 1.4, {"FishSpawner.spawnDelay": ("float", 2.5)})
obj("FishSpawner2", "FishSpawner", 24, FLOOR - 1.4, {"FishSpawner.spawnDelay": ("float", 3.0)})
for i, x in enumerate((14.5, 16, 17.5)):
    obj("PondCoin%d" % i, "Coin", x, FLOOR + 2.4 + (0.6 if i == 1 else 0))
obj("Key0", "Key0", 20, FLOOR + 0.8)
for i, x in enumerate((22.5, 24, 25.5)):
    obj("PondCoinB%d" % i, "Coin", x, FLOOR + 2.4 + (0.6 if i == 1 else 0))
# The bee hangs high over open ground; leaving its zone to the right sends it diving.
bee = obj("BomberBee", "BomberBee", 41, FLOOR + 6.0)
obj("BeeZone", "BeeZone", 33, FLOOR + 2, {"BeeActivator.bee": ("object", bee), "BoxCollider2D.size": ("string", "[4, 4]")}, 4, 4)
for i, c in enumerate(range(28, 35)):
    obj("BeeCoin%d" % i, "CoinFly", c + 0.5, FLOOR + 0.9)
obj("Key1", "Key1", 43.5, FLOOR + 0.8)
for i, c in enumerate(range(46, 52)):
    obj("HighCoin%d" % i, "Coin", c + 0.5, surface(c) + 0.9)
obj("Key2", "Key2", 49, surface(49) + 3.4)
obj("BigCoin1", "BigCoin", 55.5, FLOOR + 0.6)
obj("PitCoin0", "Coin", 61.5, FLOOR + 3.2)
obj("PitCoin1", "Coin", 62.5, FLOOR + 3.2)

# The arena, seen whole once the camera stops at the sign.
obj("SignPlatform", "SignPlatform", 69.5, FLOOR + 2.0, {"active": ("bool", False)})
obj("EnemySpawner", "EnemySpawner", 71.5, FLOOR + 5.2, {"active": ("bool", False)})
obj("Boss", "Boss", 75.6, FLOOR + 1.4, {"BossOneAI.bossHealth": ("string", "HUD/BossHealth:Slider")})
obj("BossKey", "BossKey", 78.2, FLOOR + 0.7)
dog = obj("Dog", "Dog", 63.5, FLOOR + 5.0)
trap = obj("Trapdoor", "Trapdoor", 63.5, FLOOR + 4.2)
obj("Lever", "Lever", 76.3, FLOOR + 0.5, {"active": ("bool", False), "LeverCtrl.dog": ("object", dog),
                                         "LeverCtrl.stairs": ("string", "[\"Trapdoor\"]")})
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", 78.5, FLOOR)
# Clean-up volumes: under the drain, and all round the map.
obj("PitKill", "KillZone", sum(PIT) / 2.0, 1.0, {"BoxCollider2D.size": ("string", "[%d, 2]" % (PIT[1] - PIT[0]))},
    PIT[1] - PIT[0], 2)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level13.tmj"), MAP.doc(), "tools/maps/make_level13.py", ARGS.force)

#!/usr/bin/env python3
# Look: dusk.
"""Writes assets/maps/Level12.tmj, the long run before the boss, as a Tiled map.

Every earlier idea in turn, with short rests between: the bullet power-up and a patrolling
beetle, a crate, a hill of slopes, a fish pond crossed on a one-way ledge, a moving platform over
a pit, dropping platforms over a wider one, a bomber bee over open ground, a climb of one-way
ledges to a high shelf, a long slope down to a second beetle, a ledge over spikes, and a last
hill up to the exit. Three big coins lie off the way: over the moving platform, under the shelf
and over the shelf.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level12.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level12.tmj.")

W, H = 196, 26
SURFACE = 20            # row of the ground's top tile; its top is at world y = H - SURFACE = 6
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="dusk")
ground, deco = MAP.ground, MAP.deco
put, obj, column = MAP.put, MAP.obj, MAP.column

POND = (52, 60)                 # water two tiles deep
PITS = ((66, 79), (86, 101), (166, 172))
# Hills: (foot x, top start x, top end x, far foot x, rise in tiles); slopes rise one tile in two.
HILLS = ((32, 38, 44, 50, 3), (174, 180, 196, 196, 3))
SHELF = (130, 138, 8)           # columns [c0, c1) raised this many tiles
DOWN = (138, 152)               # the long slope from the shelf down to the floor

heights = {c: SURFACE for c in range(W)}
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None
for c in range(*POND): heights[c] = SURFACE + 2


slope_y = mapkit.slope_y
slopes = []
for foot, t0, t1, far, rise in HILLS:
    slopes.append(((foot, FLOOR), (t0, FLOOR + rise)))
    if far > t1:
        slopes.append(((t1, FLOOR + rise), (far, FLOOR)))
    for c in range(t0, t1): heights[c] = SURFACE - rise
for c in range(*SHELF[:2]): heights[c] = SURFACE - SHELF[2]
long_slope = ((DOWN[0], FLOOR + SHELF[2]), (DOWN[1], FLOOR))
slopes.append(long_slope)
sloped = MAP.step_under_slopes(heights, slopes)
MAP.lay_ground(heights)
for c, h in sloped.items():
    column(c, h)  # dirt, not grass or walls: the tiles along the line carry the grass
for foot, t0, t1, far, rise in HILLS:
    for c in range(t0, t1):
        put(ground, c, heights[c], "top_1" if c % 6 == 3 else "top")
        column(c, heights[c] + 1)
for c in range(*POND):
    put(ground, c, SURFACE, "water_top")
    put(ground, c, SURFACE + 1, "water")

LEDGES = [(54, 58, FLOOR + 2),          # over the fish pond
          (73, 77, FLOOR + 6),          # a secret over the moving platform
          (114, 121, FLOOR + 2),        # the climb to the shelf, each ledge jumped up through
          (118, 125, FLOOR + 4),
          (122, 130, FLOOR + 6),
          (131, 135, FLOOR + 11),       # a secret over the shelf: the double jump reaches it
          (158, 164, FLOOR + 2)]        # over the spikes
for c0, c1, top in LEDGES:
    MAP.ledge(c0, c1, top)

# Border walls so nothing walks off the map's ends.
for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

for c, t in ((4, "thistle"), (12, "grass"), (25, "flowers"), (40, "mushroom"), (62, "rock"), (82, "bush"),
             (104, "grass"), (110, "flowers"), (133, "thistle"), (156, "rock"), (184, "flowers"), (191, "bush")):
    if heights.get(c) is not None and c not in sloped:
        put(deco, c, heights[c] - 1, t)

for i, (foot, t0, t1, far, rise) in enumerate(HILLS):
    top = FLOOR + rise
    line = [(foot - 2, FLOOR), (foot, FLOOR), (t0, top), (t1, top)] + ([(far, FLOOR), (far + 2, FLOOR)] if far > t1 else [])
    MAP.polyline("Hill%d" % (i + 1), line)
    MAP.slope_tiles("Hill%dUp" % (i + 1), (foot, FLOOR), (t0, top))
    if far > t1:
        MAP.slope_tiles("Hill%dDown" % (i + 1), (t1, top), (far, FLOOR))
MAP.polyline("LongSlope", [(SHELF[0], FLOOR + SHELF[2]), long_slope[0], long_slope[1], (DOWN[1] + 1, FLOOR)])
MAP.slope_tiles("LongSlope", *long_slope)


def coins(name, xs, y_of, cls="Coin"):
    for i, x in enumerate(xs):
        obj("%s%d" % (name, i), cls, x, y_of(x))


def at(y):
    return lambda x: y


def point(name, x, y):
    return obj(name, "", x, y)


MAP.player_start(3, FLOOR + 0.7)
obj("PowerupBullet", "PowerupBullet", 7.5, FLOOR + 1.0)
coins("StartCoin", [5.5, 9.5, 11.5], at(FLOOR + 0.9))
# A beetle on flat ground first: shot, stomped or jumped.
left, right = point("BeetleLeft", 15, FLOOR + 0.5), point("BeetleRight", 23, FLOOR + 0.5)
obj("Beetle1", "Beetle", 21, FLOOR + 0.5, {"EnemyPatrol.leftBound": ("object", left), "EnemyPatrol.rightBound": ("object", right)})
coins("BeetleCoin", [16.5, 18.5, 20.5], at(FLOOR + 0.9))
obj("Crate1", "Crate", 27.5, FLOOR + 3.5)
coins("CrateCoin", [26.5, 27.5, 28.5], at(FLOOR + 5.5))
foot, t0, t1, far, rise = HILLS[0]
coins("Hill1UpCoin", [foot + 1.5 + 2 * k for k in range(3)], lambda x: slope_y(*slopes[0], x) + 0.9)
coins("Hill1TopCoin", [t0 + 1.5, t0 + 3.5], at(FLOOR + rise + 0.9))
coins("Hill1DownCoin", [t1 + 1.5 + 2 * k for k in range(3)], lambda x: slope_y(*slopes[1], x) + 0.9, "CoinFly")
# The pond: a fish leaps from under the ledge.
obj("FishSpawner1", "FishSpawner", 56, FLOOR - 1.4, {"FishSpawner.spawnDelay": ("float", 3.0)})
coins("PondCoin", [54.5, 56, 57.5], at(FLOOR + 2.9))
# The moving platform over the first pit, a big coin on a ledge high over it.
p1, p2 = point("MoverLeft", 69, FLOOR + 0.5), point("MoverRight", 76, FLOOR + 0.5)
obj("MovingPlatform1", "MovingPlatform", 69, FLOOR + 0.5,
    {"MovingPlatform.pos1": ("object", p1), "MovingPlatform.pos2": ("object", p2), "MovingPlatform.startPos": ("object", p2),
     "MovingPlatform.speed": ("float", 2.5)})
coins("MoverCoin", [71.5, 73.0], at(FLOOR + 2.2))
obj("MoverSecretCoin", "BigCoin", 75, FLOOR + 6.6)
# Dropping platforms over the wider pit: they fall half a second after they are stood on.
for i, x in enumerate((91, 96.5)):
    obj("DroppingPlatform%d" % (i + 1), "DroppingPlatform", x, FLOOR + 0.25)
    obj("DropCoin%d" % i, "Coin", x, FLOOR + 2.2)
coins("DropGapCoin", [88.5, 99.5], at(FLOOR + 2.6))
# The bee hangs over open ground; leaving its zone to the right sends it diving.
bee = obj("BomberBee", "BomberBee", 111, FLOOR + 6.0)
obj("BeeZone", "BeeZone", 106, FLOOR + 2, {"BeeActivator.bee": ("object", bee), "BoxCollider2D.size": ("string", "[4, 4]")}, 4, 4)
coins("BeeCoin", [104.5 + 2 * k for k in range(5)], at(FLOOR + 0.9), "CoinFly")
for i, (x, top) in enumerate(((116.5, 2), (121.5, 4), (126.5, 6))):
    obj("ClimbCoin%d" % i, "Coin", x, FLOOR + top + 0.9)
obj("UnderShelfCoin", "BigCoin", 127, FLOOR + 0.8)  # in the nook under the climb's top ledge
coins("ShelfCoin", [131.5, 133.5, 135.5], at(FLOOR + SHELF[2] + 0.9))
obj("ShelfSecretCoin", "BigCoin", 133, FLOOR + 11.8)
coins("LongSlopeCoin", [DOWN[0] + 1.5 + 2 * k for k in range((DOWN[1] - DOWN[0]) // 2)],
      lambda x: slope_y(*long_slope, x) + 0.9, "CoinFly")
# A second beetle at the foot of the long slope, then spikes under a ledge.
left, right = point("Beetle2Left", 154.5, FLOOR + 0.5), point("Beetle2Right", 157.5, FLOOR + 0.5)
obj("Beetle2", "Beetle", 157, FLOOR + 0.5, {"EnemyPatrol.leftBound": ("object", left), "EnemyPatrol.rightBound": ("object", right)})
coins("FlatCoin", [153.5, 155.5], at(FLOOR + 0.9))
for i, x in enumerate((159.5, 160.5, 161.5, 162.5)):
    obj("Spikes%d" % (i + 1), "Spikes", x, FLOOR + 0.5)
coins("SpikeLedgeCoin", [159.5, 161.5, 163.5], at(FLOOR + 2.9))
obj("LastPitCoin0", "Coin", 166.5, FLOOR + 7.2)  # high: the double jump crosses here
obj("LastPitCoin1", "Coin", 169.5, FLOOR + 7.4)
foot, t0, t1, far, rise = HILLS[1]
coins("Hill2UpCoin", [foot + 1.5 + 2 * k for k in range(3)], lambda x: slope_y(*slopes[2], x) + 0.9)
coins("EndCoin", [182.5, 184.5, 186.5], at(FLOOR + rise + 0.9))
obj("Exit", "Exit", 191.5, FLOOR + rise + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, FLOOR + rise)
# Clean-up volumes: under every pit, and all round the map so nothing falls or flies forever.
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level12.tmj"), MAP.doc(), "tools/maps/make_level12.py", ARGS.force)

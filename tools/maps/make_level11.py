#!/usr/bin/env python3
# Look: dusk.
"""Writes assets/maps/Level11.tmj, the level of one-way platforms and slopes, as a Tiled map.

Left to right: one-way ledges over safe ground, a first hill of slopes, a pit crossed on a
one-way ledge, a ledge over spikes, a climb of one-way ledges to a high shelf with a long slope
down, stepping ledges over a wide pit, a last hill with thorns at its foot, then the exit.
Slopes are polylines without a class (ground edges); tiles drawn along them show the surface.
The map is meant to be edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level11.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level11.tmj.")

W, H = 154, 24
SURFACE = 18            # row of the ground's top tile; its top is at world y = H - SURFACE = 6
FLOOR = H - SURFACE
T = mapkit.TILES

MAP = mapkit.Map(W, H, T, look="dusk")
ground, deco = MAP.ground, MAP.deco
put, obj, column = MAP.put, MAP.obj, MAP.column

# Hills: (foot x, top start x, top end x, far foot x, rise in tiles). Slopes rise one tile in two.
HILLS = ((27, 35, 41, 49, 4), (125, 131, 135, 141, 3))
# The high shelf climbed by one-way ledges, and the long slope down from it.
SHELF = (85, 93, 8)     # columns [c0, c1) raised this many tiles
DOWN = (93, 107)        # the slope from the shelf's top down to the floor
PITS = ((52, 59), (111, 123))

heights = {c: SURFACE for c in range(W)}
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None

hill_segments = []
for foot, t0, t1, far, rise in HILLS:
    hill_segments.append(((foot, FLOOR), (t0, FLOOR + rise)))
    hill_segments.append(((t1, FLOOR + rise), (far, FLOOR)))
    for c in range(t0, t1): heights[c] = SURFACE - rise
for c in range(SHELF[0], SHELF[1]): heights[c] = SURFACE - SHELF[2]
down_segment = ((DOWN[0], FLOOR + SHELF[2]), (DOWN[1], FLOOR))
slopes = hill_segments + [down_segment]
sloped = MAP.step_under_slopes(heights, slopes)

MAP.lay_ground(heights)
# Dirt, not grass or walls, under the slopes; the tiles along the line carry the grass.
for c, h in sloped.items():
    column(c, h)
for foot, t0, t1, far, rise in HILLS:
    for c in range(t0, t1):
        put(ground, c, heights[c], "top_1" if c % 6 == 3 else "top")
        for r in range(heights[c] + 1, H):
            put(ground, c, r, "fill_1" if (c * 7 + r) % 5 == 0 else "fill")


LEDGES = [(14, 20, FLOOR + 2),          # over safe ground: jump up through it
          (22, 26, FLOOR + 4),          # and on up to a higher one
          (54, 57, FLOOR + 1),          # a stepping ledge in the first pit
          (61, 68, FLOOR + 2),          # over the spikes
          (70, 77, FLOOR + 2),          # the climb to the shelf, each ledge jumped up through
          (74, 81, FLOOR + 4),
          (78, 85, FLOOR + 6),
          (86, 90, FLOOR + 11),         # a secret over the shelf: the double jump reaches it
          (36, 40, FLOOR + 7),          # a secret over the first hill
          (113, 116, FLOOR + 2),        # stepping ledges over the wide pit
          (118, 121, FLOOR + 3)]
for c0, c1, top in LEDGES:
    MAP.ledge(c0, c1, top)

# Border walls so nothing walks off the map's ends.
for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

for c, t in ((5, "thistle"), (10, "grass"), (21, "flowers"), (37, "mushroom"), (46, "grass"), (60, "rock"),
             (70, "bush"), (88, "flowers"), (91, "grass"), (123, "rock"), (133, "thistle"), (143, "flowers"),
             (147, "bush")):
    if heights.get(c) is not None and c not in sloped:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]


for i, (foot, t0, t1, far, rise) in enumerate(HILLS):
    top = FLOOR + rise
    MAP.polyline("Hill%d" % (i + 1), [(foot - 2, FLOOR), (foot, FLOOR), (t0, top), (t1, top), (far, FLOOR), (far + 2, FLOOR)])
    MAP.slope_tiles("Hill%dUp" % (i + 1), (foot, FLOOR), (t0, top))
    MAP.slope_tiles("Hill%dDown" % (i + 1), (t1, top), (far, FLOOR))
MAP.polyline("LongSlope", [(SHELF[0], FLOOR + SHELF[2]), down_segment[0], down_segment[1], (DOWN[1] + 1, FLOOR)])
MAP.slope_tiles("LongSlope", down_segment[0], down_segment[1])


def coin_line(name, xs, y_of, cls="Coin"):
    for i, x in enumerate(xs):
        obj("%s%d" % (name, i), cls, x, y_of(x))


MAP.player_start(3, FLOOR + 0.7)
coin_line("StartCoin", [6.5, 8.5, 10.5], lambda x: FLOOR + 0.9)
coin_line("LedgeCoin", [14.5, 16.5, 18.5], lambda x: FLOOR + 2.9)
coin_line("HighLedgeCoin", [22.5, 24.5], lambda x: FLOOR + 4.9)
for i, (foot, t0, t1, far, rise) in enumerate(HILLS):
    up = [foot + 1.5 + 2 * k for k in range((t0 - foot) // 2)]
    down = [t1 + 1.5 + 2 * k for k in range((far - t1) // 2)]
    coin_line("Hill%dUpCoin" % (i + 1), up, lambda x, a=((foot, FLOOR), (t0, FLOOR + rise)): mapkit.slope_y(*a, x) + 0.9)
    coin_line("Hill%dDownCoin" % (i + 1), down, lambda x, a=((t1, FLOOR + rise), (far, FLOOR)): mapkit.slope_y(*a, x) + 0.9,
              "CoinFly")
obj("HillSecretCoin", "BigCoin", 38, FLOOR + 7.8)
coin_line("PitCoin", [53.5, 55.5, 57.5], lambda x: FLOOR + 2.6)
obj("Spikes1", "Spikes", 63.5, FLOOR + 0.5)
obj("Spikes2", "Spikes", 64.5, FLOOR + 0.5)
obj("Spikes3", "Spikes", 65.5, FLOOR + 0.5)
coin_line("SpikeLedgeCoin", [62.5, 64.5, 66.5], lambda x: FLOOR + 2.9)
for i, (x, top) in enumerate(((72.5, 2), (77.5, 4), (81.5, 6))):
    obj("ClimbCoin%d" % i, "Coin", x, FLOOR + top + 0.9)
obj("ShelfSecretCoin", "BigCoin", 88, FLOOR + 11.8)
coin_line("ShelfCoin", [86.5, 88.5, 90.5], lambda x: FLOOR + SHELF[2] + 0.9)
coin_line("LongSlopeCoin", [DOWN[0] + 1.5 + 2 * k for k in range((DOWN[1] - DOWN[0]) // 2)], lambda x: mapkit.slope_y(*down_segment, x) + 0.9,
          "CoinFly")
obj("StoneCoin0", "Coin", 114.5, FLOOR + 2.9)
obj("StoneCoin1", "Coin", 119.5, FLOOR + 3.9)
obj("Thorns1", "Thorns", 144.5, FLOOR + 0.3)
coin_line("EndCoin", [147.5, 149.0], lambda x: FLOOR + 0.9)
obj("Exit", "Exit", 150.5, FLOOR + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, FLOOR)
# Clean-up volumes: under every pit, and all round the map so nothing falls or flies forever.
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level11.tmj"), MAP.doc(), "tools/maps/make_level11.py", ARGS.force)

#!/usr/bin/env python3
# Look: meadow.
"""Writes assets/maps/Level4.tmj, the fourth meadow level, as a Tiled map.

Moving platforms shuttle between two markers and carry whoever stands on them. The first glides
over solid ground; the next bridges a pit too wide to jump, flush with its edges; a lift climbs a
cliff to a plateau with a beetle; two platforms out of step cross a wide pit from above; walkers
and crates guard the ground after it; a last lift rises over the final pit. Big coins wait on a
ledge over the first lift and on a perch over the wide pit's far side.
The map is meant to be opened and edited in Tiled; this script laid out its first version.
Run from the project root: python3 tools/maps/make_level4.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import mapkit  # noqa: E402

ARGS = generated.options("Writes assets/maps/Level4.tmj.")

W, H = 160, 20          # tiles
SURFACE = 14            # row of the ground's top tile
FLOOR = H - SURFACE     # world y of the ground's top
T = mapkit.TILES

MAP = mapkit.Map(W, H, T)
ground, deco = MAP.ground, MAP.deco
put, obj = MAP.put, MAP.obj

PITS = ((30, 39), (64, 81), (120, 130))
CLIFF = 6               # the plateau's height over the ground
heights = {c: SURFACE for c in range(W)}
for c0, c1 in PITS:
    for c in range(c0, c1): heights[c] = None
for c in range(49, 64): heights[c] = SURFACE - CLIFF   # the plateau, reached by the lift
MAP.lay_ground(heights)

# A brick ledge over the lift's top, left of it: the first secret.
LEDGE = (42, 46, SURFACE - CLIFF - 3)
for c in range(LEDGE[0], LEDGE[1]):
    put(ground, c, LEDGE[2], "brick_top")
# A perch over the landing after the wide pit: the second.
PERCH = (82, 85, SURFACE - 5)
for c in range(PERCH[0], PERCH[1]):
    put(ground, c, PERCH[2], "brick_top")

for r in range(0, H):
    put(ground, 0, r, "brick")
    put(ground, W - 1, r, "brick")

for c, t in ((5, "thistle"), (11, "grass"), (19, "flowers"), (26, "bush"), (43, "mushroom"), (52, "grass"),
             (58, "rock"), (85, "flowers"), (96, "thistle"), (104, "grass"), (113, "bush"), (134, "flowers"),
             (141, "mushroom"), (147, "thistle"), (153, "grass")):
    if heights.get(c) is not None:
        put(deco, c, heights[c] - 1, t)


def surface(c):
    return H - heights[c]  # world y of the top of the ground at column c


def platform(name, a, b, speed=2.0, start_at_b=True):
    """A platform shuttling between points a and b (its centre), starting at a and heading for b."""
    pa = obj(name + "A", "", a[0], a[1])
    pb = obj(name + "B", "", b[0], b[1])
    obj(name, "MovingPlatform", a[0], a[1], {
        "MovingPlatform.pos1": ("object", pa), "MovingPlatform.pos2": ("object", pb),
        "MovingPlatform.startPos": ("object", pb if start_at_b else pa), "MovingPlatform.speed": ("float", speed)})


def coins(prefix, xs, y, kind="Coin"):
    for i, x in enumerate(xs):
        obj("%s%d" % (prefix, i), kind, x, y)


# A platform's top is 0.35 over its centre.
TOP = 0.35
MAP.player_start(3, FLOOR + 0.7)
coins("StartCoin", [c + 0.5 for c in range(6, 12)], FLOOR + 0.9)
# First meeting: a platform over solid ground; coins over its path reward a ride.
platform("Glider", (15, FLOOR + 1.6), (24, FLOOR + 1.6))
coins("GliderCoin", [c + 0.5 for c in range(16, 24, 2)], FLOOR + 1.6 + TOP + 0.9)
# A pit too wide to jump; the platform comes flush with both edges.
platform("Ferry", (31.5, FLOOR - TOP), (37.5, FLOOR - TOP))
coins("FerryCoin", (32.5, 34.5, 36.5), FLOOR + 1.0)
# The lift up the cliff, and the ledge over its top.
# It stops a step over the ground (a hop gets on) and a little over the plateau.
platform("Lift", (47.5, FLOOR + CLIFF + 0.5 - TOP), (47.5, FLOOR + 1.5 - TOP))
for i, y in enumerate((FLOOR + 2.5, FLOOR + 4.0, FLOOR + 5.5)):
    obj("LiftCoin%d" % i, "Coin", 46.8, y)
obj("BigCoin1", "BigCoin", 43.5, H - LEDGE[2] + 0.7)
coins("LedgeCoin", (42.5, 44.5), H - LEDGE[2] + 0.6)
# A beetle on the plateau.
left = obj("BeetleLeft", "", 51, surface(51))
right = obj("BeetleRight", "", 62, surface(62))
obj("Beetle", "Beetle", 58, surface(58) + 0.4,
    {"EnemyPatrol.leftBound": ("object", left), "EnemyPatrol.rightBound": ("object", right)})
coins("PlateauCoin", [c + 0.5 for c in range(51, 63, 2)], surface(51) + 0.9)
# The wide pit, crossed from the plateau on two platforms out of step.
platform("StepA", (67, FLOOR + 2), (71, FLOOR + 2), 2.0)
platform("StepB", (77, FLOOR + 2), (73, FLOOR + 2), 2.0)
coins("StepCoin", (67, 69, 71, 73, 75), FLOOR + 2 + TOP + 0.9)
obj("StepCoin5", "Coin", 76.9, FLOOR + 6.0)  # on the way up to the perch
obj("BigCoin2", "BigCoin", 83, H - PERCH[2] + 0.6)
# Walkers and crates on the ground after it.
obj("PenCrateA", "Crate", 86.5, FLOOR + 0.5)
obj("PenCrateB", "Crate", 99.5, FLOOR + 0.5)
for name, x, speed in (("Walker1", 90.5, 2), ("Walker2", 96.5, -2)):
    obj(name, "BeetleWalker", x, FLOOR + 0.4, {"SimpleMovement.speed": ("float", speed)})
coins("PenCoin", [c + 0.5 for c in range(88, 99, 2)], FLOOR + 2.0)
obj("Crate1", "Crate", 108.5, FLOOR + 3.5)
coins("CrateCoin", (107.5, 108.5, 109.5), FLOOR + 5.4)
# The last pit: a lift rises and sinks in its middle.
platform("LastLift", (125, FLOOR - 1.5), (125, FLOOR + 2.5), 1.5)
for i, (x, y) in enumerate(((122, FLOOR + 3.8), (125.6, FLOOR + 3.8), (127.9, FLOOR + 6.8))):
    obj("LastPitCoin%d" % i, "Coin", x, y)
coins("EndCoin", [c + 0.5 for c in range(134, 146, 2)], FLOOR + 0.9, "CoinFly")
obj("Exit", "Exit", 152.5, FLOOR + 1.0)
obj("BoundLeft", "", 1, FLOOR)
obj("BoundRight", "", W - 1, FLOOR)
MAP.pit_kill_zones(PITS)
MAP.kill_all_round()


generated.write_map(os.path.join(ARGS.out, "assets", "maps", "Level4.tmj"), MAP.doc(), "tools/maps/make_level4.py", ARGS.force)

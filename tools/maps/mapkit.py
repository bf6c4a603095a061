"""What the level map generators share: the two tile grids, placed objects, the clean-up volumes
all round the map and the Tiled document. Coordinates are world units (one per 32 px tile, y up)."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import looks  # noqa: E402


def slope_y(a, b, x):
    """The height at x of the line from world point a to b."""
    (x0, y0), (x1, y1) = a, b
    return y0 + (y1 - y0) * (x - x0) / float(x1 - x0)


# Tile names and their ids, the same in every look's tileset.
TILES = {"top_left": 0, "top": 1, "top_right": 2, "single": 3, "left": 4, "fill": 5, "right": 6, "fill_1": 7,
         "top_1": 11, "plat_l": 12, "plat_m": 13, "plat_r": 14, "stone": 15, "spikes": 16, "water_top": 17, "water": 18,
         "brick": 20, "brick_top": 21, "grass": 26, "thistle": 27, "flowers": 28, "bush": 29, "mushroom": 30, "rock": 31}


class Map:
    def __init__(self, width, height, tiles=TILES, look="meadow"):
        """`look` picks the tileset (meadow, forest, dusk); every look has the same tile ids."""
        self.tileset = looks.get(look)["tileset"]
        self.W, self.H = width, height
        self.tiles = tiles  # tile name -> index in tiles.tsj
        self.ground = [[0] * width for _ in range(height)]
        self.deco = [[0] * width for _ in range(height)]
        self.objects = []
        self.next_id = 1
        self.start = None  # the player's start, where the coin count is emptied

    def put(self, layer, col, row, tile):
        if 0 <= col < self.W and 0 <= row < self.H:
            layer[row][col] = self.tiles[tile] + 1

    def column(self, col, top):
        """Ground from row `top` down to the bottom of the map."""
        for r in range(top, self.H):
            self.put(self.ground, col, r, "fill_1" if (col * 7 + r) % 5 == 0 else "fill")

    def lay_ground(self, heights):
        """Ground under each column's surface row (None: a pit), with edge tiles at the tops and
        walls down the sides of steps, only above the lower neighbour's surface (below it the
        dirt runs on, with no seam)."""
        for c in range(self.W):
            h = heights[c]
            if h is None:
                continue
            self.column(c, h + 1)
            left_open = c == 0 or heights.get(c - 1) is None or heights[c - 1] > h
            right_open = c == self.W - 1 or heights.get(c + 1) is None or heights[c + 1] > h
            top = "single" if left_open and right_open else "top_left" if left_open else "top_right" if right_open else (
                "top_1" if c % 6 == 3 else "top")
            self.put(self.ground, c, h, top)
            for side, nb in ((-1, c - 1), (1, c + 1)):
                nh = heights.get(nb)
                if nh is not None and nh > h:
                    for r in range(h + 1, nh):
                        self.put(self.ground, c, r, "left" if side < 0 else "right")

    def obj(self, name, cls, x, y, props=None, w=0, h=0):
        """A point, or a w x h rectangle centred on (x, y); returns its object id."""
        px, py = x * 32, (self.H - y) * 32
        o = {"id": self.next_id, "name": name, "type": cls, "rotation": 0, "visible": True, "x": px, "y": py,
             "width": w * 32, "height": h * 32}
        if w == 0 and h == 0:
            o["point"] = True
        else:  # rectangles are placed by their top-left corner
            o["x"], o["y"] = px - w * 16, py - h * 16
        # A rectangle's size is its collider's: a size property saying the same is left out.
        props = {k: v for k, v in (props or {}).items() if not (k == "BoxCollider2D.size" and w and h and
                                                                json.loads(v[1]) == [w, h])}
        if props:
            o["properties"] = [{"name": k, "type": t, "value": v} for k, (t, v) in props.items()]
        self.next_id += 1
        self.objects.append(o)
        return o["id"]

    def player_start(self, x, y):
        """The player, and a "CoinToZero" volume over the spot (written last, after everything
        else): each attempt, the first and every restart, counts its own coins for the stars."""
        self.obj("Player", "Player", x, y)
        self.start = (x, y)

    def _start_volume(self, oid):
        x, y = self.start
        return {"id": oid, "name": "StartCoinToZero", "type": "CoinToZero", "rotation": 0, "visible": True,
                "x": (x - 1) * 32, "y": (self.H - y - 1) * 32, "width": 64, "height": 64}

    def step_under_slopes(self, heights, slopes):
        """Raises each column under a slope ((x0, y0), (x1, y1) in world units) to the whole tiles
        below the slope's lowest point over it; the slope itself is the surface. Returns those
        columns with their surface rows."""
        sloped = {}
        for c in range(self.W):
            ys = [slope_y(a, b, x) for a, b in slopes for x in (max(c, a[0]), min(c + 1, b[0])) if max(c, a[0]) < min(c + 1, b[0])]
            if ys and heights[c] is not None:
                heights[c] = self.H - int(math.floor(min(ys) + 1e-6))
                sloped[c] = heights[c]
        return sloped

    def ledge(self, c0, c1, top):
        """A one-way ledge of platform tiles over columns [c0, c1), its top at world y `top`."""
        for c in range(c0, c1):
            self.put(self.ground, c, self.H - top, "plat_l" if c == c0 else "plat_r" if c == c1 - 1 else "plat_m")

    def polyline(self, name, points):
        """Ground along world points (x, y): a polyline without a class, which the game makes edges."""
        x0, y0 = points[0]
        self.objects.append({"id": self.next_id, "name": name, "type": "", "rotation": 0, "visible": True, "x": x0 * 32,
                             "y": (self.H - y0) * 32, "width": 0, "height": 0,
                             "polyline": [{"x": (x - x0) * 32, "y": -(y - y0) * 32} for x, y in points]})
        self.next_id += 1

    def slope_tiles(self, name, a, b, tiles=("top", "fill")):
        """Tile objects turned to lie along a slope from world point a to b, in bands under it (grass
        on top, dirt below), drawn over the stepped ground tiles under the slope."""
        (xa, ya), (xb, yb) = a, b
        length = math.hypot(xb - xa, yb - ya)
        n = int(math.ceil(length - 1e-6))
        ux, uy = (xb - xa) / length, (yb - ya) / length
        deg = math.degrees(math.atan2(yb - ya, xb - xa))
        for band, tile in enumerate(tiles):
            for k in range(n):
                s = k * length / n
                # The tile's top-left corner, then Tiled's origin for tiles: the bottom-left corner.
                px, py = xa + ux * s + uy * band, ya + uy * s - ux * band
                ox, oy = px + uy, py - ux
                self.objects.append({"id": self.next_id, "name": "%s_%d_%d" % (name, band, k), "type": "", "rotation": -deg,
                                     "visible": True, "x": ox * 32, "y": (self.H - oy) * 32, "width": 32, "height": 32,
                                     "gid": self.tiles[tile] + 1,
                                     "properties": [{"name": "sortingOrder", "type": "int", "value": 1}]})
                self.next_id += 1

    def pit_kill_zones(self, pits):
        """A KillZone two tiles high at the bottom of each pit (columns [c0, c1)), named PitKill1..."""
        for i, (c0, c1) in enumerate(pits):
            self.obj("PitKill%d" % (i + 1), "KillZone", (c0 + c1) / 2.0, 1.0,
                     {"BoxCollider2D.size": ("string", "[%d, 2]" % (c1 - c0))}, c1 - c0, 2)

    def kill_all_round(self):
        """Clean-up volumes below, above and beside the map, so nothing falls or flies forever."""
        W, H = self.W, self.H
        self.obj("KillBottom", "KillZone", W / 2.0, -3, {"BoxCollider2D.size": ("string", "[%d, 2]" % (W + 20))}, W + 20, 2)
        self.obj("KillTop", "KillZone", W / 2.0, H + 12, {"BoxCollider2D.size": ("string", "[%d, 2]" % (W + 20))}, W + 20, 2)
        self.obj("KillLeft", "KillZone", -8, H / 2.0, {"BoxCollider2D.size": ("string", "[2, %d]" % (H + 30))}, 2, H + 30)
        self.obj("KillRight", "KillZone", W + 8, H / 2.0, {"BoxCollider2D.size": ("string", "[2, %d]" % (H + 30))}, 2, H + 30)

    def _layer(self, lid, name, grid, props):
        return {"id": lid, "name": name, "type": "tilelayer", "x": 0, "y": 0, "width": self.W, "height": self.H,
                "opacity": 1, "visible": True, "properties": props, "data": [v for row in grid for v in row]}

    def doc(self):
        """The map as Tiled 1.8 writes it: decoration, ground, then the objects."""
        objects, next_id = list(self.objects), self.next_id
        if self.start is not None:
            objects.append(self._start_volume(next_id))
            next_id += 1
        return {"type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": "orthogonal",
                "renderorder": "right-down", "infinite": False, "compressionlevel": -1, "width": self.W,
                "height": self.H, "tilewidth": 32, "tileheight": 32, "nextlayerid": 4, "nextobjectid": next_id,
                "tilesets": [{"firstgid": 1, "source": self.tileset}],
                "layers": [self._layer(1, "Deco", self.deco, [{"name": "collision", "type": "bool", "value": False},
                                                              {"name": "sortingOrder", "type": "int", "value": -1}]),
                           self._layer(2, "Ground", self.ground, []),
                           {"id": 3, "name": "Objects", "type": "objectgroup", "x": 0, "y": 0, "opacity": 1,
                            "visible": True, "draworder": "topdown", "objects": objects}]}

"""What the level map generators share: the two tile grids, placed objects, the clean-up volumes
all round the map and the Tiled document. Coordinates are world units (one per 32 px tile, y up)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import looks  # noqa: E402


class Map:
    def __init__(self, width, height, tiles, look="meadow"):
        """`look` picks the tileset (meadow, forest, dusk); every look has the same tile ids."""
        self.tileset = looks.get(look)["tileset"]
        self.W, self.H = width, height
        self.tiles = tiles  # tile name -> index in tiles.tsj
        self.ground = [[0] * width for _ in range(height)]
        self.deco = [[0] * width for _ in range(height)]
        self.objects = []
        self.next_id = 1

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
        if props:
            o["properties"] = [{"name": k, "type": t, "value": v} for k, (t, v) in props.items()]
        self.next_id += 1
        self.objects.append(o)
        return o["id"]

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
        return {"type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": "orthogonal",
                "renderorder": "right-down", "infinite": False, "compressionlevel": -1, "width": self.W,
                "height": self.H, "tilewidth": 32, "tileheight": 32, "nextlayerid": 4, "nextobjectid": self.next_id,
                "tilesets": [{"firstgid": 1, "source": self.tileset}],
                "layers": [self._layer(1, "Deco", self.deco, [{"name": "collision", "type": "bool", "value": False},
                                                              {"name": "sortingOrder", "type": "int", "value": -1}]),
                           self._layer(2, "Ground", self.ground, []),
                           {"id": 3, "name": "Objects", "type": "objectgroup", "x": 0, "y": 0, "opacity": 1,
                            "visible": True, "draworder": "topdown", "objects": self.objects}]}

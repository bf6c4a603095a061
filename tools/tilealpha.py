"""Which pixels of a map's tiles let what is behind them show: the tileset pictures' alpha, read
with Pillow (Debian's python3-pil), so any PNG an image editor writes will do: palette (with or
without transparency), grey, 16-bit, interlaced."""
import json
import os

try:
    from PIL import Image
except ImportError:  # a Python without Debian's packages (a virtualenv, pyenv)
    raise SystemExit("tools/tilealpha.py needs Pillow: apt-get install python3-pil (scripts/deps.sh does), "
                     "and run the tool with that Python (/usr/bin/python3)")

FLIPS = 0xE0000000  # Tiled's flip and rotation bits on a gid


def read_alpha(path):
    """(width, height, rows): each row a bytes object of the pixels' alpha (0 to 255), from the top."""
    try:
        with Image.open(path) as im:
            im.load()
            # RGBA whatever the file holds: a palette's transparency and a grey picture's alpha
            # come through, 16-bit channels are scaled to 8.
            if im.mode in ("I;16", "I;16B", "I;16L", "I"):
                im = im.point(lambda v: v / 257).convert("L")
            rgba = im.convert("RGBA")
    except (OSError, ValueError) as e:
        raise ValueError("%s: cannot be read as a picture: %s" % (path, e))
    w, h = rgba.size
    alpha = rgba.getchannel("A").tobytes()
    return w, h, [alpha[y * w:(y + 1) * w] for y in range(h)]


class Tiles:
    """The tiles of a map's tilesets, each as the rows of its alpha."""

    def __init__(self, map_path, doc):
        self.sets = []  # (firstgid, tile width, tile height, {local id: rows})
        for ts in doc.get("tilesets", []):
            source = ts.get("source")
            folder = os.path.dirname(map_path)
            if source:
                tsj = os.path.join(folder, source)
                with open(tsj) as f:
                    tileset = json.load(f)
                folder = os.path.dirname(tsj)
            else:
                tileset = ts
            tw, th = tileset["tilewidth"], tileset["tileheight"]
            margin, spacing, columns = tileset.get("margin", 0), tileset.get("spacing", 0), tileset["columns"]
            _, _, rows = read_alpha(os.path.join(folder, tileset["image"]))
            tiles = {}
            for t in range(tileset["tilecount"]):
                x0 = margin + (t % columns) * (tw + spacing)
                y0 = margin + (t // columns) * (th + spacing)
                tiles[t] = [rows[y][x0:x0 + tw] for y in range(y0, y0 + th)]
            self.sets.append((ts["firstgid"], tw, th, tiles))
        self.sets.sort(key=lambda s: -s[0])

    def opaque_below(self, gid, fraction):
        """Whether the tile `gid` is fully opaque from `fraction` of its height (0: the top)
        down; an empty cell or an unknown tile is not."""
        if not gid:
            return False
        base, flips = gid & ~FLIPS, gid & FLIPS
        for first, _, th, tiles in self.sets:
            if base >= first:
                rows = tiles.get(base - first)
                if rows is None:
                    return False
                # A flipped or turned tile is judged whole: its rows are not where they were.
                # A row over: the picture's edges are rounded to whole pixels when drawn.
                start = 0 if flips else max(0, min(th, int(fraction * th)) - 1)
                return all(a == 255 for row in rows[start:] for a in row)
        return False

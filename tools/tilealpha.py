"""Which pixels of a map's tiles let what is behind them show: the tileset pictures' alpha, read
with the standard library alone (8-bit RGBA or RGB PNGs, not interlaced, as tools/artgen writes
them)."""
import json
import os
import struct
import zlib

FLIPS = 0xE0000000  # Tiled's flip and rotation bits on a gid


def read_alpha(path):
    """(width, height, rows): each row a bytes object of the pixels' alpha, from the top."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if not head:
        raise ValueError("%s: no image header" % path)
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit RGB or RGBA pictures without interlacing are read" % path)
    bpp = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), w * bpp
    prev, rows, i = bytearray(stride), [], 0
    for _ in range(h):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[3::4]) if bpp == 4 else bytes([255]) * w)
        prev = line
    return w, h, rows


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

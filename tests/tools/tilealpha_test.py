#!/usr/bin/env python3
"""The pit shade's alpha reader takes the PNGs image editors write: a palette with a transparent
entry, 16-bit grey, RGB without alpha; a file that is no picture is named."""
import os
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.join(SOURCE, "tools"))
import tilealpha  # noqa: E402
from PIL import Image  # noqa: E402

failures = []
with tempfile.TemporaryDirectory() as d:
    rgba = Image.new("RGBA", (3, 2), (200, 40, 40, 255))
    rgba.putpixel((1, 0), (0, 0, 0, 0))
    pal = rgba.quantize(colors=4)
    pal.save(os.path.join(d, "palette.png"), transparency=pal.getpixel((1, 0)))
    Image.new("I;16", (3, 2), 40000).save(os.path.join(d, "grey16.png"))
    rgba.convert("RGB").save(os.path.join(d, "rgb.png"))
    with open(os.path.join(d, "text.png"), "w") as f:
        f.write("not a picture")
    cases = [("palette.png", [b"\xff\x00\xff", b"\xff\xff\xff"]), ("grey16.png", [b"\xff" * 3] * 2),
             ("rgb.png", [b"\xff" * 3] * 2)]
    for name, want in cases:
        got = tilealpha.read_alpha(os.path.join(d, name))
        if got != (3, 2, want):
            failures.append("%s: alpha %r, not %r" % (name, got, want))
    try:
        tilealpha.read_alpha(os.path.join(d, "text.png"))
        failures.append("text.png: read as a picture")
    except ValueError as e:
        if "text.png" not in str(e):
            failures.append("text.png: the message does not name the file: %s" % e)
for f in failures:
    print("FAIL:", f)
print("%d passed, %d failed" % (len(cases) + 1 - len(failures), len(failures)))
sys.exit(1 if failures else 0)

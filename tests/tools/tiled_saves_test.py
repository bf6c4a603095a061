#!/usr/bin/env python3
"""Every shipped map and tileset is committed as Tiled saves it: opened and saved again by Tiled
(a no-op `tiled --export-map json`, `--export-tileset json`), each comes out byte for byte the
same, so a designer's save in the editor shows only their own edit in the diff. Skipped where
the `tiled` program is missing."""
import filecmp
import glob
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77  # ctest's SKIP_RETURN_CODE for this test
SOURCE = os.path.abspath(sys.argv[1])
ASSETS = os.path.join(SOURCE, "assets")

tiled = shutil.which("tiled")
if not tiled:
    print("SKIPPED: the 'tiled' program is not installed (scripts/deps.sh installs it); the maps were not checked")
    sys.exit(SKIP)

failures = []
maps = sorted(glob.glob(os.path.join(ASSETS, "maps", "*.tmj"))) + sorted(glob.glob(os.path.join(ASSETS, "maps", "**", "*.tsj"), recursive=True))
if not any(m.endswith(".tmj") for m in maps) or not any(m.endswith(".tsj") for m in maps):
    failures.append("no maps or no tilesets found in %s" % os.path.join(ASSETS, "maps"))
with tempfile.TemporaryDirectory() as tmp:
    # The maps with what they refer to (tilesets, templates, pictures) where they lie in the
    # assets folder, so Tiled writes every relative path as it stands; the copy is saved beside
    # its map, never over a tracked file.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp, HOME=tmp)
    for entry in os.listdir(ASSETS):
        if entry != "maps":
            os.symlink(os.path.join(ASSETS, entry), os.path.join(tmp, entry))
    shutil.copytree(os.path.join(ASSETS, "maps"), os.path.join(tmp, "maps"))
    for path in maps:
        name = os.path.relpath(path, os.path.join(ASSETS, "maps"))
        src = os.path.join(tmp, "maps", name)
        out = os.path.join(os.path.dirname(src), "saved-" + os.path.basename(name))
        kind = "--export-tileset" if name.endswith(".tsj") else "--export-map"
        r = subprocess.run([tiled, kind, "json", src, out], env=env, capture_output=True, text=True, timeout=120)
        if r.returncode != 0 or not os.path.exists(out):
            failures.append("maps/%s: tiled could not save it (exit %d): %s" % (name, r.returncode, r.stderr.strip()))
        elif not filecmp.cmp(path, out, shallow=False):
            failures.append("maps/%s: Tiled saves it differently; open it in Tiled and save it (or run "
                            "QT_QPA_PLATFORM=offscreen tiled %s json $PWD/assets/maps/%s $PWD/assets/maps/%s)" % (name, kind, name, name))

for f in failures:
    print("FAIL:", f)
print("%d passed, %d failed" % (len(maps) - len(failures), len(failures)))
sys.exit(1 if failures else 0)

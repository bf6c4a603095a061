#!/usr/bin/env python3
"""Every shipped map and tileset is committed as Tiled saves it: opened and saved again by Tiled
(a no-op `tiled --export-map json`, `--export-tileset json`), each comes out byte for byte the
same, so a designer's save in the editor shows only their own edit in the diff. Skipped where
the `tiled` program is missing."""
import filecmp
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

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

    # A vector property is the project's class Vec2: Tiled keeps its "propertytype" only with the
    # project open, which its command line does not load. The editor, started with the project as
    # its last session and a script that saves the map it opens, must leave a map using
    # the class (tests/tools/maps/vectors.tmj, as the editor saved it) byte for byte the same.
    editor = os.path.join(tmp, "editor")
    os.makedirs(os.path.join(editor, ".config", "mapeditor.org"))
    os.makedirs(os.path.join(editor, ".config", "tiled", "extensions"))
    os.chmod(editor, 0o700)
    vectors = os.path.join(tmp, "maps", "vectors.tmj")
    saved = os.path.join(tmp, "maps", "saved-vectors.tmj")
    shutil.copyfile(os.path.join(SOURCE, "tests", "tools", "maps", "vectors.tmj"), vectors)
    with open(os.path.join(editor, "last.tiled-session"), "w") as f:
        json.dump({"project": os.path.join(SOURCE, "thistledown.tiled-project")}, f)
    with open(os.path.join(editor, ".config", "mapeditor.org", "tiled.conf"), "w") as f:
        f.write("[Project]\nLastSession=%s\n[Startup]\nRestorePreviousSession=true\n"
                "[Install]\nDisplayNews=false\nCheckForUpdates=false\n" % os.path.join(editor, "last.tiled-session"))
    with open(os.path.join(editor, ".config", "tiled", "extensions", "save.js"), "w") as f:
        f.write("tiled.assetOpened.connect(function(asset) {\n"
                "  if (asset.fileName == %s) tiled.mapFormat('json').write(asset, %s);\n"
                "});\n" % (json.dumps(vectors), json.dumps(saved)))
    # Tiled 1.8 does not quit from a script's first open: the editor is stopped once the save is
    # there and complete.
    editor_run = subprocess.Popen([tiled, vectors], env=dict(env, HOME=editor, XDG_RUNTIME_DIR=editor),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline, last = time.time() + 120, -1
    while time.time() < deadline and editor_run.poll() is None:
        size = os.path.getsize(saved) if os.path.exists(saved) else -1
        if size > 0 and size == last:
            break
        last = size
        time.sleep(0.5)
    if editor_run.poll() is None:
        editor_run.terminate()
        try:
            editor_run.wait(timeout=10)
        except subprocess.TimeoutExpired:
            editor_run.kill()
            editor_run.wait()
    maps.append(vectors)
    if not os.path.exists(saved):
        failures.append("tests/tools/maps/vectors.tmj: the editor did not save it")
    elif not filecmp.cmp(vectors, saved, shallow=False):
        with open(saved) as f:
            print(f.read())
        failures.append("tests/tools/maps/vectors.tmj: the editor with the project open saves its Vec2 properties "
                        "differently (as printed above); does thistledown.tiled-project define the class Vec2?")

for f in failures:
    print("FAIL:", f)
print("%d passed, %d failed" % (len(maps) - len(failures), len(failures)))
sys.exit(1 if failures else 0)

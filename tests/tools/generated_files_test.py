#!/usr/bin/env python3
"""The scene generator rewrites exactly the committed scenes and keeps a scene a person has edited;
the map scripts, a record of how each level was first laid out, never write over a map (the maps
are edited in Tiled)."""
import json
import os
import subprocess
import sys
import tempfile

SOURCE = sys.argv[1]
# The scene generator writes every level's scene; each level's map has the script that first laid it out.
LEVELS = range(1, 14)
SCENES = ["Sandbox", "TestLevel"] + ["Level%d" % n for n in LEVELS] + ["Boot", "MainMenu", "World_1"]
GENERATORS = {"tools/scenes/make_scenes.py": ["assets/scenes/%s.json" % s for s in SCENES]}
MAP_SCRIPTS = {"tools/maps/make_level%d.py" % n: "assets/maps/Level%d.tmj" % n for n in LEVELS}
failures = []


def run(tool, out, *extra):
    return subprocess.run([sys.executable, os.path.join(SOURCE, tool), "--out", out, *extra], cwd=SOURCE,
                          capture_output=True, text=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


with tempfile.TemporaryDirectory() as tmp:
    for tool, files in GENERATORS.items():
        r = run(tool, tmp)
        if r.returncode != 0:
            failures.append("%s into an empty folder: exit %d: %s" % (tool, r.returncode, r.stderr))
            continue
        for rel in files:
            if read(os.path.join(tmp, rel)) != read(os.path.join(SOURCE, rel)):
                failures.append("%s: the committed file differs from what %s writes; run it (or keep your edit and "
                                "drop the generator's part)" % (rel, tool))

    # Edits: the mark removed, or content changed under an intact mark. Each is kept, then --force replaces it.
    for tool, files in GENERATORS.items():
        target = os.path.join(tmp, files[-1])
        original = read(target)
        doc = json.loads(original)
        unmarked = {k: v for k, v in doc.items() if k != "generated"}
        if "properties" in unmarked:
            unmarked["properties"] = [p for p in unmarked["properties"] if p.get("name") != "generated"]
        edited = dict(doc)
        edited["edited"] = True
        for name, content in (("mark removed", unmarked), ("content edited", edited)):
            with open(target, "w") as f:
                json.dump(content, f)
            kept = read(target)
            r = run(tool, tmp)
            if r.returncode == 0 or read(target) != kept or files[-1] not in r.stderr.replace(os.sep, "/"):
                failures.append("%s, %s: exit %d, file %s, message %r" % (
                    tool, name, r.returncode, "kept" if read(target) == kept else "overwritten", r.stderr))
            r = run(tool, tmp, "--force")
            if r.returncode != 0 or read(target) != original:
                failures.append("%s, %s: --force did not write the generated file back" % (tool, name))

    # A map script lays its map out in an empty folder; over a map that is there (edited in
    # Tiled, say) it writes nothing, with --force too, and names the map it kept.
    for tool, rel in MAP_SCRIPTS.items():
        r = run(tool, tmp)
        target = os.path.join(tmp, rel)
        if r.returncode != 0 or not os.path.exists(target):
            failures.append("%s into an empty folder: exit %d: %s" % (tool, r.returncode, r.stderr))
            continue
        try:
            with open(target) as f:
                doc = json.load(f)
            if doc.get("type") != "map" or not doc.get("layers"):
                failures.append("%s: wrote no Tiled map" % tool)
        except ValueError as e:
            failures.append("%s: wrote no JSON: %s" % (tool, e))
        with open(target, "w") as f:
            f.write('{"edited": "in Tiled"}\n')
        for extra in ((), ("--force",)):
            r = run(tool, tmp, *extra)
            if r.returncode == 0 or read(target) != b'{"edited": "in Tiled"}\n' or rel not in r.stderr.replace(os.sep, "/"):
                failures.append("%s %s over an edited map: exit %d, file %s, message %r" % (
                    tool, " ".join(extra), r.returncode, "kept" if read(target) == b'{"edited": "in Tiled"}\n' else "overwritten",
                    r.stderr))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)

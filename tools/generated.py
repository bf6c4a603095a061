"""Marks files written by a generator, and refuses to overwrite one a person has edited.

A generated JSON file carries its mark inside: the generator's name and a digest of the rest of
the file. A file whose mark is gone, or whose content no longer matches its digest, was edited
by hand (or in Tiled) and is kept unless the generator is run with --force.
"""
import argparse
import hashlib
import json
import os
import sys


def digest(doc):
    return hashlib.sha256(json.dumps(doc, sort_keys=True, separators=(",", ":")).encode()).hexdigest()[:16]


def mark_text(tool, doc):
    return "written by %s; edit that, not this file (digest %s)" % (tool, digest(doc))


def options(description):
    p = argparse.ArgumentParser(description=description)
    p.add_argument("--out", default=".", help="project folder to write into (default: the current folder)")
    p.add_argument("--force", action="store_true", help="overwrite files that were edited by hand")
    return p.parse_args()


def write(path, doc, tool, force, read_mark, put_mark):
    """Writes `doc` (without its mark) to `path` with the mark put in by `put_mark`.

    `read_mark(old)` gives the mark of an existing document and that document without it, or
    (None, old) when it has none."""
    if os.path.exists(path) and not force:
        try:
            with open(path) as f:
                old = json.load(f)
        except (OSError, ValueError) as e:
            sys.exit("%s: cannot be read (%s); not overwritten (use --force)" % (path, e))
        mark, rest = read_mark(old)
        if mark is None:
            sys.exit("%s: has no generator mark, so it was edited by hand; not overwritten (use --force)" % path)
        if mark != mark_text(tool, rest):
            sys.exit("%s: was edited since %s wrote it; not overwritten (use --force)" % (path, tool))
    out = put_mark(doc, mark_text(tool, doc))
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w") as f:
        json.dump(out, f, indent=1)
        f.write("\n")


# The mark is a map property, which Tiled keeps; an edit in Tiled changes the digest.
def read_map_mark(old):
    props = old.get("properties", []) if isinstance(old, dict) else []
    mark = next((p.get("value") for p in props if isinstance(p, dict) and p.get("name") == "generated"), None)
    rest = dict(old)
    rest["properties"] = [p for p in props if not (isinstance(p, dict) and p.get("name") == "generated")]
    if not rest["properties"]:
        del rest["properties"]
    return mark, rest


def put_map_mark(d, mark):
    out = dict(d)
    out["properties"] = [{"name": "generated", "type": "string", "value": mark}] + d.get("properties", [])
    return out


def write_map(path, doc, tool, force):
    """A Tiled map, its mark kept in a map property."""
    write(path, doc, tool, force, read_map_mark, put_map_mark)

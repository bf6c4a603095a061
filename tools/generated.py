"""Marks files written by a generator, and refuses to overwrite one a person has edited; writes
the first layout of a level's map, never over a map that is there.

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


def write_map(path, doc, tool, force):
    """A Tiled map as its script first laid it out. The committed maps are the levels' source,
    edited in Tiled from then on, so an existing map is never overwritten, --force or not."""
    if os.path.exists(path):
        sys.exit("%s: exists and is kept: the map is the level's source, edited in Tiled; %s only records how it "
                 "was first laid out (write that elsewhere with --out DIR)" % (path, tool))
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")

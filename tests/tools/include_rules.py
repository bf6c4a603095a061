#!/usr/bin/env python3
"""The include rules between the folders of engine/ and game/ (see ARCHITECTURE.md, README).

Usage: include_rules.py SOURCE_DIR
Prints one line per forbidden include, as FILE:LINE: what is wrong, and exits 1 when there is any.
"""
import pathlib
import re
import sys

# Engine folders from the bottom up; a folder includes only its own and those before it.
# Folders on one rank (the ad stand-in draws as an overlay, as the UI does) do not include each other.
ENGINE_RANKS = [["platform"], ["core"], ["physics"], ["input"], ["audio"], ["render"], ["tween"], ["ui", "ads"], ["tiled"]]

# Game folders from the bottom up, the same way. `state` is the floor; the subsystems on the top
# rank reach each other through the shared instances, never through each other's files. The
# player reports to the level controller below it; the cameras, the ghost and the level
# controller read the player through `PlayerView` (presentation/), never PlayerCtrl.
GAME_RANKS = [["state"], ["presentation"], ["play"], ["player"], ["enemies", "objects", "menus", "ads"]]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc")


def ranks(table):
    return {folder: i for i, row in enumerate(table) for folder in row}


def folder_of(path, top):
    """The folder of a path under engine/ or game/ ('' for a file straight in it)."""
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) < 2 or parts[0] != top:
        return None
    return parts[1] if len(parts) > 2 else ""


def check_file(rel, lines):
    """The faults of one file: (line number, message) for each forbidden include."""
    top = pathlib.PurePosixPath(rel).parts[0]
    faults = []
    table = {"engine": ranks(ENGINE_RANKS), "game": ranks(GAME_RANKS)}.get(top)
    own = folder_of(rel, top)
    for number, text in enumerate(lines, 1):
        m = INCLUDE.match(text)
        if not m:
            continue
        target = m.group(1)
        target_top = pathlib.PurePosixPath(target).parts[0]
        if top == "engine" and target_top in ("game", "app"):
            faults.append((number, f"the engine includes {target_top}/ ({target})"))
            continue
        if top == "game" and target_top == "app":
            faults.append((number, f"the game includes app/ ({target})"))
            continue
        if table is None or target_top != top:
            continue
        theirs = folder_of(target, top)
        # Files straight in engine/ or game/ (the registration lists) wire every folder together.
        if own == "" or theirs == own:
            continue
        if theirs == "":
            faults.append((number, f"{top}/{own} includes {target}, which wires the folders together"))
            continue
        if own not in table or theirs not in table:
            unknown = own if own not in table else theirs
            faults.append((number, f"{top}/{unknown} has no place in the include order"))
            continue
        if table[theirs] > table[own]:
            faults.append((number, f"{top}/{own} includes {target} from {top}/{theirs}, a folder above it"))
        elif table[theirs] == table[own]:
            faults.append((number, f"{top}/{own} includes {target} from {top}/{theirs}, a folder beside it"))
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    count = 0
    for top in ("engine", "game"):
        if not (root / top).is_dir():
            print(f"{root / top}: no such folder", file=sys.stderr)
            return 2
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, message in check_file(rel, lines):
                print(f"{rel}:{number}: {message}")
                count += 1
    if count:
        print(f"{count} forbidden include(s); the order is in ARCHITECTURE.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

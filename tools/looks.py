"""The looks a level can wear, and what each one sets: the tileset a map uses and, in the level's
scene, the background, the music, the camera's clear colour and the pit shade. The art and the
tunes come from tools/artgen (scripts/make-art.sh); every look's tileset has the same tile ids
and properties, so a level's collision never depends on its look."""

LOOKS = {
    "meadow": {"tileset": "tiles.tsj", "background": "background", "music": "theme", "clear": "#8ec4de",
               "pit_shade": "pit_shade"},
    "forest": {"tileset": "tiles_forest.tsj", "background": "background_forest", "music": "theme_forest",
               "clear": "#20463e", "pit_shade": "pit_shade_forest"},
    "dusk": {"tileset": "tiles_dusk.tsj", "background": "background_dusk", "music": "theme_dusk",
             "clear": "#2a2a5a", "pit_shade": "pit_shade_dusk"},
}

# Times of day within a look, so that the levels wearing one look are told apart: a tint over
# the background (the far layer) and the same tint over the clear colour. The look as it is
# stands for its own hour; tiles, sprites and the HUD are never tinted, so their contrast holds.
TIMES = {
    "morning": "#ffe4c8",    # low, warm sun
    "afternoon": "#fff1a8",  # golden
    "evening": "#ffac86",    # sunset red
}


def tinted(colour, tint):
    """`colour` (#rrggbb) multiplied by `tint` (#rrggbb), as the sprite tint draws it."""
    c = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    t = [int(tint[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(a * b / 255) for a, b in zip(c, t))


def get(look):
    """The settings of a look by name; an unknown name is a ValueError listing the known ones."""
    if look not in LOOKS:
        raise ValueError("unknown look %r (looks: %s)" % (look, ", ".join(LOOKS)))
    return LOOKS[look]


def of_tileset(source):
    """The look whose tileset a map names (its file name, any folder), or None."""
    name = source.replace("\\", "/").rsplit("/", 1)[-1]
    return next((k for k, v in LOOKS.items() if v["tileset"] == name), None)

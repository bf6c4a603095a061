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


def get(look):
    """The settings of a look by name; an unknown name is a ValueError listing the known ones."""
    if look not in LOOKS:
        raise ValueError("unknown look %r (looks: %s)" % (look, ", ".join(LOOKS)))
    return LOOKS[look]


def of_tileset(source):
    """The look whose tileset a map names (its file name, any folder), or None."""
    name = source.replace("\\", "/").rsplit("/", 1)[-1]
    return next((k for k, v in LOOKS.items() if v["tileset"] == name), None)

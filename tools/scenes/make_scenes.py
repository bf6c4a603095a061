#!/usr/bin/env python3
"""Writes the level scene files that share one layout: camera, player, HUD and controllers.

Level content (ground, pick-ups, hazards) comes from each level's Tiled map; this script only
writes the scene around it. Run it from the project root after changing the shared layout:
    python3 tools/scenes/make_scenes.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402
import looks  # noqa: E402

TOOL = "tools/scenes/make_scenes.py"
ARGS = None

CLIPS = ["playerJump", "coinPickup", "fireBullets", "enemyExplosion", "breakCrates",
         "waterSplash", "powerUp", "keyFound", "enemyHit", "playerDied"]


# The level-complete panel of each numbered level: stars from coins (three from `three`, two
# from `two`, one up to `one`), the next level opens from a score of `next_score`.
# Level k keeps its stars in entry k - 1 of the record's level table. A new level adds its row
# here and passes number=k to map_level; without one a scene gets the practice panel.
LEVEL_COMPLETE = {
    # Level1 has 28 coins (10 points each) and one stinger (100): three stars for all but three
    # coins; Level2 opens from 150 points, about half of what the level holds.
    1: {"three": 25, "two": 18, "one": 17, "next_score": 150},
    # Level2 has 45 coins, 2 big coins (50 points each) and 6 beetles (100 points a stomp): three
    # stars need the perch over the last pit or the ledge over the meadow; Level3 opens from
    # 400 points (a few stomps and most coins).
    2: {"three": 40, "two": 30, "one": 29, "next_score": 400},
    # Level3 has 42 coins, 2 big coins, 4 walkers and a beetle: three stars need the roof over
    # the corridor or its coins below, and the crate tower; Level4 opens from 400 points.
    3: {"three": 38, "two": 28, "one": 27, "next_score": 400},
    # Level4 has 48 coins, 2 big coins, 2 walkers and a beetle: three stars need the perch
    # after the wide pit or the glider's coins, and most of the rest; Level5 opens from 450 points.
    4: {"three": 41, "two": 31, "one": 30, "next_score": 450},
    # Level5 has 40 coins and two big coins on ledges above its pits: three stars miss at most
    # a few coins or one big coin.
    5: {"three": 38, "two": 28, "one": 27, "next_score": 220},
    # Level6 has 47 coins and three big coins (over the first lake, on the basin's floor, at the
    # top of the stair): three stars for all but three.
    6: {"three": 47, "two": 36, "one": 35, "next_score": 280},
    # Level7 has 54 coins and three big coins, and each shot enemy or thorn leaves a big coin: three
    # stars for all but five of what is placed, or fewer with shots.
    7: {"three": 52, "two": 40, "one": 39, "next_score": 320},
    # Level8 has 56 coins (two of them big, 640 points with them, 100 more a stomped beetle):
    # three stars for all but seven; Level9 opens from 300 points.
    8: {"three": 49, "two": 37, "one": 36, "next_score": 300},
    # Level9 has 67 coins (two of them big, 750 points with them): three stars for all but seven,
    # the shelf secrets among them; Level10 opens from 350 points.
    9: {"three": 60, "two": 45, "one": 44, "next_score": 350},
    # Level10 has 39 coins (two of them big, 470 points with them): three stars for all but
    # three; Level11 opens from 220 points.
    10: {"three": 36, "two": 27, "one": 26, "next_score": 220},
    # Level11 has 45 coins and two big coins, each a double jump over the first hill and the
    # shelf: three stars for all but three; Level12 opens from 250 points, about half of a run.
    11: {"three": 44, "two": 32, "one": 31, "next_score": 250},
    # Level12 has 58 coins and three big coins (shot beetles drop more): three stars for all but
    # four of the map's; Level13 opens from 350 points, about half of a run.
    12: {"three": 57, "two": 42, "one": 41, "next_score": 350},
    # Level13 (the boss) has 25 coins and a big coin, more big coins from shot beetles: three
    # stars for all but a few. It is the last level: beating the boss always opens Next, which
    # goes on to the ending.
    13: {"three": 22, "two": 16, "one": 15, "next_score": 0},
}


# Between levels, never during one: the level-complete panel's next and menu buttons.
INTERSTITIAL = {"target": "AdsCtrl:AdsCtrl", "method": "ShowInterstitial"}


def complete_panel(number, three, two, one, next_score, start_delay=0.6, delay=0.5):
    """Overrides of the HUD's level-complete panel for level `number` (None: a practice scene)."""
    # A practice panel is entry -1: it rates the run but keeps nothing in the level table, whose
    # entries all belong to numbered levels (a designer's Level14 uses entry 13).
    fields = {"levelNumber": -1 if number is None else number - 1, "ScoreForThreeStars": three,
              "ScoreForTwoStars": two, "ScoreForOneStar": one, "ScoreForNextLevel": next_score,
              "animStartDelay": start_delay, "animDelay": delay}
    nxt = "World_1" if number is None else "Ending" if number >= 13 else "Level%d" % (number + 1)
    return [{"object": "PanelLevelComplete", "component": "LevelCompleteCtrl", "fields": fields},
            {"object": "PanelLevelComplete/btn_Next", "component": "Button", "fields": {"onClick": [
                INTERSTITIAL, {"target": ".:SceneChanger", "method": "LoadScene", "argument": nxt}]}}]


def practice_panel():
    # Practice scenes record nothing a level button shows and open nothing.
    return complete_panel(None, 3, 2, 1, 1 << 30)


def look_overrides(look, time=None):
    """The level camera's clear colour and background for a look at a time of day (looks.TIMES;
    None: the look's own); the template holds the meadow's."""
    settings = looks.get(look)
    if settings is looks.LOOKS["meadow"] and time is None:
        return []
    if time is not None and time not in looks.TIMES:
        raise ValueError("unknown time of day %r (times: %s)" % (time, ", ".join(looks.TIMES)))
    clear = looks.tinted(settings["clear"], looks.TIMES[time]) if time else settings["clear"]
    background = {"sprite": settings["background"]}
    if time:
        background["color"] = looks.TIMES[time]
    return [{"component": "Camera", "fields": {"backgroundColor": clear}},
            {"object": "Background", "component": "SpriteRenderer", "fields": background}]


def level_objects(player_pos, max_time=150, game_fields=None, camera=(0, 2), panel=None, look="meadow", time=None):
    ui = {"txtCoinCount": "HUD/txt_CoinCount:Text", "txtScore": "HUD/txt_Score:Text", "txtTimer": "HUD/txt_Timer:Text",
          "key0": "HUD/key0:Image", "key1": "HUD/key1:Image", "key2": "HUD/key2:Image", "pause": "HUD/btn_Pause:Image",
          "key0Full": "key_slot_full", "key1Full": "key_slot_full", "key2Full": "key_slot_full",
          "emptyHeart": "heart_empty", "fullHeart": "heart_full", "bossHealth": "HUD/BossHealth:Slider",
          "panelGameOver": "HUD/PanelGameOver", "levelCompleteMenu": "HUD/PanelLevelComplete",
          "panelMobileUI": "HUD/PanelMobileUI", "panelPause": "HUD/PanelPause"}
    for i in range(1, 10):
        ui["heart%d" % i] = "HUD/heart%d:Image" % i
    fields = {"restartDelay": 2, "maxTime": max_time, "coinValue": 10, "bigCoinValue": 50, "enemyValue": 100,
              "bigCoin": "BigCoin", "player": "Player", "ui": ui}
    fields.update({"timeUpCue": "HUD/txt_TimeUp", "endPanelsOwnScreen": True})
    fields.update(game_fields or {})
    objects = [
        {"template": "LevelCamera", "position": [player_pos[0] if player_pos else camera[0], camera[1], -10], "overrides": [
            {"component": "CameraCtrl", "fields": {"player": "Player:Transform"}},
            {"component": "CameraVertical", "fields": {"player": "Player:Transform"}},
            {"object": "Background", "component": "Parallax", "fields": {"player": "Player"}}] + look_overrides(look, time)},
        {"template": "HUD", "overrides": [
            {"object": "PanelMobileUI", "component": "MobileUICtrl", "fields": {"player": "Player"}}] +
            (panel or practice_panel())},
        {"name": "SFX", "components": [{"type": "SFXCtrl", "fields": {"sfx": {
            "sfx_coin_pickup": "SFX_CoinPickup", "sfx_bullet_pickup": "SFX_BulletPickup",
            "sfx_playerLandsp": "SFX_PlayerLands", "sfx_fragment_1": "SFX_Fragment1", "sfx_fragment_2": "SFX_Fragment2",
            "sfx_splash": "SFX_Splash", "sfx_enemy_explosion": "SFX_EnemyExplosion"},
            "key0": "Main Camera/Key0Pos:Transform", "key1": "Main Camera/Key1Pos:Transform",
            "key2": "Main Camera/Key2Pos:Transform"}}]},
        {"name": "BGMusic", "components": [{"type": "AudioSource", "fields": {
            "clip": looks.get(look)["music"], "loop": True, "playOnAwake": True, "isMusic": True, "volume": 0.4}}]},
        {"name": "Audio", "components": [{"type": "AudioCtrl", "fields": {
            "effectsVolume": 0.5, "playerAudio": {c: c for c in CLIPS}, "player": "Player:Transform", "BGMusic": "BGMusic",
            "btnSound": "HUD/PanelPause/btn_Sound", "btnMusic": "HUD/PanelPause/btn_Music",
            "imgSoundOn": "btn_sound_on", "imgSoundOff": "btn_sound_off",
            "imgMusicOn": "btn_music_on", "imgMusicOff": "btn_music_off"}}]},
        {"name": "GameCtrl", "components": [{"type": "GameCtrl", "fields": fields}]},
        # The best run's ghost: a sprite that touches nothing, drawn under the player.
        {"template": "Ghost", "overrides": [{"component": "GhostCtrl", "fields": {"player": "Player"}}]},
    ]
    # Levels never show the banner; the menus show it.
    objects.append({"name": "Ads", "components": [{"type": "SceneBanner", "fields": {"show": False}}]})
    if player_pos is not None:
        objects.insert(1, {"template": "Player", "position": player_pos})
    return objects


def write(name, doc):
    def read_mark(old):
        rest = {k: v for k, v in old.items() if k != "generated"} if isinstance(old, dict) else old
        return (old.get("generated") if isinstance(old, dict) else None), rest
    generated.write(os.path.join(ARGS.out, "assets", "scenes", name + ".json"), doc, TOOL, ARGS.force, read_mark,
                    lambda d, mark: dict({"generated": mark}, **d))


def tile(name, frame, x, y, order=0):
    return {"name": name, "position": [x, y],
            "components": [{"type": "SpriteRenderer", "fields": {"sprite": frame, "sortingOrder": order}}]}


def block(name, x, y, w, h):
    return {"name": name, "tag": "Ground", "layer": "Ground", "position": [x, y], "components": [
        {"type": "Rigidbody2D", "fields": {"bodyType": "Static"}}, {"type": "BoxCollider2D", "fields": {"size": [w, h]}}]}


def sandbox():
    """A small hand-built meadow for looking at the engine by eye."""
    kids = []
    for x in range(-10, 31):
        top = "ground_top_left" if x == -10 else "ground_top_right" if x == 30 else (
            "ground_top_1" if x % 5 == 2 else "ground_top")
        kids.append(tile("t%d_0" % x, top, x + 0.5, -0.5))
        for y in (1, 2):
            kids.append(tile("t%d_%d" % (x, y), "ground_fill_1" if (x + y) % 4 == 0 else "ground_fill", x + 0.5, -0.5 - y))
    for x, f in ((-6, "deco_thistle"), (-2, "deco_grass"), (3, "deco_flowers"), (8, "deco_bush"),
                 (14, "deco_mushroom"), (21, "deco_thistle"), (26, "deco_rock")):
        kids.append(tile("d%d" % x, f, x + 0.5, 0.5, -1))
    kids.append(block("Collider", 10, -1.5, 41, 3))
    steps = [tile("s%d_%d" % (i, j), "brick_top" if j == h - 1 else "brick", 12.5 + i, 0.5 + j)
             for i, h in enumerate((1, 2, 3)) for j in range(h)]
    steps += [block("c%d" % i, 12.5 + i, h / 2.0, 1, h) for i, h in enumerate((1, 2, 3))]
    objects = level_objects([0, 1.5], 300) + [
        {"name": "Ground", "children": kids}, {"name": "Steps", "children": steps},
        {"template": "Crate", "position": [7.5, 3.5]}, {"template": "Platform", "position": [20, 2.5]},
        {"template": "PowerupBullet", "position": [10, 1.2]}, {"template": "Water", "position": [27.5, 0.5]},
        {"template": "KillZone", "position": [10, -12], "overrides": [
            {"component": "BoxCollider2D", "fields": {"size": [200, 4]}}]}]
    objects += [{"template": "Coin" if i % 2 else "CoinFly", "name": "Coin%d" % i, "position": [4 + i, 1.5]}
                for i in range(4)]
    write("Sandbox", {"objects": objects})


def read_map(map_file):
    with open(os.path.join("assets", map_file)) as f:
        return json.load(f)


def pit_shade(look="meadow"):
    """A dark fall-off behind the ground, seen through the pits: PitShade lays it out from the
    map's Ground layer when the scene loads (its height, width and the columns it shows in), so
    an edit in Tiled needs no run of this script."""
    return {"name": "PitShade", "position": [0, 0, 15], "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": looks.get(look)["pit_shade"], "drawMode": "Tiled",
                                              "sortingOrder": -50}},
        {"type": "PitShade", "fields": {"ground": "Ground"}}]}


def check_look(name, map_file, look):
    """The scene's look must be the one its map is painted in (mapkit.Map's look)."""
    looks.get(look)
    for ts in read_map(map_file).get("tilesets", []):
        painted = looks.of_tileset(ts.get("source", ""))
        if painted and painted != look:
            raise ValueError("%s: look %r, but its map %s uses the %s tileset %s" % (
                name, look, map_file, painted, ts["source"]))


def map_level(name, map_file, max_time, camera, game_fields=None, number=None, look="meadow", time=None):
    """A level laid out in Tiled: the map places the player and everything else. `look` (meadow,
    forest, dusk) sets the background, music, clear colour and pit shade; the map's tileset must
    be the same look's. `time` (looks.TIMES) tints the backdrop so levels of one look differ."""
    check_look(name, map_file, look)
    panel = complete_panel(number, **LEVEL_COMPLETE[number]) if number else None
    objects = level_objects(None, max_time, game_fields, camera, panel, look, time)
    objects.append(pit_shade(look))
    write(name, {"map": map_file, "objects": objects})


# ---- the menus -------------------------------------------------------------------------------

WHITE = "#ffffff"
# Text alignments by name, in the order of their numbers (4 is the middle).
ALIGNMENTS = ["UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight"]
INK = "#2a1e2f"  # text on parchment and on the light sky
# Placeholder pages of this game; the real addresses go here before release.
PAGES = {"facebookURL": "https://thistledown.example/like", "twitterURL": "https://thistledown.example/follow",
         "googlePlusURL": "https://thistledown.example/community", "ratingURL": "https://thistledown.example/rate"}


def rect(x, y, w, h, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
                                                 "anchoredPosition": [x, y], "sizeDelta": [w, h]}}


def stretch():
    return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}


def text(name, s, x, y, w, h, size=24, align=4, color=WHITE, fit=0.6):
    """A text; one that would not fit its box (a longer translation) is drawn smaller, down to
    `fit` of its size."""
    return {"name": name, "components": [rect(x, y, w, h), {"type": "Text", "fields": {
        "text": s, "fontSize": size, "alignment": ALIGNMENTS[align] if isinstance(align, int) else align, "color": color,
        "bestFitMin": fit}}]}


def image(name, sprite, x, y, w, h, **fields):
    f = {"sprite": sprite}
    f.update(fields)
    return {"name": name, "components": [rect(x, y, w, h), {"type": "Image", "fields": f}]}


def action(target, method, argument=None):
    a = {"target": target, "method": method}
    if argument is not None:
        a["argument"] = argument
    return a


def wide_button(name, label, x, y, actions, w=220, h=52, size=24):
    """A text button on the shared button face."""
    return {"name": name, "components": [rect(x, y, w, h), {"type": "Image", "fields": {"sprite": "button_bg"}},
                                         {"type": "Button", "fields": {"onClick": actions}}],
            "children": [text("Label", label, 0, 2, w - 16, h - 8, size)]}


def icon_button(name, sprite, x, y, actions, label=None, size=56, color=INK):
    b = {"name": name, "components": [rect(x, y, size, size), {"type": "Image", "fields": {"sprite": sprite}},
                                      {"type": "Button", "fields": {"onClick": actions}}]}
    if label:
        b["children"] = [text("Label", label, 0, -size / 2 - 12, 100, 22, 16, color=color)]
    return b


def camera():
    return {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
        {"type": "Camera", "fields": {"orthographicSize": 5.5, "backgroundColor": "#8ec4de"}}]}


def canvas(children):
    return {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [800, 480]}},
                                             stretch()], "children": children}


def backdrop():
    return {"name": "Background", "components": [stretch(), {"type": "Image", "fields": {
        "sprite": "background", "raycastTarget": False}}]}


def dim(name, children, active=False, group=None):
    """A full-screen shade that shields what is under it, with its own focus group."""
    comps = [stretch(), {"type": "Image", "fields": {"color": "#10182ab0"}}]
    if group:
        comps.append({"type": "FocusGroup", "fields": group})
    return {"name": name, "active": active, "components": comps, "children": children}


def boot():
    write("Boot", {"objects": [
        {"name": "DataCtrl", "components": [{"type": "DataCtrl", "fields": {"devMode": False}}]},
        {"name": "AdsCtrl", "components": [
            {"type": "AdsCtrl", "fields": {
                "Android_Admob_Banner_ID": "thistledown-house-banner",
                "Android_Admob_Interstitial_ID": "thistledown-house-interstitial",
                "testMode": True, "showBanner": True, "showInterstitial": True}},
            {"type": "Monetizer", "fields": {"timedBanner": False, "bannerDuration": 5}}]},
        {"name": "Start", "components": [{"type": "AutoLoadScene", "fields": {"sceneName": "MainMenu"}}]}]})


# The menus show the banner at the top of the screen; levels hide it (level_objects).
BANNER = {"name": "Ads", "components": [{"type": "SceneBanner", "fields": {"show": True}}]}


def controls_panel():
    """Each control with its first key, second key and controller button, each a button that
    rebinds that one when pressed."""
    P = "Canvas/PanelControls/"
    W = P + "Window/"
    ctrl = P[:-1] + ":ControlsCtrl"
    # Name, first key, second key, pad: (x, width) of each column, inside the frame's parchment
    # (about 60 units in from the window's sides, 45 from its top and bottom).
    cols = {"Name": (-220, 120), "Key1": (-88, 128), "Key2": (46, 128), "Pad": (196, 160)}
    slots = (("Key1", "RebindPrimary"), ("Key2", "RebindSecondary"), ("Pad", "RebindPad"))
    rows = []
    for i in range(5):
        cells = [text("Name", "", cols["Name"][0], 1, cols["Name"][1], 28, 16, align=3, color=INK)]
        for name, method in slots:
            x, w = cols[name]
            cells.append(wide_button(name, "", x, 0, [action(ctrl, method, i)], w, 32, 15))
        rows.append({"name": str(i), "components": [rect(0, 66 - 34 * i, 600, 32)], "children": cells})
    heads = [text("Head" + name, label, cols[name][0], 94, cols[name][1], 20, 15, color=INK)
             for name, label in (("Key1", "Key"), ("Key2", "Second key"), ("Pad", "Controller"))]
    window = [text("Title", "Controls", 0, 124, 240, 32, 26, color=INK)] + heads + [
              {"name": "Rows", "components": [rect(0, 0, 600, 200)], "children": rows},
              text("Message", "Choose a key or button to change it. The left stick always moves.", 0, -106, 600, 34, 13,
                   color=INK),
              wide_button("btn_Reset", "Reset to defaults", -135, -148, [action(ctrl, "ResetToDefaults")], 240, 36, 20),
              wide_button("btn_Back", "Back", 135, -148, [action("ControlsSwitch:MenuPanel", "Close")], 240, 36, 20)]
    # Below the banner's strip at the top of the screen.
    panel = dim("PanelControls", [{"name": "Window", "components": [
        rect(0, -20, 760, 420), {"type": "Image", "fields": {"sprite": "panel"}}], "children": window}],
        group={"firstSelected": W + "Rows/0/Key1:Button", "cancelButton": W + "btn_Back:Button"})
    panel["components"].append({"type": "ControlsCtrl", "fields": {"rows": W + "Rows", "message": W + "Message:Text"}})
    return panel


# The Options page's switches, each (option, caption): a button that shows "Caption: Value" and
# steps the option along its values. The game declares the options (game/Register.cpp).
# (option, caption) or (option, caption, names shown for its values in their declared order).
# The left column: assists and the ghost; the right one: what the game's feedback does.
OPTION_ROWS = [
    ("gameSpeed", "Game speed", ["100%", "90%", "80%", "70%", "60%"]),
    ("infiniteLives", "Infinite lives"),
    ("ghost", "Best run ghost"),
    ("hitStop", "Hit-stop"),
    ("screenShake", "Screen shake"),
    ("squash", "Squash and stretch"),
    ("hitFlash", "Hit flash"),
    ("rumble", "Controller rumble"),
    # The language's values show in their own language ("auto" is the system's).
    ("language", "Language", ["Automatic", "English", "Deutsch", "Français"]),
]


def options_panel():
    """The player's switches in two columns, filled down the left column first."""
    P = "Canvas/PanelOptions/"
    W = P + "Window/"
    per_column = max(1, (len(OPTION_ROWS) + 1) // 2)
    window = [text("Title", "Options", 0, 124, 240, 32, 26, color=INK)]
    for i, (option, caption, *names) in enumerate(OPTION_ROWS):
        column, row = divmod(i, per_column)
        x = 0 if len(OPTION_ROWS) == 1 else (-122 if column == 0 else 122)
        b = wide_button("opt_" + option, caption, x, 76 - 46 * row, [action(W + "opt_" + option + ":OptionButton", "Next")],
                        232, 40, 18)
        b["components"].append({"type": "OptionButton", "fields": dict({
            "option": option, "caption": caption, "label": W + "opt_" + option + "/Label:Text"},
            **({"names": names[0]} if names else {}))})
        window.append(b)
    window.append(wide_button("btn_Back", "Back", 0, -148, [action("OptionsSwitch:MenuPanel", "Close")], 220, 40, 20))
    first = W + ("opt_" + OPTION_ROWS[0][0] if OPTION_ROWS else "btn_Back") + ":Button"
    return dim("PanelOptions", [{"name": "Window", "components": [
        rect(0, -20, 600, 420), {"type": "Image", "fields": {"sprite": "panel"}}], "children": window}],
        group={"firstSelected": first, "cancelButton": W + "btn_Back:Button"})


def main_menu():
    S = "Canvas/PanelSettings/Window/"
    nav = "Navigation"
    save = action(nav + ":BtnSaveCtrl", "SaveData")  # the switches are kept at once
    # Three columns inside the frame's parchment: the switches over the wide buttons, the
    # player's options (music and effects levels, full screen), and the pages column, whose
    # buttons slide up out of its toggle into the space above it.
    pages_x, pages_y = 240, -100
    pages = [("btn_FB", "btn_share", "FacebookLike", -44), ("btn_T", "btn_chat", "TwitterFollow", 10),
             ("btn_G", "btn_web", "GooglePlus", 64), ("btn_R", "btn_rate", "Rating", 118)]
    window = [text("Title", "Settings", -60, 124, 220, 40, 30, color=INK)]
    window += [icon_button("btn_Sound", "btn_sound_on", -215, 76, [action(nav + ":Router", "ToggleSound"), save], "Sound", 56),
               icon_button("btn_Music", "btn_music_on", -85, 76, [action(nav + ":Router", "ToggleMusic"), save], "Music", 56),
               wide_button("btn_Controls", "Controls", -150, -10, [action("ControlsSwitch:MenuPanel", "Open")], 220, 42),
               wide_button("btn_Reset", "Reset progress", -150, -56, [action("ConfirmSwitch:MenuPanel", "Open")], 220, 42),
               wide_button("btn_Close", "Back", -150, -102, [action("SettingsSwitch:MenuPanel", "Close")], 220, 42)]
    # The music and effects levels (quieter, the bar, louder); OptionsCtrl shows their values and
    # settings.json keeps them.
    opts = nav + ":OptionsCtrl"
    for name, label, y in (("Music", "Music volume", 80), ("Effects", "Effects volume", 2)):
        window += [text(name + "Label", label, 45, y, 150, 24, 16, align=3, color=INK),
                   text(name + "Value", "100%", 160, y, 64, 24, 16, align=5, color=INK),
                   wide_button("btn_" + name + "Quieter", "-", -5, y - 32, [action(opts, name + "Quieter")], 40, 40),
                   {"name": name + "Bar", "components": [rect(80, y - 32, 110, 16), {"type": "Image", "fields": {
                       "color": "#2a1e2f60", "raycastTarget": False}},
                       {"type": "Slider", "fields": {"fillRect": S + name + "Bar/Fill:RectTransform"}}], "children": [
                       {"name": "Fill", "components": [stretch(), {"type": "Image", "fields": {
                           "color": "#5aa83c", "raycastTarget": False}}]}]},
                   wide_button("btn_" + name + "Louder", "+", 165, y - 32, [action(opts, name + "Louder")], 40, 40)]
    fullscreen = wide_button("btn_Fullscreen", "Full screen: Off", -150, -148, [action(opts, "ToggleFullscreen")], 220, 42)
    fullscreen["children"][0]["components"][1]["fields"]["fontSize"] = 18
    # The window's size, stepped through the sizes that fit the display (OptionsCtrl).
    window_size = wide_button("btn_WindowSize", "Window: {size}", 80, -148, [action(opts, "NextWindowSize")], 200, 42)
    window_size["children"][0]["components"][1]["fields"]["fontSize"] = 16
    window += [fullscreen, window_size]
    window += [wide_button("btn_Options", "More options", 80, -102, [action("OptionsSwitch:MenuPanel", "Open")], 200, 42, 20)]
    for w in window:
        if w.get("name") == "btn_Reset":
            w["children"][0]["components"][1]["fields"]["fontSize"] = 20
    # The page buttons wait behind the toggle (drawn after them) until it slides them out.
    window += [icon_button(n, sp, pages_x, pages_y, [action(nav + ":SettingsCtrl", m)], None, 48) for n, sp, m, _ in pages]
    window += [icon_button("btn_Pages", "btn_pages", pages_x, pages_y, [action(nav + ":SettingsToggle", "Toggle")], "Pages", 52)]
    settings = dim("PanelSettings", [{"name": "Window", "components": [
        rect(0, -20, 600, 420), {"type": "Image", "fields": {"sprite": "panel"}}], "children": window}],
        group={"firstSelected": S + "btn_Sound:Button", "cancelButton": S + "btn_Close:Button"})
    C = "Canvas/PanelConfirm/Window/"
    confirm = dim("PanelConfirm", [{"name": "Window", "components": [
        rect(0, 0, 460, 240), {"type": "Image", "fields": {"sprite": "panel"}}], "children": [
        text("Question", "Reset all progress?", 0, 70, 420, 40, 28, color=INK),
        text("Detail", "Stars and unlocked levels will be lost.", 0, 28, 420, 30, 18, color=INK),
        wide_button("btn_Yes", "Reset", -105, -60, [action(nav + ":SceneChanger", "ResetProgress")], 180),
        wide_button("btn_No", "Keep", 105, -60, [action("ConfirmSwitch:MenuPanel", "Close")], 180)]}],
        group={"firstSelected": C + "btn_No:Button", "cancelButton": C + "btn_No:Button"})
    Q = "Canvas/PanelQuit/Window/"
    quit_panel = dim("PanelQuit", [{"name": "Window", "components": [
        rect(0, 0, 460, 260), {"type": "Image", "fields": {"sprite": "panel"}}], "children": [
        text("Question", "Quit Thistledown?", 0, 40, 360, 40, 28, color=INK),
        wide_button("btn_Yes", "Quit", -90, -40, [action(nav + ":AppClose", "CloseApp")], 160),
        wide_button("btn_No", "Stay", 90, -40, [action("QuitSwitch:MenuPanel", "Close")], 160)]}],
        group={"firstSelected": Q + "btn_No:Button", "cancelButton": Q + "btn_No:Button"})
    controls = controls_panel()
    options = options_panel()
    # Quit, by its button or by Escape (the menu's Cancel), asks first.
    menu = {"name": "Menu", "components": [stretch(), {"type": "FocusGroup", "fields": {
        "firstSelected": "Canvas/Menu/btn_Play:Button", "cancelButton": "Canvas/Menu/btn_Quit:Button"}}], "children": [
        wide_button("btn_Play", "Play", 0, 10, [action(nav + ":SceneChanger", "LoadScene", "World_1")]),
        wide_button("btn_Settings", "Settings", 0, -56, [action("SettingsSwitch:MenuPanel", "Open")]),
        wide_button("btn_Quit", "Quit", 0, -122, [action("QuitSwitch:MenuPanel", "Open")])]}
    # Below the banner's strip at the top of the screen.
    title = {"name": "Title", "components": [rect(0, 118, 500, 112), {"type": "Image", "fields": {
        "sprite": "menu_title", "raycastTarget": False}}], "children": [
        text("Label", "Thistledown", 0, 4, 460, 80, 52)]}
    toggle = {"btnFB": S + "btn_FB:RectTransform", "btnT": S + "btn_T:RectTransform", "btnG": S + "btn_G:RectTransform",
              "btnR": S + "btn_R:RectTransform", "defaultPosY": pages_y, "defaultPosX": pages_x, "speed": 0.35}
    for n, _, _, y in pages:
        toggle["move" + n[4:]] = y
    write("MainMenu", {"objects": [
        camera(),
        canvas([backdrop(), title, menu, settings, confirm, controls, options, quit_panel]),
        {"name": nav, "components": [
            {"type": "SceneChanger"}, {"type": "MenuCtrl"}, {"type": "Router"}, {"type": "AppClose"},
            {"type": "BtnSaveCtrl"}, {"type": "SettingsCtrl", "fields": PAGES},
            {"type": "SettingsToggle", "fields": toggle},
            {"type": "OptionsCtrl", "fields": {
                "musicBar": S + "MusicBar:Slider", "effectsBar": S + "EffectsBar:Slider",
                "musicValue": S + "MusicValue:Text", "effectsValue": S + "EffectsValue:Text",
                "fullscreenLabel": S + "btn_Fullscreen/Label:Text",
                "windowSizeLabel": S + "btn_WindowSize/Label:Text"}}]},
        {"name": "SettingsSwitch", "components": [{"type": "MenuPanel", "fields": {"panel": "Canvas/PanelSettings"}}]},
        {"name": "ConfirmSwitch", "components": [{"type": "MenuPanel", "fields": {"panel": "Canvas/PanelConfirm"}}]},
        {"name": "ControlsSwitch", "components": [{"type": "MenuPanel", "fields": {"panel": "Canvas/PanelControls"}}]},
        {"name": "OptionsSwitch", "components": [{"type": "MenuPanel", "fields": {"panel": "Canvas/PanelOptions"}}]},
        {"name": "QuitSwitch", "components": [{"type": "MenuPanel", "fields": {"panel": "Canvas/PanelQuit"}}]},
        {"name": "FirstRun", "components": [{"type": "isFirstTimePlaying"}]},
        BANNER,
        {"name": "BGMusic", "components": [{"type": "AudioSource", "fields": {
            "clip": "theme", "loop": True, "playOnAwake": True, "isMusic": True, "volume": 0.6}}]},
        {"name": "Audio", "components": [{"type": "AudioCtrl", "fields": {
            "playerAudio": {c: c for c in CLIPS}, "BGMusic": "BGMusic",
            "btnSound": S + "btn_Sound", "btnMusic": S + "btn_Music",
            "imgSoundOn": "btn_sound_on", "imgSoundOff": "btn_sound_off",
            "imgMusicOn": "btn_music_on", "imgMusicOff": "btn_music_off"}}]},
    ]})


def level_button(n, x, y, boss=False):
    stars = [image("Star%d" % i, "star_small_full", -24 + 24 * (i - 1), -46, 22, 22, raycastTarget=False)
             for i in (1, 2, 3)]
    # The best time goes fifth, under the stars.
    kids = [text("Label", str(n), 0, 2, 64, 48, 30)] + stars + [text("BestTime", "", 0, -68, 84, 18, 13)]
    if boss:  # the last level's button wears the boss
        kids.append(image("BossMark", "boss_one_idle_0", 38, 40, 46, 46, raycastTarget=False, preserveAspect=True))
    return {"name": str(n), "components": [
        rect(x, y, 72, 72), {"type": "Image", "fields": {"sprite": "level_button"}}, {"type": "Button"},
        {"type": "BtnCtrl", "fields": {"lockedBtn": "level_button_locked", "unlockedBtn": "level_button",
                                       "fullStar": "star_small_full", "emptyStar": "star_small_empty",
                                       "sceneName": "Level%d" % n}}],
        "children": kids}


def numbered_levels(project_file="assets/project.json"):
    """How many levels the project lists as Level1, Level2, ... without a gap."""
    with open(project_file) as f:
        scenes = set(json.load(f)["scenes"])
    n = 0
    while "Level%d" % (n + 1) in scenes:
        n += 1
    return n


def level_rows(count, per_row=7):
    """The level buttons' places: rows of up to seven, each centred, the first at the top; a row
    less than full comes last. Thirteen levels: 1 to 7 above, 8 to 13 below."""
    rows = [list(range(first, min(first + per_row, count + 1))) for first in range(1, count + 1, per_row)]
    gap = 130 if len(rows) <= 2 else 260 / (len(rows) - 1)
    places = []
    for r, row in enumerate(rows):
        y = 90 - gap * r
        places += [(n, -45 * (len(row) - 1) + 90 * i, y) for i, n in enumerate(row)]
    return places


def world_1():
    """The level select: a button for each numbered level the project lists; the boss marks 13."""
    buttons = [level_button(n, x, y, boss=n == 13) for n, x, y in level_rows(numbered_levels())]
    back = icon_button("btn_Back", "btn_home", -340, 180, [action("Navigation:SceneChanger", "LoadScene", "MainMenu")], "Back")
    levels = {"name": "Levels", "components": [stretch(), {"type": "FocusGroup", "fields": {
        "firstSelected": "Canvas/Levels/1:Button", "cancelButton": "Canvas/Levels/btn_Back:Button"}}],
        "children": buttons + [back]}
    loading = dim("PanelLoading", [text("Label", "Loading...", 0, 0, 400, 60, 36)])
    write("World_1", {"objects": [
        camera(),
        canvas([backdrop(), text("Title", "World 1", 0, 160, 400, 44, 34), levels, loading]),
        {"name": "Navigation", "components": [{"type": "SceneChanger"}]},
        {"name": "Loading", "components": [{"type": "LoadingCtrl", "fields": {"panelLoading": "Canvas/PanelLoading"}}]},
        BANNER,
    ]})


def ending():
    """After the last level: the game is won, with its totals; any button goes to the level select."""
    back = action("Navigation:SceneChanger", "LoadScene", "World_1")
    E = "Canvas/Window/"
    window = {"name": "Window", "components": [rect(0, -10, 600, 400), {"type": "Image", "fields": {"sprite": "panel"}},
                                               {"type": "FocusGroup", "fields": {"firstSelected": E + "btn_Levels:Button",
                                                                                 "cancelButton": E + "btn_Levels:Button"}}],
              "children": [
                  text("Title", "You won!", 0, 108, 440, 44, 34, color=INK),
                  text("Detail", "The boss is beaten: the meadows are safe.", 0, 72, 480, 24, 16, color=INK),
                  image("StarIcon", "star_small_full", -110, 32, 28, 28, raycastTarget=False),
                  text("txt_Stars", "", 20, 32, 210, 32, 22, align=3, color=INK),
                  image("CoinIcon", "icon_coin", -110, -4, 28, 28, raycastTarget=False),
                  text("txt_Coins", "", 20, -4, 210, 32, 22, align=3, color=INK),
                  image("ClockIcon", "icon_clock", -110, -40, 28, 28, raycastTarget=False),
                  text("txt_Time", "", 20, -40, 210, 32, 22, align=3, color=INK),
                  text("txt_Note", "", 0, -72, 480, 20, 13, color=INK),
                  wide_button("btn_Levels", "Level select", 0, -122, [back], 240, 46)]}
    write("Ending", {"objects": [
        camera(),
        canvas([backdrop(), window]),
        {"name": "Navigation", "components": [{"type": "SceneChanger"}]},
        {"name": "Totals", "components": [{"type": "EndingCtrl", "fields": {
            "txtStars": E + "txt_Stars:Text", "txtCoins": E + "txt_Coins:Text", "txtTime": E + "txt_Time:Text",
            "txtNote": E + "txt_Note:Text"}}]},
        {"name": "Ads", "components": [{"type": "SceneBanner", "fields": {"show": False}}]},
        {"name": "BGMusic", "components": [{"type": "AudioSource", "fields": {
            "clip": "theme", "loop": True, "playOnAwake": True, "isMusic": True, "volume": 0.6}}]},
    ]})


def climb_level(name, map_file, max_time, camera, number, look="meadow", time=None):
    """A tall level: the camera follows the player up and down as well as sideways."""
    check_look(name, map_file, look)
    objects = level_objects(None, max_time, None, camera, complete_panel(number, **LEVEL_COMPLETE[number]), look, time)
    objects.append(pit_shade(look))
    cam = next(o for o in objects if o.get("template") == "LevelCamera")
    for ov in cam["overrides"]:
        if ov.get("component") in ("CameraCtrl", "CameraVertical"):
            ov["enabled"] = ov["component"] == "CameraVertical"
    write(name, {"map": map_file, "objects": objects})


def boss_level(look="meadow"):

    """Level13: the final phase's objects come from the map; the boss bar's range is the boss's health."""
    check_look("Level13", "maps/Level13.tmj", look)
    objects = level_objects(None, 240, {"lever": "Lever", "enemySpawner": "EnemySpawner",
                                        "signPlatform": "SignPlatform"}, (3, 9),
                            complete_panel(13, **LEVEL_COMPLETE[13]), look)
    objects.append(pit_shade(look))
    hud = next(o for o in objects if o.get("template") == "HUD")
    hud["overrides"].append({"object": "BossHealth", "component": "Slider",
                             "fields": {"minValue": 0, "maxValue": 20, "value": 20}})
    write("Level13", {"map": "maps/Level13.tmj", "objects": objects})


if __name__ == "__main__":
    ARGS = generated.options("Writes the level scenes' shared layout.")
    sandbox()
    # Countdowns: at least 2.5 times the level's committed replay and at least 60 s, for a
    # first-time player (--check holds it).
    if os.path.exists("assets/maps/TestLevel.tmj"):
        map_level("TestLevel", "maps/TestLevel.tmj", 300, (3.5, 8))
    if os.path.exists("assets/maps/Level1.tmj"):
        map_level("Level1", "maps/Level1.tmj", 150, (3, 9), number=1)
    if os.path.exists("assets/maps/Level2.tmj"):
        map_level("Level2", "maps/Level2.tmj", 60, (3, 9), number=2, time="morning")
    if os.path.exists("assets/maps/Level3.tmj"):
        map_level("Level3", "maps/Level3.tmj", 65, (3, 9), number=3, time="afternoon")
    if os.path.exists("assets/maps/Level4.tmj"):
        map_level("Level4", "maps/Level4.tmj", 90, (3, 9), number=4, time="evening")
    if os.path.exists("assets/maps/Level5.tmj"):
        map_level("Level5", "maps/Level5.tmj", 65, (3, 9), number=5, look="forest")
    if os.path.exists("assets/maps/Level6.tmj"):
        map_level("Level6", "maps/Level6.tmj", 80, (3, 9), number=6, look="forest", time="morning")
    if os.path.exists("assets/maps/Level7.tmj"):
        map_level("Level7", "maps/Level7.tmj", 70, (3, 9), number=7, look="forest", time="afternoon")
    if os.path.exists("assets/maps/Level8.tmj"):
        map_level("Level8", "maps/Level8.tmj", 65, (3, 9), number=8, look="forest", time="evening")
    if os.path.exists("assets/maps/Level9.tmj"):
        map_level("Level9", "maps/Level9.tmj", 60, (3, 9), number=9, look="dusk")
    if os.path.exists("assets/maps/Level10.tmj"):
        climb_level("Level10", "maps/Level10.tmj", 120, (3, 7), 10, look="dusk", time="morning")
    if os.path.exists("assets/maps/Level11.tmj"):
        map_level("Level11", "maps/Level11.tmj", 65, (3, 9), number=11, look="dusk", time="afternoon")
    if os.path.exists("assets/maps/Level12.tmj"):
        map_level("Level12", "maps/Level12.tmj", 75, (3, 9), number=12, look="dusk", time="evening")
    if os.path.exists("assets/maps/Level13.tmj"):
        boss_level(look="dusk")
    boot()
    main_menu()
    world_1()
    ending()

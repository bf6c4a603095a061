#!/usr/bin/env python3
"""Writes the level scene files that share one layout: camera, player, HUD and controllers.

Level content (ground, pick-ups, hazards) comes from each level's Tiled map; this script only
writes the scene around it. Run it from the project root after changing the shared layout:
    python3 tools/scenes/make_scenes.py
"""
import json
import os

CLIPS = ["playerJump", "coinPickup", "fireBullets", "enemyExplosion", "breakCrates",
         "waterSplash", "powerUp", "keyFound", "enemyHit", "playerDied"]


def level_objects(player_pos, max_time=150, game_fields=None, camera=(0, 2)):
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
    fields.update(game_fields or {})
    objects = [
        {"template": "LevelCamera", "position": [player_pos[0] if player_pos else camera[0], camera[1], -10], "overrides": [
            {"component": "CameraCtrl", "fields": {"player": "Player:Transform"}},
            {"component": "CameraVertical", "fields": {"player": "Player:Transform"}},
            {"object": "Background", "component": "Parallax", "fields": {"player": "Player"}}]},
        {"template": "HUD", "overrides": [
            {"object": "PanelMobileUI", "component": "MobileUICtrl", "fields": {"player": "Player"}}]},
        {"name": "SFX", "components": [{"type": "SFXCtrl", "fields": {"sfx": {
            "sfx_coin_pickup": "SFX_CoinPickup", "sfx_bullet_pickup": "SFX_BulletPickup",
            "sfx_playerLandsp": "SFX_PlayerLands", "sfx_fragment_1": "SFX_Fragment1", "sfx_fragment_2": "SFX_Fragment2",
            "sfx_splash": "SFX_Splash", "sfx_enemy_explosion": "SFX_EnemyExplosion"},
            "key0": "Main Camera/Key0Pos:Transform", "key1": "Main Camera/Key1Pos:Transform",
            "key2": "Main Camera/Key2Pos:Transform"}}]},
        {"name": "BGMusic", "components": [{"type": "AudioSource", "fields": {
            "clip": "theme", "loop": True, "playOnAwake": True, "isMusic": True, "volume": 0.6}}]},
        {"name": "Audio", "components": [{"type": "AudioCtrl", "fields": {
            "playerAudio": {c: c for c in CLIPS}, "player": "Player:Transform", "BGMusic": "BGMusic",
            "btnSound": "HUD/PanelPause/btn_Sound", "btnMusic": "HUD/PanelPause/btn_Music",
            "imgSoundOn": "btn_sound_on", "imgSoundOff": "btn_sound_off",
            "imgMusicOn": "btn_music_on", "imgMusicOff": "btn_music_off"}}]},
        {"name": "GameCtrl", "components": [{"type": "GameCtrl", "fields": fields}]},
    ]
    if player_pos is not None:
        objects.insert(1, {"template": "Player", "position": player_pos})
    return objects


def write(name, doc):
    path = os.path.join("assets", "scenes", name + ".json")
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def tile(name, frame, x, y, order=0):
    return {"name": name, "position": [x, y],
            "components": [{"type": "SpriteRenderer", "fields": {"sprite": frame, "sortingOrder": order}}]}


def block(name, x, y, w, h):
    return {"name": name, "tag": "Ground", "layer": "Ground", "position": [x, y], "components": [
        {"type": "Rigidbody2D", "fields": {"bodyType": 2}}, {"type": "BoxCollider2D", "fields": {"size": [w, h]}}]}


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


def map_level(name, map_file, max_time, camera, game_fields=None):
    """A level laid out in Tiled: the map places the player and everything else."""
    objects = level_objects(None, max_time, game_fields, camera)
    write(name, {"map": map_file, "objects": objects})


def boss_level():
    """Level13: the final phase's objects come from the map; the boss bar's range is the boss's health."""
    objects = level_objects(None, 240, {"lever": "Lever", "enemySpawner": "EnemySpawner",
                                        "signPlatform": "SignPlatform"}, (3, 9))
    hud = next(o for o in objects if o.get("template") == "HUD")
    hud["overrides"].append({"object": "BossHealth", "component": "Slider",
                             "fields": {"minValue": 0, "maxValue": 20, "value": 20}})
    write("Level13", {"map": "maps/Level13.tmj", "objects": objects})


if __name__ == "__main__":
    sandbox()
    if os.path.exists("assets/maps/TestLevel.tmj"):
        map_level("TestLevel", "maps/TestLevel.tmj", 300, (3.5, 8))
    if os.path.exists("assets/maps/Level1.tmj"):
        map_level("Level1", "maps/Level1.tmj", 150, (3, 9))
    if os.path.exists("assets/maps/Level13.tmj"):
        boss_level()

/*
 * Builds on the game fixture to run levels against the real assets, replacing the base engine with
 * one that has physics, input, presentation and audio installed. Two asset roots are in play: the
 * engine and audio read the real folder, while the platform still points at the temporary one
 * holding the seed save. Tests join the JSON pieces from Controllers and Block with commas and
 * pass them to Load.
 */
#pragma once
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Presentation.h"
#include "game/GameFixture.h"
#include "game/play/GameCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/presentation/AudioCtrl.h"
#include "game/presentation/SFXCtrl.h"

namespace td::testing {

// The real templates, sprites, clips and project settings, with physics, input, tweens and
// silent sound, and a store in a temporary data folder. Handheld, so the shipped seed file is
// never written by a test.
class LevelTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Destroys the base engine before the next is built; assigning alone would construct the
    // second while the first was still alive.
    engine.reset();
    engine = std::make_unique<Engine>();  // one reading the real assets
    engine->SetAssetsDir(THISTLEDOWN_ASSETS_DIR);
    // Must come before the input system is installed, which is handed the project's input
    // settings.
    engine->LoadProject();
    files.clear();
    // Replaces the Desktop setting made by the base setup and keeps the same folders; it has to
    // precede LoadStore so the store starts up as on a handheld.
    Configure(platform::DeviceType::Handheld);
    physics = PhysicsSystem::Install(*engine);
    input = InputSystem::Install(*engine, engine->project().input);
    InstallPresentation(*engine, std::nullopt);  // sprites, tweens and UI, no drawing
    audio = AudioSystem::Install(*engine, {THISTLEDOWN_ASSETS_DIR, true});
    LoadStore();
  }

  // Scene entries for the effects and sound controllers, a camera and the level controller.
  static std::string Controllers(const std::string& player = "Player") {
    // A comma-separated run of objects with no outer brackets or trailing comma, since Load
    // supplies the array. The player argument is an object name: "Player" becomes the reference
    // "Player:Transform" in both camera components.
    return R"(
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
        {"type": "Camera"}, {"type": "CameraCtrl", "fields": {"player": ")" +
           player + R"(:Transform"}},
        {"type": "CameraVertical", "enabled": false, "fields": {"player": ")" +
           player + R"(:Transform"}}]},
      {"name": "SFX", "components": [{"type": "SFXCtrl", "fields": {"sfx": {
        "sfx_coin_pickup": "SFX_CoinPickup", "sfx_bullet_pickup": "SFX_BulletPickup", "sfx_playerLandsp": "SFX_PlayerLands",
        "sfx_fragment_1": "SFX_Fragment1", "sfx_fragment_2": "SFX_Fragment2", "sfx_splash": "SFX_Splash",
        "sfx_enemy_explosion": "SFX_EnemyExplosion"}}}]},
      {"name": "Music"}, {"name": "BtnSound", "components": [{"type": "Image"}]}, {"name": "BtnMusic", "components": [{"type": "Image"}]},
      {"name": "Audio", "components": [{"type": "AudioCtrl", "fields": {"playerAudio": {
        "playerJump": "playerJump", "coinPickup": "coinPickup", "fireBullets": "fireBullets", "enemyExplosion": "enemyExplosion",
        "breakCrates": "breakCrates", "waterSplash": "waterSplash", "powerUp": "powerUp", "keyFound": "keyFound",
        "enemyHit": "enemyHit", "playerDied": "playerDied"},
        "BGMusic": "Music", "btnSound": "BtnSound", "btnMusic": "BtnMusic"}}]})";
  }
  // A static box tagged and layered as asked.
  static std::string Block(const std::string& name, Vec2 pos, Vec2 size, const std::string& tag = "Ground",
                           const std::string& layer = "Ground", bool trigger = false) {
    // Yields one JSON object. Names, tags and layers are pasted in unescaped, so they must hold no
    // quotes or backslashes. Numbers go through std::to_string, which keeps six decimals: 1.5
    // becomes 1.500000.
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "layer": ")" + layer + R"(", "position": [)" +
           std::to_string(pos.x) + ", " + std::to_string(pos.y) + R"(], "components": [
      {"type": "Rigidbody2D", "fields": {"bodyType": 2}},
      {"type": "BoxCollider2D", "fields": {"size": [)" +
           std::to_string(size.x) + ", " + std::to_string(size.y) + "], \"isTrigger\": " + (trigger ? "true" : "false") + "}}]}";
  }
  std::vector<GameObject*> Load(const std::string& objects) {
    return engine->LoadSceneJson(Json::parse("{\"objects\": [" + objects + "]}"), "scenes/Test.json");
  }
  int PlayedCount(const std::string& clip) const {
    int n = 0;
    // Counts every entry for the clip in the audio system's played list, so a test checking one
    // action should compare counts before and after it.
    for (const auto& p : audio->Played()) n += p.clip == clip ? 1 : 0;
    return n;
  }

  PhysicsSystem* physics = nullptr;
  InputSystem* input = nullptr;
  AudioSystem* audio = nullptr;
};

}  // namespace td::testing

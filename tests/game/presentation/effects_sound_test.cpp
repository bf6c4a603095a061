/*
 * Runs scenes that hold an SFXCtrl and an AudioCtrl and checks what they spawn, play and record.
 * The fixture puts stub templates and short generated clips in place, then writes a save record
 * with the wanted switches, loads the store and only then the scene, because AudioCtrl takes its
 * switches at the start. Tests call the controllers through their shared instance pointers and
 * look at root objects named after templates, the audio system's list of played clips, the button
 * pictures and the live record. The last test covers which controller holds the instance pointer.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/Widgets.h"
#include "game/GameFixture.h"
#include "game/presentation/AudioCtrl.h"
#include "game/presentation/SFXCtrl.h"

namespace td {
namespace {

// The order matters: the sound test raises its ten events in this order and compares played entry
// i with kClips[i]. Each name serves as file name, clip name and playerAudio field name at once.
const char* kClips[] = {"playerJump",  "coinPickup", "fireBullets", "enemyExplosion", "breakCrates",
                        "waterSplash", "powerUp",    "keyFound",    "enemyHit",       "playerDied"};

// One level's effects and sound controllers, with every template and clip they name.
class EffectsTest : public testing::GameTest {
 protected:
  // The base SetUp runs first because root and files are used right after it. Each template is a
  // bare object with a name, so a spawn can be told by its name alone.
  void SetUp() override {
    GameTest::SetUp();
    std::filesystem::create_directories(root / "assets" / "sounds");
    for (const char* c : kClips) WriteWav((root / "assets" / "sounds" / (std::string(c) + ".wav")).string());
    audio = AudioSystem::Install(*engine, {(root / "assets").string(), true});
    for (const char* t : {"Sparkle", "Pickup", "Dust", "Frag1", "Frag2", "Splash", "Boom"})
      files[std::string("templates/") + t + ".json"] = std::string(R"({"name": ")") + t + R"("})";
  }
  // Writes a tenth of a second of mono 16-bit sound: 2205 samples at 22050 a second, which is 4410
  // data bytes.
  static void WriteWav(const std::string& path) {
    const uint32_t samples = 2205, dataBytes = samples * 2;
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the lowest byte goes out first whatever the host's order:
    // 22050 (0x5622) becomes 22 56 00 00.
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The size field counts all bytes after itself: 36 of remaining headers plus the samples, 4446
    // here.
    u32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The fields depend on one another: 44100 bytes a second is 22050 samples of two bytes, and
    // the following 2 is the bytes per sample frame.
    u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    // A square wave: the sign flips every 25 samples, so a period is 50 samples and the tone 22050
    // / 50 = 441 Hz.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 25) % 2 ? 8000 : -8000));
    WriteBytes(path, b);
  }
  void LoadLevel(bool playSound, bool playMusic) {
    GameData rec = MakeFreshGameData();
    rec.playSound = playSound;
    rec.playMusic = playMusic;
    WriteBytes(SavePath(), BinaryFormatter::Serialize(rec));
    LoadStore();
    std::string clips;
    // Binds each clip field to the clip of the same name, so the played list shows which field an
    // event used.
    for (const char* c : kClips) clips += std::string(clips.empty() ? "" : ", ") + "\"" + c + "\": \"" + c + "\"";
    engine->LoadSceneJson(Json::parse(R"({"objects": [
      {"name": "Key0", "position": [1, 9, 0]}, {"name": "Key1", "position": [2, 9, 0]}, {"name": "Key2", "position": [3, 9, 0]},
      {"name": "SFX", "components": [{"type": "SFXCtrl", "fields": {
        "sfx": {"sfx_coin_pickup": "Sparkle", "sfx_bullet_pickup": "Pickup", "sfx_playerLandsp": "Dust",
                "sfx_fragment_1": "Frag1", "sfx_fragment_2": "Frag2", "sfx_splash": "Splash", "sfx_enemy_explosion": "Boom"},
        "key0": "Key0:Transform", "key1": "Key1:Transform", "key2": "Key2:Transform"}}]},
      {"name": "Music"},
      {"name": "BtnSound", "components": [{"type": "Image"}]},
      {"name": "BtnMusic", "components": [{"type": "Image"}]},
      {"name": "Audio", "components": [{"type": "AudioCtrl", "fields": {"playerAudio": {)" +
                                      clips + R"(},
        "BGMusic": "Music", "btnSound": "BtnSound", "btnMusic": "BtnMusic",
        "imgSoundOn": "btn_sound_on", "imgSoundOff": "btn_sound_off", "imgMusicOn": "btn_music_on", "imgMusicOff": "btn_music_off"}}]}
    ]})"),
                          "scenes/Level.json");
    Frames(1);  // AudioCtrl takes its switches at the start
  }
  // Keeps the order of the engine's roots. The crate test compares the whole list, so it also
  // relies on roots being listed in the order they were spawned.
  std::vector<std::pair<std::string, Vec3>> Spawned() {
    std::vector<std::pair<std::string, Vec3>> out;
    for (GameObject* r : engine->RootObjects())
      for (const char* t : {"Sparkle", "Pickup", "Dust", "Frag1", "Frag2", "Splash", "Boom"})
        if (r->name == t) out.emplace_back(t, r->transform()->position());
    return out;
  }
  std::string ButtonSprite(const char* name) { return engine->Find(name)->GetComponent<Image>()->sprite.name; }

  AudioSystem* audio = nullptr;
};

// The keys stand at x 1, 2 and 3, so index 1 must land on Key1 at (2, 9, 0). Indexes without a
// key, here 3 and -1, still spawn the template, but at the origin.
TEST_F(EffectsTest, EachOperationSpawnsItsTemplateWhereAsked) {
  LoadLevel(true, true);
  SFXCtrl* fx = SFXCtrl::instance.Get();
  ASSERT_NE(fx, nullptr);
  struct Case {
    std::function<void()> call;
    std::string spawned;
    Vec3 at;
  } cases[] = {
      {[&] { fx->ShowCoinSparkle({1, 2, 0}); }, "Sparkle", {1, 2, 0}},
      {[&] { fx->ShowBulletSparkle({2, 2, 0}); }, "Pickup", {2, 2, 0}},
      {[&] { fx->ShowKeySparkle(1); }, "Pickup", {2, 9, 0}},
      {[&] { fx->ShowKeySparkle(3); }, "Pickup", {0, 0, 0}},
      {[&] { fx->ShowKeySparkle(-1); }, "Pickup", {0, 0, 0}},
      {[&] { fx->ShowPlayerLanding({3, 1, 0}); }, "Dust", {3, 1, 0}},
      {[&] { fx->ShowEnemyPoof({4, 1, 0}); }, "Dust", {4, 1, 0}},
      {[&] { fx->ShowSplash({5, 0, 0}); }, "Splash", {5, 0, 0}},
      {[&] { fx->EnemyExplosion({6, 1, 20}); }, "Boom", {6, 1, 20}},
  };
  for (auto& c : cases) {
    c.call();
    auto s = Spawned();
    ASSERT_EQ(s.size(), 1u) << c.spawned;
    EXPECT_EQ(s[0].first, c.spawned);
    EXPECT_EQ(s[0].second, c.at) << c.spawned;
    // Each case expects exactly one spawned object, so this one has to be gone before the next
    // call.
    for (GameObject* r : engine->RootObjects())
      if (r->name == c.spawned) engine->Destroy(r);
    Frames(1);
  }
}

TEST_F(EffectsTest, BrokenCrateThrowsFourFragmentsAndPlaysTheCrateSound) {
  LoadLevel(true, true);
  // Empties the list so that the count of one below covers the crate alone.
  audio->ClearPlayed();
  SFXCtrl::instance->HandleBoxBreaking({10, 5, 0});
  // Around (10, 5) this offset gives (9.7, 5), (10.3, 5), (9.7, 4.7) and (10.3, 5.3), in spawn
  // order.
  const float d = 0.3f;
  EXPECT_EQ(
      Spawned(),
      (std::vector<std::pair<std::string, Vec3>>{
          {"Frag1", {10 - d, 5, 0}}, {"Frag2", {10 + d, 5, 0}}, {"Frag2", {10 - d, 5 - d, 0}}, {"Frag1", {10 + d, 5 + d, 0}}}));
  ASSERT_EQ(audio->Played().size(), 1u);
  EXPECT_EQ(audio->Played()[0].clip, "breakCrates");
  EXPECT_EQ(audio->Played()[0].position, Vec3(10, 5, 0));
}

TEST_F(EffectsTest, SoundSwitchedOffSilencesEveryEventAndShowsOnTheButton) {
  LoadLevel(false, true);
  AudioCtrl* ac = AudioCtrl::instance.Get();
  ASSERT_NE(ac, nullptr);
  EXPECT_FALSE(ac->soundOn);
  EXPECT_EQ(ButtonSprite("BtnSound"), "btn_sound_off");
  EXPECT_EQ(ButtonSprite("BtnMusic"), "btn_music_on");
  EXPECT_NE(engine->Find("Music"), nullptr);
  auto playAll = [&] {
    Vec3 p{1, 0, 0};
    ac->PlayerJump(p), ac->CoinPickup(p), ac->FireBullets(p), ac->EnemyExplosion(p), ac->BreakableCrates(p);
    ac->WaterSplash(p), ac->PowerUp(p), ac->KeyFound(p), ac->EnemyHit(p), ac->PlayerDied(p);
  };
  playAll();
  EXPECT_TRUE(audio->Played().empty());
  ac->ToggleSound();  // a dropped sound is not played late
  Frames(1);
  EXPECT_TRUE(audio->Played().empty());
  playAll();
  ASSERT_EQ(audio->Played().size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(audio->Played()[i].clip, kClips[i]);
  EXPECT_TRUE(DataCtrl::instance->data->playSound);
}

TEST_F(EffectsTest, TogglesFlipRecordPicturesAndMusicAndTwiceRestore) {
  LoadLevel(true, false);
  AudioCtrl* ac = AudioCtrl::instance.Get();
  // A reference to the live record, not a copy, so the checks below see what the toggles write.
  GameData& rec = *DataCtrl::instance->data;
  EXPECT_EQ(engine->Find("Music"), nullptr);  // inactive while music is off
  EXPECT_EQ(ButtonSprite("BtnMusic"), "btn_music_off");
  ac->ToggleMusic();
  EXPECT_TRUE(rec.playMusic);
  EXPECT_NE(engine->Find("Music"), nullptr);
  EXPECT_EQ(ButtonSprite("BtnMusic"), "btn_music_on");
  ac->ToggleSound();
  ac->ToggleSound();
  EXPECT_TRUE(rec.playSound);
  EXPECT_TRUE(ac->soundOn);
  EXPECT_EQ(ButtonSprite("BtnSound"), "btn_sound_on");
  EXPECT_EQ(LogCount("Data Saved"), 0);  // toggles change the record in memory only
}

}  // namespace
}  // namespace td

namespace td {
namespace {

TEST_F(EffectsTest, ASecondControllerNeverServesAndAReloadedSceneTakesOver) {
  LoadLevel(true, true);
  SFXCtrl* first = SFXCtrl::instance.Get();
  // This controller maps the coin effect to Boom, so a call that reached it would leave a Boom
  // instead of a Sparkle. Loading its scene leaves the first controller alive.
  engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "SFX2", "components": [{"type": "SFXCtrl", "fields": {
    "sfx": {"sfx_coin_pickup": "Boom"}}}]}]})"),
                        "scenes/Level.json");
  EXPECT_EQ(SFXCtrl::instance.Get(), first);
  SFXCtrl::instance->ShowCoinSparkle({0, 0, 0});
  EXPECT_EQ(CountNamed("Sparkle"), 1);
  EXPECT_EQ(CountNamed("Boom"), 0);
  // Once the first is gone with its scene, a newly created one takes over.
  engine->Destroy(first->gameObject());
  Frames(1);
  // The pointer must read as empty after the destruction, since that is what lets SFX3 take the
  // place.
  EXPECT_FALSE(SFXCtrl::instance);
  engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "SFX3", "components": [{"type": "SFXCtrl"}]}]})"), "t");
  EXPECT_EQ(SFXCtrl::instance->gameObject()->name, "SFX3");
}

}  // namespace
}  // namespace td

#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "game/GameFixture.h"
#include "game/play/Assist.h"
#include "game/play/GameCtrl.h"

namespace td {
namespace {

// A level in miniature: the store, a player, a sign platform and a HUD wired to GameCtrl.
std::string LevelDoc(float maxTime, const std::string& data = "null") {
  std::string hearts, heartRefs;
  for (int i = 1; i <= 9; ++i) {
    hearts += std::string(i > 1 ? "," : "") + R"({"name": "heart)" + std::to_string(i) +
              R"(", "components": [{"type": "Image", "fields": {"sprite": "heart_full"}}]})";
    heartRefs += ", \"heart" + std::to_string(i) + "\": \"HUD/heart" + std::to_string(i) + ":Image\"";
  }
  return R"({"objects": [
    {"name": "Player", "tag": "Player"},
    {"name": "SFX", "components": [{"type": "SFXCtrl", "fields": {"sfx": {"sfx_playerLandsp": "Dust"}}}]},
    {"name": "Sign", "active": false, "position": [12, 3]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "coins", "components": [{"type": "Text"}]},
      {"name": "score", "components": [{"type": "Text"}]},
      {"name": "timer", "components": [{"type": "Text"}]},
      {"name": "key0", "components": [{"type": "Image", "fields": {"sprite": "key_empty"}}]},
      {"name": "key1", "components": [{"type": "Image", "fields": {"sprite": "key_empty"}}]},
      {"name": "key2", "components": [{"type": "Image", "fields": {"sprite": "key_empty"}}]},
      {"name": "boss", "components": [{"type": "Slider"}]},
      {"name": "pause", "components": [{"type": "Image"}]},
      {"name": "mobile"},
      {"name": "panelPause", "active": false, "components": [{"type": "RectTransform"}]},)" +
         hearts + R"(]},
    {"name": "GameCtrl", "components": [{"type": "GameCtrl", "fields": {
      "maxTime": )" +
         std::to_string(maxTime) + R"(, "coinValue": 10, "bigCoinValue": 50, "enemyValue": 100,
      "signPlatform": "Sign", "player": "Player", "data": )" +
         data + R"(,
      "ui": {"txtCoinCount": "HUD/coins:Text", "txtScore": "HUD/score:Text", "txtTimer": "HUD/timer:Text",
             "key0": "HUD/key0:Image", "key1": "HUD/key1:Image", "key2": "HUD/key2:Image",
             "key0Full": "key_full_0", "key1Full": "key_full_1", "key2Full": "key_full_2",
             "emptyHeart": "heart_empty", "fullHeart": "heart_full", "bossHealth": "HUD/boss:Slider",
             "pause": "HUD/pause:Image", "panelMobileUI": "HUD/mobile", "panelPause": "HUD/panelPause")" +
         heartRefs + R"(}}}]}
  ]})";
}

class LevelCtrlTest : public testing::GameTest {
 protected:
  GameCtrl* StartLevel(float maxTime, const std::string& data = "null") {
    files["templates/Dust.json"] = R"({"name": "Dust"})";
    LoadStore();
    engine->LoadSceneJson(Json::parse(LevelDoc(maxTime, data)), "scenes/Level.json");
    return GameCtrl::instance.Get();
  }
  std::string Text(const char* path) { return engine->Find(std::string("HUD/") + path)->GetComponent<td::Text>()->Shown(); }
  std::string Sprite(const char* path) { return engine->Find(std::string("HUD/") + path)->GetComponent<Image>()->sprite.name; }
  GameData Saved() { return BinaryFormatter::Deserialize(ReadBytes(SavePath())); }
};

// The timer text drops the fraction. With 3 s to go, frame 1 leaves 2.98 s and shows 2, frame 60
// leaves 2.0 s and still shows 2, and frame 61 leaves 1.98 s and shows 1. The end comes at frame
// 180, within the 120 frames that follow.
TEST_F(LevelCtrlTest, CountdownShowsWholeSecondsAndExpiresIntoOneDeath) {
  GameCtrl* gc = StartLevel(3);
  ASSERT_NE(gc, nullptr);
  Frames(1);
  EXPECT_EQ(Text("timer"), "Timer: 2");
  Frames(59);  // 2.0 s left
  EXPECT_EQ(Text("timer"), "Timer: 2");
  Frames(1);
  EXPECT_EQ(Text("timer"), "Timer: 1");
  const int livesBefore = gc->data->lives;
  Frames(120);  // past the end
  EXPECT_EQ(Text("timer"), "Timer: 0");
  EXPECT_EQ(gc->data->lives, livesBefore - 1);
  EXPECT_EQ(Saved().lives, livesBefore - 1);
  EXPECT_EQ(LogCount("Data Saved"), 1);
  Frames(120);
  EXPECT_EQ(gc->data->lives, livesBefore - 1);  // never a second death
}

TEST_F(LevelCtrlTest, PauseFreezesTheCountdownAndLeavingRestoresTimeScaleAndSaves) {
  GameCtrl* gc = StartLevel(10);
  Frames(30);
  gc->SetPause();
  Frames(1);
  EXPECT_EQ(engine->timeScale(), 0);
  // Taken after the frame that brings the time scale to 0, so the 300 paused frames must leave
  // exactly this value, with no tolerance.
  const float left = gc->TimeLeft();
  const std::string shown = Text("timer");
  Frames(300);
  EXPECT_EQ(gc->TimeLeft(), left);
  EXPECT_EQ(Text("timer"), shown);
  gc->data->score = 321;
  // Disabling the controller has to restore the time scale and write the record by itself, because
  // no frame runs before the two checks. Otherwise the next scene would begin frozen.
  gc->SetEnabled(false);
  EXPECT_EQ(engine->timeScale(), 1);
  EXPECT_EQ(Saved().score, 321);
  EXPECT_EQ(LogCount("Data Saved"), 2);  // its own line and the store's
}

TEST_F(LevelCtrlTest, StartTakesTheSharedRecordResetsOnFirstBootAndDrawsHearts) {
  // Enabling shows the record set in the scene; the start shows the file's, before the reset.
  GameData onFile = MakeFreshGameData();
  onFile.score = 40;
  onFile.coinCount = 4;
  onFile.isFirstBoot = true;
  WriteBytes(SavePath(), BinaryFormatter::Serialize(onFile));
  GameCtrl* gc = StartLevel(100, R"({"coinCount": 7, "lives": 3, "score": 70, "keyFound": null, "levelData": null,
      "isFirstBoot": false, "firstTimePlaying": 0, "playSound": true, "playMusic": true})");
  EXPECT_EQ(Text("coins"), " x 7");
  EXPECT_EQ(Text("score"), "Score: 70");
  // In this one frame the start takes the file's record, draws its 4 coins and 40 points, and then
  // resets it for the first boot. The texts are not drawn again after the reset, so they still
  // show the old numbers while the record holds a score of 0.
  Frames(1);
  EXPECT_EQ(gc->data.get(), DataCtrl::instance->data.get());
  EXPECT_EQ(Text("coins"), " x 4");
  EXPECT_EQ(Text("score"), "Score: 40");
  EXPECT_FALSE(gc->data->isFirstBoot);
  EXPECT_EQ(gc->data->lives, 3);
  EXPECT_EQ(gc->data->score, 0);
  EXPECT_FALSE(engine->Find("HUD/boss"));  // hidden at the start
  for (int i = 1; i <= 9; ++i) {
    const std::string h = "heart" + std::to_string(i);
    // The reset leaves 3 lives, so 9 - 3 = 6 hearts are empty, counted from heart1.
    EXPECT_EQ(Sprite(h.c_str()), i <= 6 ? "heart_empty" : "heart_full") << h;
  }
  gc->UpdateCoinCount();
  gc->UpdateScore(GameCtrl::Item::BigCoin);
  // Item 7 adds nothing: the score goes from 0 to 50 with the big coin and stays there. Likewise
  // the coin text goes to 1, not 5, because the reset also cleared the coins.
  gc->UpdateScore(static_cast<GameCtrl::Item>(7));
  EXPECT_EQ(Text("coins"), " x 1");
  EXPECT_EQ(Text("score"), "Score: 50");
  gc->UpdateCoinCountToZero();
  EXPECT_EQ(Text("coins"), " x 0");
}

// A level starting over a damaged save goes on with the record in memory, never the scene's.
TEST_F(LevelCtrlTest, ADamagedSaveAtLevelStartKeepsTheRecordInMemory) {
  GameCtrl* gc = StartLevel(100, R"({"coinCount": 7, "lives": 3, "score": 70, "keyFound": null, "levelData": null,
      "isFirstBoot": false, "firstTimePlaying": 0, "playSound": true, "playMusic": true})");
  DataCtrl::instance->data->score = 900;
  // With the first boot flag set, the start would reset the score and the 900 could not be told
  // from a lost record.
  DataCtrl::instance->data->isFirstBoot = false;
  WriteBytes(SavePath(), {0, 1, 2, 3});
  Frames(1);  // the start refreshes from the damaged file
  EXPECT_EQ(gc->data.get(), DataCtrl::instance->data.get());
  gc->SetEnabled(false);
  EXPECT_EQ(Saved().score, 900);
}

// For 1 to 9 lives the first 9 - lives hearts are empty and the rest full, so 5 lives give hearts
// 1 to 4 empty and 5 to 9 full. Outside that range no picture is touched, which shows because each
// sprite is first set to the marker "x".
TEST_F(LevelCtrlTest, HeartsFollowLivesAndLeaveOddValuesAlone) {
  struct Case {
    int lives;
    int empty;  // hearts 1..empty show the empty picture; -1: untouched
  } cases[] = {{9, 0}, {8, 1}, {5, 4}, {1, 8}, {0, -1}, {10, -1}, {-3, -1}};
  GameCtrl* gc = StartLevel(100);
  Frames(1);
  for (const auto& c : cases) {
    for (int i = 1; i <= 9; ++i) engine->Find("HUD/heart" + std::to_string(i))->GetComponent<Image>()->sprite.name = "x";
    gc->data->lives = c.lives;
    gc->UpdateHearts();
    for (int i = 1; i <= 9; ++i) {
      const std::string want = c.empty < 0 ? "x" : i <= c.empty ? "heart_empty" : "heart_full";
      EXPECT_EQ(Sprite(("heart" + std::to_string(i)).c_str()), want) << "lives " << c.lives << " heart " << i;
    }
  }
}

TEST_F(LevelCtrlTest, KeysZeroAndOneShowTheSignPlatformKeyTwoAloneDoesNot) {
  for (auto order : {std::vector<int>{2}, std::vector<int>{0, 1}, std::vector<int>{1, 0}, std::vector<int>{2, 0}}) {
    std::filesystem::remove(SavePath());
    for (GameObject* r : engine->RootObjects()) engine->Destroy(r);
    Frames(1);
    GameCtrl* gc = StartLevel(100);
    Frames(1);
    gc->ShowKeySlots();  // as the keys of a level with keys ask when they start
    bool signShown = false;
    for (size_t i = 0; i < order.size(); ++i) {
      gc->UpdateKeyCount(order[i]);
      signShown = engine->Find("Sign") != nullptr;
      const bool bothFound = (*gc->data->keyFound)[0] && (*gc->data->keyFound)[1];
      EXPECT_EQ(signShown, bothFound) << "after key " << order[i];
      EXPECT_EQ(Sprite(("key" + std::to_string(order[i])).c_str()), "key_full_" + std::to_string(order[i]));
    }
    EXPECT_EQ(gc->TimerOn(), !signShown);
    GameObject* dust = engine->Find("Dust");
    EXPECT_EQ(dust != nullptr, signShown);  // the landing effect where the platform appears
    if (dust) {
      EXPECT_EQ(dust->transform()->position(), engine->Find("Sign")->transform()->position());
    }
  }
  GameCtrl* gc = GameCtrl::instance.Get();
  const auto before = *gc->data->keyFound;
  gc->UpdateKeyCount(3);  // beyond the array: the record stays as it was
  EXPECT_EQ(*gc->data->keyFound, before);
}

// Numbers with a meaning have a range: outside it the scene is refused, naming the file, object,
// component and field; the ends of each range still load.
TEST_F(LevelCtrlTest, FieldsOutsideTheirMeaningAreRefusedNamingTheField) {
  struct Case {
    const char* type;
    const char* fields;
    const char* field;  // empty: the value loads
  } cases[] = {
      {"GameCtrl", R"({"coinValue": -1000000})", "coinValue"},
      {"GameCtrl", R"({"coinValue": 200000})", "coinValue"},
      {"GameCtrl", R"({"bigCoinValue": -1})", "bigCoinValue"},
      {"GameCtrl", R"({"enemyValue": -5})", "enemyValue"},
      {"GameCtrl", R"({"restartDelay": -5})", "restartDelay"},
      {"GameCtrl", R"({"maxTime": -1})", "maxTime"},
      {"GameCtrl", R"({"coinValue": 0, "bigCoinValue": 100000, "restartDelay": 0, "maxTime": 0})", ""},
      {"SpriteRenderer", R"({"size": [-2, 1]})", "size"},
      {"SpriteRenderer", R"({"size": [1, 0]})", "size"},
      {"SpriteRenderer", R"({"size": [0.08, 200]})", ""},
      {"RectTransform", R"({"pivot": [0.5, 9e7]})", "pivot"},
      {"RectTransform", R"({"pivot": [0, 1]})", ""},
      {"Camera", R"({"orthographicSize": 0})", "orthographicSize"},
      {"AudioSource", R"({"volume": 3})", "volume"},
      {"Text", R"({"fontSize": 0})", "fontSize"},
      {"EnemySpawner", R"({"spawnDelay": 0})", "spawnDelay"},
      {"DestroyWithDelay", R"({"delay": -1})", "delay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.fields);
    const std::string doc = std::string(R"({"objects": [{"name": "Thing", "components": [{"type": ")") + c.type +
                            R"(", "fields": )" + c.fields + "}]}]}";
    std::string error;
    try {
      engine->LoadSceneJson(Json::parse(doc), "scenes/T.json");
    } catch (const SceneError& e) {
      error = e.what();
    }
    if (!*c.field) {
      EXPECT_EQ(error, "");
      continue;
    }
    for (const std::string& part : {std::string("scenes/T.json"), std::string("'Thing'"), std::string(c.type),
                                    "'" + std::string(c.field) + "'", std::string("out of range")})
      EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;
  }
}

// ---- assist: a slower game and infinite lives ---------------------------------------------------

class AssistTest : public LevelCtrlTest {
 protected:
  void SetUp() override {
    LevelCtrlTest::SetUp();
    TweenSystem::Install(*engine);  // the pause panel slides
  }
  // As the Options page sets them.
  void SetAssist(int speedPercent, bool infiniteLives) {
    ASSERT_TRUE(engine->options().Set("gameSpeed", std::to_string(speedPercent)));
    ASSERT_TRUE(engine->options().Set("infiniteLives", infiniteLives ? "on" : "off"));
  }
};

// The level's clock and everything on game time run at the chosen speed; the pause still stops
// them and resuming goes back to that speed, not to full speed.
class AssistSpeed : public AssistTest, public ::testing::WithParamInterface<int> {};

TEST_P(AssistSpeed, SlowsTheClockAndThePauseResumesToIt) {
  const int percent = GetParam();
  SetAssist(percent, false);
  GameCtrl* gc = StartLevel(10);
  Frames(1);
  const double t0 = engine->time();
  const float left0 = gc->TimeLeft();
  Frames(60);  // one real second
  const double scale = percent / 100.0;
  EXPECT_NEAR(engine->time() - t0, scale, 1e-3) << "game time";
  EXPECT_NEAR(left0 - gc->TimeLeft(), scale, 1e-3) << "the countdown";
  EXPECT_NEAR(engine->deltaTime(), scale / 60, 1e-6) << "what movement steps by";

  gc->ShowPausePanel();
  Frames(60);  // the panel slides in on real time
  EXPECT_EQ(engine->timeScale(), 0);
  const float paused = gc->TimeLeft();
  Frames(30);
  EXPECT_EQ(gc->TimeLeft(), paused);
  gc->HidePausePanel();
  EXPECT_NEAR(engine->timeScale(), scale, 1e-6);
  Frames(1);
  EXPECT_NEAR(engine->timeScale(), scale, 1e-6);
  EXPECT_LT(gc->TimeLeft(), paused) << "the clock goes on";
  gc->SetEnabled(false);
  EXPECT_EQ(engine->timeScale(), 1) << "the menus after a level run at full speed";
}

INSTANTIATE_TEST_SUITE_P(Percent, AssistSpeed, ::testing::Values(100, 90, 70, 60));

// With infinite lives no death takes a life, so the count never runs out into the game-over
// panel, and the record on disk is the same kind a game without assist writes.
TEST_F(AssistTest, InfiniteLivesKeepTheCountAndTheSaveAsItIs) {
  SetAssist(100, true);
  GameCtrl* gc = StartLevel(100);
  Frames(1);
  gc->data->lives = 1;  // the next death would end the game
  for (int i = 0; i < 12; ++i) gc->CheckLives();
  EXPECT_EQ(gc->data->lives, 1);
  EXPECT_EQ(gc->Deaths(), 12) << "deaths still count";
  const GameData saved = Saved();
  EXPECT_EQ(saved.lives, 1);
  EXPECT_EQ(ReadBytes(SavePath()), BinaryFormatter::Serialize(saved)) << "the plain record format";
  Frames(3 * 60);  // past the restart delay: a restart, never the game-over panel
  EXPECT_EQ(gc->data->lives, 1);

  SetAssist(100, false);  // off again: deaths cost lives as ever
  GameCtrl* plain = StartLevel(100);
  Frames(1);
  plain->data->lives = 2;
  plain->CheckLives();
  EXPECT_EQ(plain->data->lives, 1);
  EXPECT_EQ(Saved().lives, 1);
}

TEST(AssistMarkText, SaysWhatIsOn) {
  EXPECT_EQ((Assist{100, false}).Mark(), "");
  EXPECT_EQ((Assist{70, false}).Mark(), "Assist: 70% speed");
  EXPECT_EQ((Assist{100, true}).Mark(), "Assist: infinite lives");
  EXPECT_EQ((Assist{60, true}).Mark(), "Assist: 60% speed, infinite lives");
  EXPECT_FALSE((Assist{100, false}).active());
  EXPECT_TRUE((Assist{90, false}).active());
}

}  // namespace
}  // namespace td

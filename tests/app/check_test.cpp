#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Check.h"
#include "engine/EngineFixture.h"
#include "engine/Register.h"
#include "engine/physics/PhysicsSystem.h"

namespace td::app {
namespace {

// Stand-ins with the type and field names the checker looks up.
class GameCtrl : public Behaviour {
  TD_COMPONENT(GameCtrl)
  float maxTime = 0;
  static void Describe(Fields<GameCtrl>& f) { f.field("maxTime", &GameCtrl::maxTime); }
};
class LevelCompleteCtrl : public Behaviour {
  TD_COMPONENT(LevelCompleteCtrl)
  int ScoreForThreeStars = 0;
  static void Describe(Fields<LevelCompleteCtrl>& f) { f.field("ScoreForThreeStars", &LevelCompleteCtrl::ScoreForThreeStars); }
};

class PlayerCtrl : public Behaviour {
  TD_COMPONENT(PlayerCtrl)
  static void Describe(Fields<PlayerCtrl>&) {}
};

class CheckTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* n : {"GameCtrl", "LevelCompleteCtrl", "PlayerCtrl"}) saved_.push_back(TypeRegistry::Find(n));
    RegisterComponent<GameCtrl>();
    RegisterComponent<LevelCompleteCtrl>();
    RegisterComponent<PlayerCtrl>();
    ProjectSettings p = engine->project();
    p.tags.push_back("BigCoin");
    p.tags.push_back("CoinToZero");
    p.scenes.push_back("Level7");  // a numbered level: rated by its stars
    engine->SetProject(p);
  }
  void TearDown() override {
    for (const TypeInfo* t : saved_)
      if (t) TypeRegistry::Add(*t);
    EngineTest::TearDown();
  }
  std::vector<const TypeInfo*> saved_;
};

// Stars count coins picked up, a big coin as one: a threshold above what the level holds is named.
TEST_F(CheckTest, ThreeStarsNeedNoMoreCoinsThanTheLevelHolds) {
  for (int threshold : {3, 4}) {
    SCOPED_TRACE(threshold);
    files["scenes/A.json"] = R"({"objects": []})";  // the boot scene, loaded first
    files["scenes/Level7.json"] = R"({"objects": [
      {"name": "Game", "components": [{"type": "GameCtrl", "fields": {"maxTime": 100}}]},
      {"name": "HUD", "children": [{"name": "Panel", "components": [
        {"type": "LevelCompleteCtrl", "fields": {"ScoreForThreeStars": )" +
                                  std::to_string(threshold) + R"(}}]}]},
      {"name": "c1", "tag": "Coin"}, {"name": "c2", "tag": "Coin"}, {"name": "big", "tag": "BigCoin"}]})";
    std::ostringstream out, notes;
    CheckScenes(*engine, {"Level7"}, "", out, notes);
    const bool named = out.str().find(
                           "scenes/Level7.json: 'HUD/Panel': LevelCompleteCtrl.ScoreForThreeStars is 4 coins, but the "
                           "level holds only 3 (2 coins and 1 big coins)") != std::string::npos;
    EXPECT_EQ(named, threshold == 4) << out.str();
    EXPECT_EQ(out.str().find("ScoreForThreeStars") != std::string::npos, threshold == 4) << out.str();
  }
}

// A numbered level empties the coin count where the player starts: a "CoinToZero" trigger must
// overlap the player's body there, or the stars rate coins carried over from before.
TEST_F(CheckTest, ANumberedLevelEmptiesTheCoinCountAtThePlayersStart) {
  struct Case {
    const char* name;
    const char* volume;  // objects beside the player, at (3, 2) with a 0.7 x 1.2 body
    bool finding;
  };
  const Case cases[] = {
      {"over the start", R"({"name": "Z", "tag": "CoinToZero", "position": [3.5, 2.5], "components": [
         {"type": "Rigidbody2D", "fields": {"bodyType": "Static"}},
         {"type": "BoxCollider2D", "fields": {"size": [2, 2], "isTrigger": true}}]})",
       false},
      {"beside the start", R"({"name": "Z", "tag": "CoinToZero", "position": [6, 2], "components": [
         {"type": "Rigidbody2D", "fields": {"bodyType": "Static"}},
         {"type": "BoxCollider2D", "fields": {"size": [2, 2], "isTrigger": true}}]})",
       true},
      {"untagged", R"({"name": "Z", "position": [3, 2], "components": [
         {"type": "Rigidbody2D", "fields": {"bodyType": "Static"}},
         {"type": "BoxCollider2D", "fields": {"size": [2, 2], "isTrigger": true}}]})",
       true},
      {"none", R"({"name": "Z"})", true},
  };
  register_engine_components();
  PhysicsSystem::Install(*engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files["scenes/A.json"] = R"({"objects": []})";
    files["scenes/Level7.json"] = std::string(R"({"objects": [
      {"name": "Game", "components": [{"type": "GameCtrl", "fields": {"maxTime": 100}}]},
      {"name": "Player", "position": [3, 2], "components": [{"type": "Rigidbody2D"}, {"type": "PlayerCtrl"},
        {"type": "BoxCollider2D", "fields": {"size": [0.7, 1.2]}}]}, )") +
                                  c.volume + "]}";
    std::ostringstream out, notes;
    CheckScenes(*engine, {"Level7"}, "", out, notes);
    const bool named =
        out.str().find("scenes/Level7.json: 'Player': no \"CoinToZero\" volume over the player's start") != std::string::npos;
    EXPECT_EQ(named, c.finding) << out.str();
    EXPECT_EQ(out.str().find("unknown"), std::string::npos) << out.str();
  }
}

// The countdown gives a first-time player 2.5 times the completion replay, and never under 60 s.
TEST_F(CheckTest, TheCountdownIsTwoAndAHalfReplaysAndAtLeastAMinute) {
  struct Case {
    int replayFrames;
    int maxTime;
    bool finding;
  };
  const Case cases[] = {{30 * 60, 75, false}, {30 * 60, 74, true},  // 2.5 x 30 s
                        {10 * 60, 60, false}, {10 * 60, 59, true},  // the floor over 25 s
                        {24 * 60, 60, false}, {0, 59, true}};
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("thistledown-check-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.replayFrames) + " frames, " + std::to_string(c.maxTime) + " s");
    std::ofstream(dir / "Level7-complete.input") << "0 Horizontal 1\n" << c.replayFrames << " Horizontal 0\n";
    files["scenes/A.json"] = R"({"objects": []})";
    files["scenes/Level7.json"] = R"({"objects": [{"name": "Game", "components": [{"type": "GameCtrl", "fields": {"maxTime": )" +
                                  std::to_string(c.maxTime) + "}}]}]}";
    std::ostringstream out, notes;
    CheckScenes(*engine, {"Level7"}, dir.string(), out, notes);
    const bool named = out.str().find("scenes/Level7.json: 'Game': GameCtrl.maxTime is " + std::to_string(c.maxTime) + " s") !=
                       std::string::npos;
    EXPECT_EQ(named, c.finding) << out.str();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td::app

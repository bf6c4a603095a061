/*
 * Runs the scene checker on one small level at two star thresholds and searches the report text
 * for the complaint. Before each test the fixture registers its own two component types and adds a
 * tag and a level scene to the project; afterwards it puts the earlier types back. The scenes are
 * JSON strings placed in the fixture's file map.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Check.h"
#include "engine/EngineFixture.h"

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

class CheckTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Looked up before the registrations below, while the names still lead to the earlier types. A
    // null entry means there was none, and TearDown skips it.
    for (const char* n : {"GameCtrl", "LevelCompleteCtrl"}) saved_.push_back(TypeRegistry::Find(n));
    RegisterComponent<GameCtrl>();
    RegisterComponent<LevelCompleteCtrl>();
    ProjectSettings p = engine->project();
    p.tags.push_back("BigCoin");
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
  // Two coins and one big coin make 3, so a threshold of 3 can just be reached and 4 is one too
  // many.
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
    // The bare field name is searched too, so a complaint worded differently at threshold 3 would
    // also fail the test.
    EXPECT_EQ(out.str().find("ScoreForThreeStars") != std::string::npos, threshold == 4) << out.str();
  }
}

}  // namespace
}  // namespace td::app

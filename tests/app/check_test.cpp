/*
 * Runs CheckScenes over small scenes, templates and tile maps held as text in the fixture's files
 * map, and compares what it writes with the findings expected. The fixture first registers
 * component types under the names the checker looks up and adds tags and scenes to the project. A
 * test then writes its JSON, calls CheckScenes with two string streams and searches them for exact
 * messages: findings go to the first stream, remarks to the second. The cases come in pairs or
 * tables, so that a check is seen both to speak up and to stay quiet. The type registry and the
 * sprite name check outlive a single test, so both are put back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Check.h"
#include "engine/EngineFixture.h"
#include "engine/Register.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Sprite.h"

namespace td::app {
namespace {

// Stand-ins with the type and field names the checker looks up.
class GameCtrl : public Behaviour {
  TD_COMPONENT(GameCtrl)
  float maxTime = 0;
  // Lets a scene whose name is not "Level" plus a number be checked as a level. The MyLevel case
  // below runs once with the default and once with true.
  bool isLevel = false;
  // The strings here are the keys used under "fields" in the scene JSON and the names printed in
  // findings, so renaming one means changing the test data and the expected messages with it.
  static void Describe(Fields<GameCtrl>& f) { f.field("maxTime", &GameCtrl::maxTime).field("isLevel", &GameCtrl::isLevel); }
};
// Sits on a child object in the scenes below, which is why its finding is expected under the path
// 'HUD/Panel' and not under a bare object name.
class LevelCompleteCtrl : public Behaviour {
  TD_COMPONENT(LevelCompleteCtrl)
  int ScoreForThreeStars = 0;
  static void Describe(Fields<LevelCompleteCtrl>& f) { f.field("ScoreForThreeStars", &LevelCompleteCtrl::ScoreForThreeStars); }
};

// No fields are needed: these tests use the component only to mark which object is the player.
// LevelDone and GarbageCtrl are empty for the same reason, marking the exit and the kill volume.
class PlayerCtrl : public Behaviour {
  TD_COMPONENT(PlayerCtrl)
  static void Describe(Fields<PlayerCtrl>&) {}
};
class LevelDone : public Behaviour {
  TD_COMPONENT(LevelDone)
  static void Describe(Fields<LevelDone>&) {}
};
class GarbageCtrl : public Behaviour {
  TD_COMPONENT(GarbageCtrl)
  static void Describe(Fields<GarbageCtrl>&) {}
};
// The two bounds are filled from the map by object links named "EnemyPatrol.leftBound" and
// "EnemyPatrol.rightBound". A link left out leaves the reference unset, which one of the cases
// expects to be reported.
class EnemyPatrol : public Behaviour {
  TD_COMPONENT(EnemyPatrol)
  Ref<Transform> leftBound, rightBound;
  // A number, so that a map property giving it the string "fast" provokes the "expected number"
  // finding.
  float speed = 0;
  static void Describe(Fields<EnemyPatrol>& f) {
    f.field("leftBound", &EnemyPatrol::leftBound).field("rightBound", &EnemyPatrol::rightBound).field("speed", &EnemyPatrol::speed);
  }
};
// Has three references where the patrol has two. The case for this type drops only pos2, so the
// finding has to name that one field.
class MovingPlatform : public Behaviour {
  TD_COMPONENT(MovingPlatform)
  Ref<Transform> pos1, pos2, startPos;
  static void Describe(Fields<MovingPlatform>& f) {
    f.field("pos1", &MovingPlatform::pos1).field("pos2", &MovingPlatform::pos2).field("startPos", &MovingPlatform::startPos);
  }
};

// Swaps the registered component types for the ones above while a test runs, and puts the earlier
// ones back when it ends.
class CheckTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The lookup has to come before the registrations below, which reuse the same names;
    // afterwards it would find the new types. A name with no earlier registration gives null,
    // which TearDown skips.
    for (const char* n : {"GameCtrl", "LevelCompleteCtrl", "PlayerCtrl", "LevelDone", "GarbageCtrl", "EnemyPatrol", "MovingPlatform"})
      saved_.push_back(TypeRegistry::Find(n));
    RegisterComponent<GameCtrl>();
    RegisterComponent<LevelCompleteCtrl>();
    RegisterComponent<PlayerCtrl>();
    RegisterComponent<LevelDone>();
    RegisterComponent<GarbageCtrl>();
    RegisterComponent<EnemyPatrol>();
    RegisterComponent<MovingPlatform>();
    // This is a copy of the settings, so the added tags and scenes count only once SetProject
    // hands it back.
    ProjectSettings p = engine->project();
    p.tags.push_back("BigCoin");
    p.tags.push_back("CoinToZero");
    p.tags.push_back("Ground");
    p.scenes.push_back("Level7");  // a numbered level: rated by its stars
    p.scenes.push_back("MyLevel");
    engine->SetProject(p);
  }
  void TearDown() override {
    for (const TypeInfo* t : saved_)
      if (t) TypeRegistry::Add(*t);
    EngineTest::TearDown();
  }
  // Earlier registrations for the seven names, in lookup order, with null where there was none.
  std::vector<const TypeInfo*> saved_;
};

// Stars count coins picked up, a big coin as one: a threshold above what the level holds is named.
TEST_F(CheckTest, ThreeStarsNeedNoMoreCoinsThanTheLevelHolds) {
  // The level holds two coins and one big coin, 3 in all. A threshold of 3 is just reachable and
  // must pass; 4 is one too many and must be named.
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
    // Searches for the bare field name as well, so that at a threshold of 3 a differently worded
    // complaint about it would also fail the test.
    EXPECT_EQ(out.str().find("ScoreForThreeStars") != std::string::npos, threshold == 4) << out.str();
  }
}

// A numbered level empties the coin count where the player starts: a "CoinToZero" trigger must
// overlap the player's body there, or the stars rate coins carried over from before.
TEST_F(CheckTest, ANumberedLevelEmptiesTheCoinCountAtThePlayersStart) {
  struct Case {
    const char* name;
    // Pasted as the last entry of the scene's "objects" array, so it must be one complete JSON
    // object without a trailing comma.
    const char* volume;  // objects beside the player, at (3, 2) with a 0.7 x 1.2 body
    bool finding;
  };
  // The player's body spans x 2.65 to 3.35 and y 1.4 to 2.6. The 2 x 2 volume at (3.5, 2.5) covers
  // x 2.5 to 4.5 and y 1.5 to 3.5, so they overlap; at (6, 2) it starts at x 5 and misses. The
  // untagged volume lies right over the player, which shows that position alone is not enough.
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
  // These scenes use Rigidbody2D and BoxCollider2D, which the fixture does not register itself.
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
    // A component or field name the checker does not know would leave the scene other than the
    // case intends, so the word "unknown" must not turn up in the findings.
    EXPECT_EQ(out.str().find("unknown"), std::string::npos) << out.str();
  }
}

// The countdown gives a first-time player 2.5 times the completion replay, and never under 60 s.
TEST_F(CheckTest, TheCountdownIsTwoAndAHalfReplaysAndAtLeastAMinute) {
  struct Case {
    // Frame number on the last line of the replay, at 60 frames a second: 30 * 60 stands for 30 s.
    int replayFrames;
    int maxTime;
    bool finding;
  };
  // Pairs sit on either side of the limit. 30 s of replay asks for 75 s, so 75 passes and 74 does
  // not. 10 s would ask for 25 s, so the floor of 60 decides. At 24 s both rules give exactly 60.
  // A replay of 0 frames leaves only the floor, and 59 falls short.
  const Case cases[] = {{30 * 60, 75, false}, {30 * 60, 74, true},  // 2.5 x 30 s
                        {10 * 60, 60, false}, {10 * 60, 59, true},  // the floor over 25 s
                        {24 * 60, 60, false}, {0, 59, true}};
  // The process id in the name keeps test processes running at the same time out of each other's
  // replay files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("thistledown-check-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.replayFrames) + " frames, " + std::to_string(c.maxTime) + " s");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before CheckScenes reads it. Opening it again for the next case truncates the previous
    // replay.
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
  // A failed EXPECT does not leave the function, so the directory is also removed after a case
  // that failed.
  std::filesystem::remove_all(dir);
}

// A small level that passes, and one mistake a designer makes at a time: each is named with its
// file, object and field, and a scene with several faults names them all in one run.
TEST_F(CheckTest, EachMistakeIsNamedAndAllOfThemInOneRun) {
  register_engine_components();
  PhysicsSystem::Install(*engine);
  // Makes "ground" the one sprite name that exists, so the base map passes and the misspelt
  // "grund" does not.
  SetSpriteNameCheck([](const std::string& n) { return n == "ground"; });
  // Builds a map object. Positions are in pixels with y counted down from the top, while findings
  // use tiles with y counted up: on the 6-tile map (48, 128) becomes x 48 / 32 = 1.5 and y 6 - 128
  // / 32 = 2.
  auto point = [](int id, const char* name, const char* cls, double x, double y, Json props = Json::array()) {
    Json o = {{"id", id}, {"name", name}, {"type", cls}, {"x", x}, {"y", y}, {"point", true}, {"visible", true}};
    if (!props.empty()) o["properties"] = props;
    return o;
  };
  // Builds a property that refers to another map object by its id, so the ids passed here must
  // match those given to point.
  auto link = [](const char* name, int id) { return Json{{"name", name}, {"type", "object"}, {"value", id}}; };
  // Returns text, since the files map holds file contents. Without a tag the key is left out
  // altogether.
  auto tmpl = [](Json components, const char* tag = nullptr) {
    Json t = {{"name", "T"}, {"components", components}};
    if (tag) t["tag"] = tag;
    return t.dump();
  };
  auto body = [](const char* type) { return Json{{"type", "Rigidbody2D"}, {"fields", {{"bodyType", type}}}}; };
  auto box = [](double w, double h, bool trigger) {
    return Json{{"type", "BoxCollider2D"}, {"fields", {{"size", {w, h}}, {"isTrigger", trigger}}}};
  };
  // 12 x 6 tiles of 32 px, ground along the bottom row (top at y 1); objects stand at y 2.
  Json ground = Json::array();
  // Cells run row by row from the top, so of the 72 the last 12, from index 60, are the bottom
  // row. A 1 is the tileset's first tile (firstgid 1, tile 0) and 0 is an empty cell.
  for (int i = 0; i < 72; ++i) ground.push_back(i >= 60 ? 1 : 0);
  // The cases rely on the order here: layer 0 is the ground, layer 1 the objects, and the exit is
  // the fourth object. "L" and "R" have no type and serve only as link targets. The pit lies at x
  // 6, y -1.5, and its 20 x 2 box spans x -4 to 16, wider than the map's 12 columns.
  const Json baseMap = {
      {"type", "map"}, {"orientation", "orthogonal"}, {"width", 12}, {"height", 6}, {"tilewidth", 32}, {"tileheight", 32},
      {"tilesets", {{{"firstgid", 1}, {"name", "t"}, {"tilecount", 1},
                     {"tiles", {{{"id", 0}, {"properties", {{{"name", "frame"}, {"type", "string"}, {"value", "ground"}},
                                                            {{"name", "solid"}, {"type", "bool"}, {"value", true}}}}}}}}}},
      {"layers",
       {{{"id", 1}, {"name", "Ground"}, {"type", "tilelayer"}, {"width", 12}, {"height", 6}, {"visible", true}, {"data", ground}},
        {{"id", 2}, {"name", "Objects"}, {"type", "objectgroup"}, {"visible", true},
         {"objects",
          {point(1, "Player", "Player", 48, 128), point(2, "Start", "CoinToZero", 48, 128),
           point(3, "Coin1", "Coin", 160, 128), point(4, "Exit", "Exit", 352, 128), point(5, "L", "", 100, 160),
           point(6, "R", "", 250, 160),
           point(7, "Beetle", "Beetle", 200, 150, {link("EnemyPatrol.leftBound", 5), link("EnemyPatrol.rightBound", 6)}),
           point(8, "Lift", "Lift", 300, 150,
                 {link("MovingPlatform.pos1", 5), link("MovingPlatform.pos2", 6), link("MovingPlatform.startPos", 5)}),
           point(9, "Pit", "KillZone", 192, 240)}}}}}};
  // One row of the table: how to spoil the level and what must then be reported. An empty list of
  // messages means the output must be empty, except for the MyLevel case, which has its own
  // expectations in the loop.
  struct Case {
    const char* name;
    std::function<void(Json& map, std::map<std::string, std::string>& files)> breakIt;
    std::vector<std::string> named;  // each must be on the findings' output
    const char* scene = "Level7";
  };
  // Returns a reference into the map so that a case can edit the object in place. A name that is
  // not there throws, so a typo in a case cannot pass as a change that did nothing.
  auto object = [](Json& map, const char* name) -> Json& {
    for (Json& o : map["layers"][1]["objects"])
      if (o["name"] == name) return o;
    throw std::runtime_error(name);
  };
  // Builds a new array without the named property, leaving the others in their order.
  auto drop = [](Json& o, const char* property) {
    Json kept = Json::array();
    for (const Json& p : o["properties"])
      if (p["name"] != property) kept.push_back(p);
    o["properties"] = kept;
  };
  const std::vector<Case> cases = {
      {"none", [](Json&, auto&) {}, {}},
      {"a beetle without its left bound", [&](Json& m, auto&) { drop(object(m, "Beetle"), "EnemyPatrol.leftBound"); },
       {"maps/M.tmj: 'Beetle': EnemyPatrol.leftBound is not set, so the object fails with \"missing reference\""}},
      {"a moving platform without its second point", [&](Json& m, auto&) { drop(object(m, "Lift"), "MovingPlatform.pos2"); },
       {"maps/M.tmj: 'Lift': MovingPlatform.pos2 is not set"}},
      {"a misspelt tile frame",
       [](Json& m, auto&) { m["tilesets"][0]["tiles"][0]["properties"][0]["value"] = "grund"; },
       {"maps/M.tmj: tileset 't': tile 0: 'frame': no sprite named 'grund'; the tile would draw nothing"}},
      {"a hidden ground layer and no kill volume under it",
       [&](Json& m, auto&) {
         m["layers"][0]["visible"] = false;
         // Without a type the object no longer takes the KillZone template, so nothing is left
         // below to catch a falling body.
         object(m, "Pit")["type"] = "";
       },
       {"maps/M.tmj: layer 'Ground': the layer is hidden, so the game leaves out everything on it: 12 tiles (12 of them solid "
        "ground) are neither drawn nor stood on",
        "scenes/Level7.json: a body falls forever at map columns", "'Player': the player starts in mid-air"}},
      {"a player outside the map", [&](Json& m, auto&) { object(m, "Player")["x"] = -100; },
       {"maps/M.tmj: 'Player': the player starts outside the map (at x -3.1, y 2; the map spans x 0 to 12, y 0 to 6)"}},
      {"a coin and the exit out of reach",
       [&](Json& m, auto&) {
         // The height is stated on the map and on the layer, and both have to agree with the 144
         // cells (12 x 12) built below, whose bottom row starts at index 132.
         m["height"] = 12;
         m["layers"][0]["height"] = 12;
         Json tall = Json::array();
         for (int i = 0; i < 144; ++i) tall.push_back(i >= 132 ? 1 : 0);
         m["layers"][0]["data"] = tall;
         // Pixel y counts from the top, so six more rows of 32 px need 192 added to keep an object
         // at its height above the ground: the player's 128 becomes 320, and 12 - 320 / 32 is
         // still 2.
         for (const char* n : {"Player", "Start", "Coin1", "Exit", "L", "R", "Beetle", "Lift", "Pit"})
           object(m, n)["y"] = object(m, n)["y"].get<double>() + 192;
         // Set after the shift, so these are final positions: 12 - 16 / 32 gives the coin the y
         // 11.5 in the message, and the exit ends at 12 - 40 / 32 = 10.75.
         object(m, "Coin1")["y"] = 16;
         object(m, "Exit")["y"] = 40;
       },
       {"maps/M.tmj: 'Coin1': this coin is in mid-air, out of the player's reach (at x 5, y 11.5)",
        "maps/M.tmj: 'Exit': this exit is in mid-air, out of the player's reach"}},
      {"a body type out of range",
       [&](Json& m, auto&) { object(m, "Exit")["properties"] = {{{"name", "Rigidbody2D.bodyType"}, {"type", "int"}, {"value", 7}}}; },
       {"object 'Exit', component 'Rigidbody2D', field 'bodyType': expected 0 (Dynamic), 1 (Kinematic) or 2 (Static), got 7 "
        "(placed by maps/M.tmj)"}},
      {"several faults in one scene",
       [&](Json& m, auto&) {
         // Four separate faults on three objects, two of them on the beetle. Bad field values must
         // not keep the missing reference or the misplaced coin from being reported in the same
         // run.
         object(m, "Exit")["properties"] = {{{"name", "Rigidbody2D.bodyType"}, {"type", "int"}, {"value", 7}}};
         object(m, "Beetle")["properties"].push_back({{"name", "EnemyPatrol.speed"}, {"type", "string"}, {"value", "fast"}});
         drop(object(m, "Beetle"), "EnemyPatrol.rightBound");
         // 1000 / 32 is 31.25, well past the map's right edge at 12.
         object(m, "Coin1")["x"] = 1000;
       },
       {"field 'bodyType': expected 0 (Dynamic)", "object 'Beetle', component 'EnemyPatrol', field 'speed': expected number",
        "'Beetle': EnemyPatrol.rightBound is not set", "'Coin1': this coin is outside the map"}},
      {"a level by another name, declared", [](Json&, auto& f) { f["scenes/MyLevel.json"] = f["scenes/Level7.json"]; },
       {}, "MyLevel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases may add files, as the MyLevel one does, so each starts from an empty set.
    files.clear();
    files["scenes/A.json"] = R"({"objects": []})";
    files["templates/Player.json"] = tmpl({body("Dynamic"), box(0.7, 1.2, false), {{"type", "PlayerCtrl"}}});
    files["templates/CoinToZero.json"] = tmpl({body("Static"), box(2, 2, true)}, "CoinToZero");
    files["templates/Coin.json"] = tmpl({body("Static"), box(0.5, 0.5, true)}, "Coin");
    files["templates/Exit.json"] = tmpl({body("Static"), box(1, 2, true), {{"type", "LevelDone"}}});
    files["templates/Beetle.json"] = tmpl({body("Dynamic"), box(0.8, 0.5, false), {{"type", "EnemyPatrol"}}}, "Enemy");
    files["templates/Lift.json"] = tmpl({body("Kinematic"), box(2, 0.5, false), {{"type", "MovingPlatform"}}});
    files["templates/KillZone.json"] = tmpl({body("Static"), box(20, 2, true), {{"type", "GarbageCtrl"}}});
    files["scenes/Level7.json"] = R"({"map": "maps/M.tmj", "objects": [
      {"name": "Game", "components": [{"type": "GameCtrl", "fields": {"maxTime": 100}}]},
      {"name": "Cam", "components": [{"type": "Camera"}]},
      {"name": "HUD", "children": [{"name": "Panel", "components": [
        {"type": "LevelCompleteCtrl", "fields": {"ScoreForThreeStars": 1}}]}]}]})";
    // Works on a copy, so one case's damage does not reach the next.
    Json map = baseMap;
    // Runs once the templates and Level7.json are in place, because a case may copy them, and
    // before the map is dumped, because later edits to it would not reach the file.
    c.breakIt(map, files);
    files["maps/M.tmj"] = map.dump();
    if (std::string(c.scene) == "MyLevel") {
      // Without the declaration a scene of another name is a practice scene, and says so.
      std::ostringstream out, notes;
      CheckScenes(*engine, {"MyLevel"}, "", out, notes);
      EXPECT_NE(notes.str().find("scenes/MyLevel.json: checked as a practice scene (its name is not LevelN)"), std::string::npos)
          << notes.str();
      std::string& scene = files["scenes/MyLevel.json"];
      // 16 is the length of the searched text, {"maxTime": 100}, braces included; change the two
      // together. The scene is edited inside the files map, so the second run sees it.
      scene.replace(scene.find(R"({"maxTime": 100})"), 16, R"({"maxTime": 100, "isLevel": true})");
      // Index 3 is the exit, after the player, the start volume and the first coin.
      map["layers"][1]["objects"].erase(3);  // no exit: asked for of a level
      files["maps/M.tmj"] = map.dump();
    }
    // Fresh streams, so the practice note from the first MyLevel run cannot be mistaken for output
    // of this one.
    std::ostringstream out, notes;
    const int n = CheckScenes(*engine, {c.scene}, "", out, notes);
    // This case lists no messages yet does expect a finding, so it is judged here and skips the
    // empty-output check below.
    if (std::string(c.scene) == "MyLevel") {
      EXPECT_NE(out.str().find("scenes/MyLevel.json: has 0 exit or lever; a level needs exactly one"), std::string::npos)
          << out.str();
      EXPECT_EQ(notes.str().find("practice"), std::string::npos) << notes.str();
      continue;
    }
    for (const std::string& want : c.named) EXPECT_NE(out.str().find(want), std::string::npos) << want << "\n" << out.str();
    if (c.named.empty()) {
      EXPECT_EQ(out.str(), "");
    }
    // One line a finding, and nothing else on the findings' stream.
    const std::string lines = out.str();
    EXPECT_EQ(n, static_cast<int>(std::count(lines.begin(), lines.end(), '\n'))) << lines;
    // At least, not exactly: one mistake may bring further findings that the case does not list.
    EXPECT_GE(n, static_cast<int>(c.named.size()));
  }
  // The check was set through a free function and not on this test's engine, so it is cleared here
  // and not left to tests that follow.
  SetSpriteNameCheck(nullptr);
}

}  // namespace
}  // namespace td::app

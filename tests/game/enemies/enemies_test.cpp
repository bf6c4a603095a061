/*
 * Runs the enemy scripts inside a real engine and checks them frame by frame, at 60 frames to a
 * second of game time. Three fixtures build on LevelTest: one for a beetle walking between two
 * bounds, one for a walker that turns on bumps, one for stomping a beetle in the Sandbox level.
 * Their set-up code loads a scene and looks up the components, then a test steps frames until a
 * watched value changes and compares speed, facing, position, score or sound. Loops that wait for
 * a change carry a frame limit, so a missing event ends in a failed check instead of a hang.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "game/LevelFixture.h"
#include "game/enemies/EnemyHeadCtrl.h"
#include "game/enemies/EnemyPatrol.h"
#include "game/enemies/SimpleMovement.h"

namespace td {
namespace {

// std::to_string writes plain fixed notation with six decimals, so 0.5 becomes 0.500000 and can be
// pasted into scene JSON as a number. Anything finer than a millionth is lost.
std::string Num(float v) { return std::to_string(v); }

// A floor, two bound points and the real Beetle template; the player stands far off.
class PatrolTest : public testing::LevelTest {
 protected:
  // Builds a comma-separated run of scene objects and hands it to Load without enclosing brackets.
  // The bounds are listed before the beetle, whose overrides refer to them by name as
  // LeftBound:Transform. No frame is stepped here, so a test can still change components before
  // the patrol first runs.
  void Start(Vec2 at, float speed, float minDelay, float maxDelay, float left = -3, float right = 3) {
    Load(Controllers() + "," + Block("Floor", {0, -0.5f}, {60, 1}) +
         R"(, {"template": "Player", "position": [-25, 0.63]},
         {"name": "LeftBound", "position": [)" +
         Num(left) + R"(, 0]},
         {"name": "RightBound", "position": [)" +
         Num(right) + R"(, 0]},
         {"template": "Beetle", "position": [)" +
         Num(at.x) + ", " + Num(at.y) + R"(], "overrides": [
           {"component": "EnemyPatrol", "fields": {"leftBound": "LeftBound:Transform", "rightBound": "RightBound:Transform",
            "speed": )" +
         Num(speed) + R"(, "minDelay": )" + Num(minDelay) + R"(, "maxDelay": )" + Num(maxDelay) + "}}]}");
    beetle = engine->Find("Beetle");
    patrol = beetle->GetComponent<EnemyPatrol>();
    rb = beetle->GetComponent<Rigidbody2D>();
    sr = beetle->GetComponent<SpriteRenderer>();
    anim = beetle->GetComponent<Animator>();
  }
  // A scene of a floor and the map `map`, read as `mapPath`; every other file from the assets.
  void LoadOverFloor(const std::string& mapPath, const Json& map) {
    // A local copy, so that the callbacks below can capture it by value along with the map and its
    // path. They may be called after this function has returned.
    const std::string assets = engine->AssetsDir();
    auto onDisk = [](const std::string& path) {
      // Binary mode keeps the bytes as they are on disk. A file that cannot be opened throws with
      // its path, so a missing asset is not mistaken for an empty one.
      std::ifstream in(path, std::ios::binary);
      if (!in) throw std::runtime_error(path + ": cannot open file");
      std::stringstream ss;
      ss << in.rdbuf();
      return ss.str();
    };
    // The first callback returns contents and the second says whether a path exists. Both have to
    // recognise the made-up map, which has no file on disk, and both compare against the full path
    // including the assets directory.
    engine->SetAssetReader([=](const std::string& path) { return path == assets + mapPath ? map.dump() : onDisk(path); },
                           [=](const std::string& path) { return path == assets + mapPath || std::ifstream(path).good(); });
    engine->LoadSceneJson(
        Json::parse(R"({"map": ")" + mapPath + R"(", "objects": [)" + Block("Floor", {10, -0.5f}, {30, 1}) + "]}"),
        "scenes/Test.json");
  }
  float X() const { return beetle->transform()->position().x; }
  // Frames until the patrol's speed is no longer `from`, at most `limit`.
  int FramesWhileSpeed(float from, int limit = 1200) {
    // The count includes the frame in which the speed changed. If it does not change, the result
    // is the limit: 1200 frames, or 20 s. The exact float comparison works because the speeds used
    // here are whole numbers that are set, not accumulated.
    int n = 0;
    while (patrol->speed == from && n < limit) Frames(1), ++n;
    return n;
  }

  // Plain pointers into the loaded scene, filled in by Start. They go stale once the scene's
  // objects are destroyed, so Start has to run again before they are used.
  GameObject* beetle = nullptr;
  EnemyPatrol* patrol = nullptr;
  Rigidbody2D* rb = nullptr;
  SpriteRenderer* sr = nullptr;
  Animator* anim = nullptr;
};

// Follows one full round: right bound, pause, left bound, pause, and right again. Equal minimum
// and maximum delays take the randomness out of the pause length.
TEST_F(PatrolTest, WalksToEachBoundIdlesThereAndWalksBack) {
  Start({0, 0.5f}, 2, 1.5f, 1.5f);
  Frames(1);
  EXPECT_TRUE(sr->flipX);  // positive speed: facing right
  EXPECT_TRUE(patrol->CanTurn());
  EXPECT_FALSE(anim->GetBool("isIdle"));
  EXPECT_EQ(anim->currentState(), "walk");

  // The pause begins in the first frame that ends at or past the right bound.
  float before = X();
  int frames = 0;
  // At 2 units a second the walk from 0 to 3 takes about 90 frames, well inside the limit of 300.
  // Keeping the previous position lets the checks below pin the pause to the very frame that
  // crossed the bound.
  while (patrol->speed == 2 && frames < 300) {
    before = X();
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(patrol->speed, 0);
  EXPECT_GE(X(), 3);
  EXPECT_LT(before, 3);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-4f);  // this frame's move is kept until the next
  EXPECT_FALSE(patrol->CanTurn());
  EXPECT_TRUE(anim->GetBool("isIdle"));
  Frames(1);
  EXPECT_EQ(rb->velocity().x, 0);
  EXPECT_EQ(anim->currentState(), "idle");
  EXPECT_TRUE(sr->flipX);  // still facing right while idling

  // Exactly 1.5 s of game time, then left at the same pace.
  const int paused = 1 + FramesWhileSpeed(0);
  EXPECT_EQ(paused, 90);
  EXPECT_EQ(patrol->speed, -2);
  EXPECT_FALSE(sr->flipX);
  EXPECT_FALSE(anim->GetBool("isIdle"));
  EXPECT_TRUE(patrol->CanTurn());

  // About 6 units at 2 a second is some 180 frames, so the default limit leaves plenty of room.
  FramesWhileSpeed(-2);
  EXPECT_EQ(patrol->speed, 0);
  EXPECT_LE(X(), -3);
  FramesWhileSpeed(0);
  EXPECT_EQ(patrol->speed, 2);
  EXPECT_TRUE(sr->flipX);
  Frames(10);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-4f);
}

TEST_F(PatrolTest, StartingPlacesAndDirections) {
  struct Case {
    const char* what;
    float x, speed;
    bool facesRight;
    // True where the start is already past the bound the beetle faces, as at 5 with speed 2 and a
    // right bound of 3. At -5 with speed 2 the bound it has passed lies behind it, so it just
    // walks in.
    bool pausesAtOnce;
  };
  const Case cases[] = {
      {"beyond the right bound facing right", 5, 2, true, true},  {"left of the left bound facing right", -5, 2, true, false},
      {"beyond the left bound facing left", -5, -2, false, true}, {"right of the right bound facing left", 5, -2, false, false},
      {"between the bounds facing left", 0, -2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({c.x, 0.5f}, c.speed, 1, 1);
    Frames(1);
    EXPECT_EQ(sr->flipX, c.facesRight);
    if (c.pausesAtOnce) {
      EXPECT_EQ(patrol->speed, 0);
      FramesWhileSpeed(0);
      EXPECT_EQ(patrol->speed, -c.speed);
      EXPECT_EQ(sr->flipX, !c.facesRight);
    } else {
      Frames(30);
      EXPECT_EQ(patrol->speed, c.speed);
      EXPECT_TRUE(patrol->CanTurn());
      // For the first walking case this expects -5 + 2 * 30 / 60 = -4. In fact 31 frames have run,
      // and the extra one moves the beetle about 0.03, which the tolerance of 0.1 covers.
      EXPECT_NEAR(X(), c.x + c.speed * 30 / 60.0f, 0.1f);
    }
    // Empties the scene before the next case, so that the lookups by name in Start find the new
    // beetle and not the one from the case before.
    for (GameObject* r : engine->RootObjects()) engine->Destroy(r);
    Frames(1);
  }
}

TEST_F(PatrolTest, ZeroSpeedFacesLeft) {
  Start({0, 0.5f}, 0, 1, 1);
  sr->flipX = true;  // whatever the sprite was set to, a standing patrol starts facing left
  Frames(20);
  EXPECT_FALSE(sr->flipX);
  EXPECT_TRUE(patrol->CanTurn());
  EXPECT_NEAR(X(), 0, 1e-3f);
}

TEST_F(PatrolTest, FallingWhilePausedAndNoSecondPause) {
  // Past the right bound in the air: pauses at once; physics keeps the fall going.
  Start({5, 4}, 2, 1.5f, 1.5f);
  Frames(1);
  ASSERT_EQ(patrol->speed, 0);
  Frames(10);
  // The pause stops sideways movement but must leave the vertical velocity to gravity, or a beetle
  // that pauses in the air would hang there.
  EXPECT_EQ(rb->velocity().x, 0);
  EXPECT_LT(rb->velocity().y, -1);
  // The end test keeps matching all through the pause without starting another one, so the
  // walk resumes with the speed from before the first pause.
  FramesWhileSpeed(0);
  EXPECT_EQ(patrol->speed, -2);
  // 120 frames at speed -2 cover about 4 units, from 5 to roughly 1. The first part of that way is
  // still beyond the right bound, so this also shows that a beetle already walking back is not
  // paused again.
  Frames(120);
  EXPECT_EQ(patrol->speed, -2);
  EXPECT_LT(X(), 3);
}

TEST_F(PatrolTest, PauseStandsStillWhileTheGameIsPaused) {
  Start({5, 0.5f}, 2, 1.5f, 1.5f);
  Frames(1);
  ASSERT_EQ(patrol->speed, 0);
  Frames(30);
  engine->SetTimeScale(0);
  // With the time scale at 0 these 300 frames add no game time. A pause counted in frames or real
  // time would have run out here, since it lasts only 90 frames.
  Frames(300);
  EXPECT_EQ(patrol->speed, 0);
  EXPECT_TRUE(anim->GetBool("isIdle"));
  engine->SetTimeScale(1);
  EXPECT_EQ(FramesWhileSpeed(0), 60);  // 30 + 60 frames of game time: 1.5 s
  EXPECT_EQ(patrol->speed, -2);
}

TEST_F(PatrolTest, PauseLengthsAreDrawnEvenlyBetweenTheDelays) {
  // Draws the two expected pauses in advance; seeding again with the same value below makes the
  // patrol draw the same numbers. This depends on nothing else taking a number from Random before
  // the second pause, since that would shift the sequence.
  Random::Seed(1);
  const float first = Random::Range(0.5f, 2.5f);
  const float second = Random::Range(0.5f, 2.5f);
  ASSERT_GT(std::fabs(first - second), 0.1f);  // the seed gives two clearly different pauses

  Random::Seed(1);
  Start({5, 0.5f}, 2, 0.5f, 2.5f);
  Frames(1);
  ASSERT_EQ(patrol->speed, 0);
  const int pause1 = FramesWhileSpeed(0);
  // A pause ends on a whole frame, so it can differ from the drawn length by up to one frame. The
  // extra 1e-4 absorbs float rounding.
  EXPECT_NEAR(pause1 / 60.0f, first, 1.0f / 60 + 1e-4f);
  // The walk back from 5 to the left bound at -3 is 8 units, about 240 frames. The second pause
  // starts there and takes the second drawn number.
  FramesWhileSpeed(-2);
  const int pause2 = FramesWhileSpeed(0);
  EXPECT_NEAR(pause2 / 60.0f, second, 1.0f / 60 + 1e-4f);
  EXPECT_EQ(patrol->speed, 2);
}

// A level designer places the Beetle from a Tiled map by its class, bounds as properties.
TEST_F(PatrolTest, PlacedFromATiledMapByClassWithBoundsAsProperties) {
  const std::string mapPath = "maps/beetle_walk.tmj";
  const Json point = {{"point", true}, {"width", 0}, {"height", 0}, {"rotation", 0}, {"visible", true}};
  Json left = point, right = point;
  // Tiled positions are in pixels, with 32 to a unit here: the left bound stands at 64 / 32 = 2
  // and the right one at 256 / 32 = 8. The y of 160 is the bottom edge of a map 5 tiles high.
  left.update({{"id", 1}, {"name", "LeftBound"}, {"x", 64}, {"y", 160}});
  right.update({{"id", 2}, {"name", "RightBound"}, {"x", 256}, {"y", 160}});
  // The type picks the template, and each property name joins a component and a field with a dot.
  // The bounds use the same name:component text as overrides in a scene file.
  const Json beetleObject = {
      {"id", 3},
      {"name", "Beetle"},
      {"type", "Beetle"},
      {"x", 160},
      {"y", 144},
      {"width", 32},
      {"height", 32},
      {"rotation", 0},
      {"visible", true},
      {"properties", Json::array({{{"name", "EnemyPatrol.leftBound"}, {"type", "string"}, {"value", "LeftBound:Transform"}},
                                  {{"name", "EnemyPatrol.rightBound"}, {"type", "string"}, {"value", "RightBound:Transform"}},
                                  {{"name", "EnemyPatrol.speed"}, {"type", "float"}, {"value", 3}}})}};
  const Json map = {
      {"type", "map"},
      {"orientation", "orthogonal"},
      {"infinite", false},
      {"width", 20},
      {"height", 5},
      {"tilewidth", 32},
      {"tileheight", 32},
      {"tilesets", Json::array()},
      {"layers",
       Json::array(
           {{{"id", 1}, {"name", "Enemies"}, {"type", "objectgroup"}, {"objects", Json::array({left, right, beetleObject})}}})}};
  LoadOverFloor(mapPath, map);
  GameObject* b = engine->Find("Beetle");
  ASSERT_NE(b, nullptr);
  auto* p = b->GetComponent<EnemyPatrol>();
  ASSERT_EQ(p->leftBound.Get(), engine->Find("LeftBound")->transform());
  ASSERT_EQ(p->rightBound.Get(), engine->Find("RightBound")->transform());
  EXPECT_EQ(b->tag, "Enemy");
  int frames = 0;
  while (p->speed == 3 && frames < 120) Frames(1), ++frames;
  EXPECT_EQ(p->speed, 0);
  EXPECT_GE(b->transform()->position().x, 8);  // 256 px at 32 px a unit
  // At 3 units a second a frame moves the beetle 0.05, so stopping in the frame that crosses the
  // bound leaves it less than 0.1 past 8.
  EXPECT_LT(b->transform()->position().x, 8.1f);
}

// The shipped Tiled templates (assets/maps/templates) place a beetle and a coin: the template's
// class, the instance's own bounds and speed on top, at the middle of the template's picture.
TEST_F(PatrolTest, PlacedFromTiledObjectTemplates) {
  const std::string mapPath = "maps/placed.tmj";
  const Json point = {{"point", true}, {"x", 64}, {"y", 160}};
  Json left = point, right = point;
  left.update({{"id", 1}, {"name", "LeftBound"}});
  right.update({{"id", 2}, {"name", "RightBound"}, {"x", 256}});
  // Has no name, type or size of its own, so those must come from the template file. The bounds
  // are object properties here, whose values 1 and 2 are the ids of the two points in the same
  // map.
  const Json placedBeetle = {{"id", 3},
                             {"template", "templates/Beetle.tx"},
                             {"x", 160},
                             {"y", 144},
                             {"properties", Json::array({{{"name", "EnemyPatrol.leftBound"}, {"type", "object"}, {"value", 1}},
                                                   {{"name", "EnemyPatrol.rightBound"}, {"type", "object"}, {"value", 2}},
                                                   {{"name", "EnemyPatrol.speed"}, {"type", "float"}, {"value", 3}}})}};
  const Json placedCoin = {{"id", 4}, {"template", "templates/Coin.tx"}, {"x", 96}, {"y", 64}};
  const Json map = {{"type", "map"},
                    {"width", 20},
                    {"height", 5},
                    {"tilewidth", 32},
                    {"tileheight", 32},
                    {"tilesets", Json::array({{{"firstgid", 1}, {"source", "templates/objects.tsj"}}})},
                    {"layers", Json::array({{{"id", 1},
                                             {"name", "Objects"},
                                             {"type", "objectgroup"},
                                             {"objects", Json::array({left, right, placedBeetle, placedCoin})}}})}};
  LoadOverFloor(mapPath, map);
  GameObject* b = engine->Find("Beetle");
  ASSERT_NE(b, nullptr) << "named after the template's object";
  auto* p = b->GetComponent<EnemyPatrol>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->leftBound.Get(), engine->Find("LeftBound")->transform());
  EXPECT_EQ(p->rightBound.Get(), engine->Find("RightBound")->transform());
  EXPECT_FLOAT_EQ(p->speed, 3);
  // The left edge is at 160 / 32 = 5 and half of a one-unit picture is added. The position is read
  // before any frame is stepped, so the beetle has not walked yet.
  EXPECT_FLOAT_EQ(b->transform()->position().x, 5.5f);
  GameObject* c = engine->Find("Coin");
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->FindComponentByTypeName("CoinCtrl"), nullptr);
  EXPECT_FLOAT_EQ(c->transform()->position().x, 3.5f);
  // Tiled measures y downwards from the top, while the scene measures it upwards from the bottom.
  // The map is 160 px high, so y 64 gives (160 - 64) / 32 = 3, and half the picture's height makes
  // 3.5.
  EXPECT_FLOAT_EQ(c->transform()->position().y, 3.5f);
}

// Every shipped Tiled template places its class: a map with one of each loads, each object named
// after its template and made by it, a tile template (its picture in the map) at its tile's middle.
TEST_F(PatrolTest, EveryShippedTiledTemplatePlacesItsClass) {
  const std::string assets = engine->AssetsDir();
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(assets + "maps/templates"))
    if (e.path().extension() == ".tx") names.push_back(e.path().stem().string());
  // Directory iteration has no fixed order. Sorting gives each template the same id and place on
  // every run, so a failure can be repeated.
  std::sort(names.begin(), names.end());
  // Without a minimum, an empty or misplaced directory would leave the loops below with nothing to
  // check and the test would pass.
  ASSERT_GE(names.size(), 20u);
  Json objects = Json::array();
  // Objects stand 128 px apart, which is 4 units, starting at 64 px. The one at index 3 is at 448
  // px, or 14 units, which is the 4 * i + 2 checked at the end. The map is 4 tiles wide per
  // template to hold them all.
  for (size_t i = 0; i < names.size(); ++i)
    objects.push_back({{"id", i + 1}, {"template", "templates/" + names[i] + ".tx"}, {"x", 128 * i + 64}, {"y", 128}});
  // Tiled adds a tile template's tileset to the map it is placed in.
  const Json map = {{"type", "map"},
                    {"width", 4 * names.size()},
                    {"height", 6},
                    {"tilewidth", 32},
                    {"tileheight", 32},
                    {"tilesets", Json::array({{{"firstgid", 1}, {"source", "tiles.tsj"}},
                                              {{"firstgid", 33}, {"source", "templates/objects.tsj"}},
                                              {{"firstgid", 49}, {"source", "templates/objects_large.tsj"}}})},
                    {"layers", Json::array({{{"id", 1}, {"name", "Objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
  const std::string mapPath = "maps/every.tmj";
  auto onDisk = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open file");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  engine->SetAssetReader([=](const std::string& path) { return path == assets + mapPath ? map.dump() : onDisk(path); },
                         [=](const std::string& path) { return path == assets + mapPath || std::ifstream(path).good(); });
  // Needs no floor, because no frame is stepped after loading and the objects stay where the map
  // put them.
  engine->LoadSceneJson(Json::parse(R"({"map": ")" + mapPath + R"("})"), "scenes/Test.json");
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    GameObject* o = engine->Find(names[i]);
    ASSERT_NE(o, nullptr);
    const Json& own = engine->TemplateJson(names[i]);
    ASSERT_TRUE(own.contains("components") || own.contains("template"));
    // Checks the first component that the template lists itself. A template that lists none and
    // builds on another one passes with just the lookup by name.
    if (own.contains("components") && !own["components"].empty()) {
      EXPECT_NE(o->FindComponentByTypeName(own["components"][0]["type"].get<std::string>()), nullptr);
    }
    // A point stands where it is placed; a rectangle or a picture at its middle (half its width on).
    const std::string tx = onDisk(assets + "maps/templates/" + names[i] + ".tx");
    // Takes the first width attribute in the template's text. The search string is 8 characters
    // long, so width + 8 is where the number begins, and stof stops at the closing quote. Dividing
    // by 64 turns pixels into half the width in units: 32 px gives 0.5, and a template without a
    // width counts as a point and gives 0.
    const size_t width = tx.find(" width=\"");
    const float half = width == std::string::npos ? 0 : std::stof(tx.substr(width + 8)) / 64;
    EXPECT_NEAR(o->transform()->position().x, 4.0f * i + 2 + half, 1e-4);
  }
}

// Places a BeetleWalker, which has no bounds and reverses when it bumps into something. A test can
// let it touch real blocks or pass its collision handler a contact made by hand.
class WalkerTest : public testing::LevelTest {
 protected:
  void Start(const std::string& extra, Vec2 at, float speed) {
    // The extra objects bring no leading comma of their own, so one is added here, and left out
    // when there are none to keep the JSON valid.
    Load(Controllers() + "," + Block("Floor", {0, -0.5f}, {60, 1}) + (extra.empty() ? "" : "," + extra) +
         R"(, {"template": "Player", "position": [-25, 0.63]},
         {"template": "BeetleWalker", "position": [)" +
         Num(at.x) + ", " + Num(at.y) + R"(], "overrides": [
           {"component": "SimpleMovement", "fields": {"speed": )" +
         Num(speed) + "}}]}");
    walker = engine->Find("BeetleWalker");
    move = walker->GetComponent<SimpleMovement>();
    rb = walker->GetComponent<Rigidbody2D>();
    sr = walker->GetComponent<SpriteRenderer>();
  }
  // Makes a contact for calling OnCollisionEnter2D directly, so that the tag of the other object
  // is the one thing that varies. Just the object, collider and transform are filled in; the rest
  // keeps its defaults. The created object stays in the scene.
  Collision2D SolidWith(const std::string& tag) {
    GameObject* go = engine->CreateObject("thing_" + tag);
    go->tag = tag;
    Collision2D col;
    col.gameObject = go;
    col.collider = go->AddComponent<BoxCollider2D>();
    col.transform = go->transform();
    return col;
  }
  float X() const { return walker->transform()->position().x; }
  GameObject* walker = nullptr;
  SimpleMovement* move = nullptr;
  Rigidbody2D* rb = nullptr;
  SpriteRenderer* sr = nullptr;
};

TEST_F(WalkerTest, TurnsOnceAtAWallAndWalksAway) {
  Start(Block("Wall", {3, 1}, {1, 2}), {0, 0.48f}, 2);
  Frames(10);  // settled on the floor: that first touch turned it once
  ASSERT_EQ(move->speed, -2);
  // Touching the floor has already reversed the walker, so it is sent towards the wall again. The
  // facing is brought in line after the speed is set, so the flipX check below can tell that the
  // wall turned the sprite too.
  move->speed = 2;
  move->SetStartingDirection();
  int frames = 0;
  while (move->speed == 2 && frames < 120) Frames(1), ++frames;
  EXPECT_EQ(move->speed, -2);
  EXPECT_FALSE(sr->flipX);
  // Shows that the turn happened close to the wall at 3 and not somewhere along the floor.
  EXPECT_GT(X(), 1.5f);
  Frames(60);  // the floor contact goes on; it does not turn it again
  EXPECT_EQ(move->speed, -2);
  EXPECT_LT(rb->velocity().x, -1.9f);
}

TEST_F(WalkerTest, LandingOnTheGroundIsABumpToo) {
  Start("", {0, 2}, 2);
  Frames(1);
  EXPECT_TRUE(sr->flipX);
  int frames = 0;
  while (move->speed == 2 && frames < 120) Frames(1), ++frames;
  EXPECT_EQ(move->speed, -2);
  EXPECT_FALSE(sr->flipX);
  Frames(60);
  EXPECT_EQ(move->speed, -2);
}

TEST_F(WalkerTest, ThePlayerDoesNotTurnItAndAStandingWalkerKeepsItsFacing) {
  // Starts high enough to be still in the air during the calls below, so the floor cannot turn it
  // in between and blur which contact did it.
  Start("", {0, 3}, 2);
  Frames(1);
  move->OnCollisionEnter2D(SolidWith("Player"));
  EXPECT_EQ(move->speed, 2);
  EXPECT_TRUE(sr->flipX);
  move->OnCollisionEnter2D(SolidWith("Enemy"));
  EXPECT_EQ(move->speed, -2);
  EXPECT_FALSE(sr->flipX);

  // Reversing 0 gives 0, so a turn would show in the sprite alone. That is why flipX is set to the
  // opposite of its last value before the next bump and must keep it.
  move->speed = 0;
  Frames(1);  // the last step at the old speed
  sr->flipX = true;
  const float x = X();
  move->OnCollisionEnter2D(SolidWith("Untagged"));
  Frames(90);  // lands on the floor as well
  EXPECT_EQ(move->speed, 0);
  EXPECT_TRUE(sr->flipX);
  EXPECT_NEAR(walker->transform()->position().x, x, 1e-3f);
}

// A beetle in the Sandbox level, with the level, effects and sound controllers in place.
class StompTest : public testing::LevelTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since the engine is used right after it. The controller
    // and the player are looked up once the level has been loaded and run for a few frames.
    LevelTest::SetUp();
    engine->LoadSceneNow("Sandbox");
    Frames(10);
    gc = GameCtrl::instance.Get();
    player = engine->FindWithTag("Player");
    left = engine->CreateObject("LeftBound");
    left->transform()->SetPosition({-9, 0, 0});
    right = engine->CreateObject("RightBound");
    right->transform()->SetPosition({-1, 0, 0});
    beetle = engine->Instantiate("Beetle", {-4, 0.5f, 0});
    // The bounds and speed are set before the next frame, so the patrol does not run without them.
    // The beetle at -4 lies between the bounds at -9 and -1.
    auto* patrol = beetle->GetComponent<EnemyPatrol>();
    patrol->leftBound = left->transform();
    patrol->rightBound = right->transform();
    patrol->speed = 0;  // stands still for the player
    head = beetle->transform()->Find("Head")->GetComponent<EnemyHeadCtrl>();
    Frames(20);
  }
  GameCtrl* gc = nullptr;
  GameObject* player = nullptr;
  GameObject* left = nullptr;
  GameObject* right = nullptr;
  // Points at a destroyed object once the beetle has been stomped; a test that goes on after that
  // has to assign a new one.
  GameObject* beetle = nullptr;
  EnemyHeadCtrl* head = nullptr;
};

TEST_F(StompTest, LandingOnTheHeadKillsTheEnemyScoresAndShowsAndSoundsIt) {
  // From a short hop and from high up (falling fast): the head is met before the deadly body.
  const float heights[] = {3.5f, 8, 14};
  int stomps = 0;
  for (float h : heights) {
    SCOPED_TRACE(h);
    // The first round uses the beetle from SetUp, later ones need a replacement. The player is
    // moved aside to x 0 before any frame runs, so the two do not meet until the drop.
    if (stomps > 0) {
      beetle = engine->Instantiate("Beetle", {-4, 0.5f, 0});
      auto* patrol = beetle->GetComponent<EnemyPatrol>();
      patrol->leftBound = left->transform();
      patrol->rightBound = right->transform();
      patrol->speed = 0;
      player->transform()->SetPosition({0, 0.63f, 0});
      Frames(30);
    }
    // Turns false when the beetle is destroyed, which the loop below waits for. The plain pointer
    // could not show that, and for the same reason the position is copied beforehand.
    Ref<GameObject> enemy = beetle;
    const Vec3 at = beetle->transform()->position();
    const int score = gc->GetScore();
    const int rumbles = input->RumblesAsked();
    for (GameObject* r : engine->RootObjects())
      if (r->name == "SFX_PlayerLands") engine->Destroy(r);  // dust from the player's own landing
    Frames(1);
    player->transform()->SetPosition({at.x, h, 0});
    int frames = 0;
    while (enemy && frames < 180) Frames(1), ++frames;
    ASSERT_FALSE(enemy) << "the stomp never happened";
    ++stomps;
    EXPECT_FALSE(gc->DeathUnderWay());
    EXPECT_EQ(gc->GetScore(), score + gc->enemyValue);
    // The sound count runs on through all three heights, so it is compared with the number of
    // stomps so far. Score and rumbles are compared with values taken at the start of the round.
    EXPECT_EQ(PlayedCount("enemyHit"), stomps);
    EXPECT_EQ(input->RumblesAsked(), rumbles + 1) << "felt on a controller too";
    EXPECT_EQ(audio->Played().back().position.x, at.x);
    ASSERT_EQ(CountNamed("SFX_PlayerLands"), 1);
    const Vec3 poof = engine->Find("SFX_PlayerLands")->transform()->position();
    EXPECT_NEAR(poof.x, at.x, 1e-4f);
    EXPECT_NEAR(poof.y, at.y, 1e-4f);
  }
}

// Calls the head's trigger directly with four tags that must not count as a stomp. Player is among
// them: touching the head with the player's body is not enough.
TEST_F(StompTest, OnlyThePlayersFeetStomp) {
  const int score = gc->GetScore();
  for (const char* tag : {"Player", "PlayerBullet", "Enemy", "Untagged"}) {
    SCOPED_TRACE(tag);
    GameObject* go = engine->CreateObject(std::string("thing_") + tag);
    go->tag = tag;
    go->transform()->SetPosition({-4, 1, 0});
    head->OnTriggerEnter2D(go->AddComponent<BoxCollider2D>());
    // Gives a requested destruction time to take effect, so that a beetle wrongly killed would be
    // gone by the lookup below.
    Frames(1);
    ASSERT_NE(engine->Find("Beetle"), nullptr);
    EXPECT_EQ(beetle->tag, "Enemy");
  }
  EXPECT_EQ(gc->GetScore(), score);
  EXPECT_EQ(PlayedCount("enemyHit"), 0);
}

TEST_F(StompTest, WalkingIntoThePlayerKillsThePlayerNotTheBeetle) {
  // Stands 2 units to the right of the beetle and short of the right bound at -1, so the beetle
  // reaches the player before it would pause. The wait that follows confirms that merely standing
  // there is not deadly.
  player->transform()->SetPosition({-2, 0.63f, 0});
  Frames(20);
  ASSERT_FALSE(gc->DeathUnderWay());
  beetle->GetComponent<EnemyPatrol>()->speed = 2;
  // The patrol picked its facing while its speed was 0, so the sprite is turned by hand to match
  // the new direction.
  beetle->GetComponent<SpriteRenderer>()->flipX = true;
  // Closing a gap of at most 2 units at 2 a second takes about 60 frames, half of the limit.
  int frames = 0;
  while (!gc->DeathUnderWay() && frames < 120) Frames(1), ++frames;
  EXPECT_TRUE(gc->DeathUnderWay());
  EXPECT_NE(engine->Find("Beetle"), nullptr);
  EXPECT_EQ(beetle->tag, "Enemy");
  EXPECT_EQ(PlayedCount("enemyHit"), 0);
}

}  // namespace
}  // namespace td

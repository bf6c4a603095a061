#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "game/LevelFixture.h"
#include "game/objects/Debris.h"
#include "game/objects/Platforms.h"

namespace td {
namespace {

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// A bare scene point.
std::string Point(const std::string& name, Vec2 at) {
  return R"({"name": ")" + name + R"(", "position": [)" + Num(at.x) + ", " + Num(at.y) + "]}";
}

class LevelPlatformTest : public testing::LevelTest {
 protected:
  // A moving platform template with its path points A (pos1), B (pos2) and S (startPos).
  std::string Mover(const std::string& kind, Vec2 at, Vec2 a, Vec2 b, Vec2 s, float speed) {
    return Point("A", a) + "," + Point("B", b) + "," + Point("S", s) + R"(, {"template": ")" + kind +
           R"(", "name": "Mover", "position": [)" + Num(at.x) + ", " + Num(at.y) + R"(], "overrides": [
           {"component": ")" +
           kind + R"(", "fields": {"pos1": "A:Transform", "pos2": "B:Transform",
            "startPos": "S:Transform", "speed": )" +
           Num(speed) + "}}]}";
  }
  GameObject* Player() { return engine->Find("Player"); }
  static std::string PlayerAt(Vec2 at) { return R"({"template": "Player", "position": [)" + Num(at.x) + ", " + Num(at.y) + "]}"; }
  std::string Level(const std::string& extra) { return Controllers() + "," + Block("Floor", {0, -0.5f}, {60, 1}) + "," + extra; }
};

// 40 units/s at 60 frames/s is a step of 2/3 unit a frame; the path ends are one unit apart.
struct TravelCase {
  const char* name;
  float at, pos1, pos2, start;
  std::vector<float> xs;  // platform x after each frame
};

class TravelTest : public LevelPlatformTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TravelTest, StepsTowardTheNextEndAndNeverPastIt) {
  const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
  const TravelCase cases[] = {
      // Starting on pos1 with startPos there too: heads for pos2 at once, then shuttles.
      {"OnPos1", 0, 0, 1, 0, {twoThirds, 1, third, 0, twoThirds, 1}},
      // Starting off the path: first leg to startPos, then the turn comes from the end reached.
      {"ToPos2First", -1, 0, 1, 1, {-third, third, 1, third, 0, twoThirds}},
      // startPos at neither end: stops there for good, even after crossing pos1 on the way.
      {"StopsAtStartPos", -1, 0, 1, 0.5f, {-third, third, 0.5f, 0.5f, 0.5f}},
      // Both ends in one place: goes there and stays.
      {"EndsTogether", -1, 1, 1, 1, {-third, third, 1, 1, 1}},
      // On both ends at once (they lie closer than the tolerance): pos1 wins.
      {"OnBothPos1Wins", 2.000004f, 2, 2.000004f, 2.000004f, {2, 2, 2}},
  };
  const std::string kind = GetParam();
  for (const TravelCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh level for each case
    SetUp();
    Load(Mover(kind, {c.at, 2}, {c.pos1, 2}, {c.pos2, 2}, {c.start, 2}, 40));
    Transform* t = engine->Find("Mover")->transform();
    for (size_t i = 0; i < c.xs.size(); ++i) {
      Frames(1);
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      const float x = t->position().x, want = c.xs[i];
      if (want == c.pos1 || want == c.pos2 || want == c.start)
        EXPECT_EQ(x, want);  // ends are hit exactly
      else
        EXPECT_NEAR(x, want, 1e-4);
      EXPECT_EQ(t->position().y, 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothMovers, TravelTest, ::testing::Values("MovingPlatform", "MovingPlatform1"));

TEST_F(LevelPlatformTest, MirroredOnlyFromPos1ToPos2AndUntouchedBeforeAnEnd) {
  Load(Mover("MovingPlatform1", {-1, 2}, {0, 2}, {1, 2}, {0, 2}, 40));
  GameObject* mover = engine->Find("Mover");
  auto* sr = mover->GetComponent<SpriteRenderer>();
  sr->flipX = true;  // as a scene might set it
  // Frames 1-2 reach pos1; 3-4 travel to pos2; 5-6 back to pos1; 7 leaves it again.
  const bool flips[] = {true, true, true, true, false, false, true};
  for (int i = 0; i < 7; ++i) {
    Frames(1);
    EXPECT_EQ(sr->flipX, flips[i]) << "frame " << i + 1 << " x " << mover->transform()->position().x;
  }
}

TEST_F(LevelPlatformTest, StandsStillWhilePausedAndTheSpeedIsPerSecond) {
  Load(Mover("MovingPlatform", {0, 2}, {0, 2}, {10, 2}, {0, 2}, 3));
  Transform* t = engine->Find("Mover")->transform();
  Frames(30);
  EXPECT_NEAR(t->position().x, 1.5f, 1e-4);
  engine->SetTimeScale(0);
  Frames(30);
  EXPECT_NEAR(t->position().x, 1.5f, 1e-4);
  engine->SetTimeScale(1);
  Frames(30);
  EXPECT_NEAR(t->position().x, 3.0f, 1e-4);
}

TEST_F(LevelPlatformTest, RiderKeepsItsPlaceOnAShuttlingPlatform) {
  Load(Level(Mover("MovingPlatform", {-2, 3}, {-2, 3}, {2, 3}, {-2, 3}, 2) + "," + PlayerAt({-2.5f, 4.5f})));
  GameObject* mover = engine->Find("Mover");
  int frames = 0;
  while (Player()->parentObject() != mover && frames < 90) Frames(1), ++frames;
  ASSERT_EQ(Player()->parentObject(), mover);
  Frames(10);  // settled on top
  const Vec3 offset = Player()->transform()->position() - mover->transform()->position();
  // Out to pos2 and a good way back, at 2 units/s.
  float furthest = -10;
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    const Vec3 p = mover->transform()->position(), rider = Player()->transform()->position();
    furthest = std::max(furthest, p.x);
    ASSERT_EQ(Player()->parentObject(), mover) << "frame " << i;
    ASSERT_NEAR(rider.x - p.x, offset.x, 0.05f) << "frame " << i;
    ASSERT_NEAR(rider.y - p.y, offset.y, 0.05f) << "frame " << i;
  }
  EXPECT_NEAR(furthest, 2, 1e-5);  // turned at pos2, never past it
  EXPECT_LT(mover->transform()->position().x, 0);
}

// What starts a drop: the feet sensor for DroppingPlatform, the player's body for SamplePlatform.
TEST_F(LevelPlatformTest, OnlyTheRightPartOfThePlayerStartsADrop) {
  struct Case {
    const char* platform;
    const char* tag;
    bool trigger;
    bool drops;
  };
  const Case cases[] = {
      {"DroppingPlatform", "PlayerFeet", true, true},
      {"DroppingPlatform", "Player", false, false},
      {"SamplePlatform", "Player", false, true},
      {"SamplePlatform", "PlayerFeet", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " touched by " + c.tag);
    TearDown();  // a fresh level for each case
    SetUp();
    Load(std::string(R"({"template": ")") + c.platform + R"(", "name": "P", "position": [0, 2]},
         {"name": "Toucher", "tag": ")" +
         c.tag + R"(", "position": [0, 2.3], "components": [
           {"type": "Rigidbody2D", "fields": {"gravityScale": 0}},
           {"type": "BoxCollider2D", "fields": {"size": [0.5, 0.2], "isTrigger": )" +
         (c.trigger ? "true" : "false") + "}}]}");
    auto* rb = engine->Find("P")->GetComponent<Rigidbody2D>();
    Frames(60);
    EXPECT_EQ(rb->isKinematic(), !c.drops);
  }
}

// The player lands at frame t; the platform turns dynamic 0.5 s of game time later.
TEST_F(LevelPlatformTest, DroppingPlatformFallsAfterItsDelayInGameTimeAndStays) {
  for (int pause : {0, 20}) {
    SCOPED_TRACE("paused frames " + std::to_string(pause));
    TearDown();  // a fresh level for each case
    SetUp();
    Load(Level(R"({"template": "DroppingPlatform", "name": "Drop", "position": [0, 3]},)" + PlayerAt({0, 4.5f})));
    Ref<GameObject> drop = engine->Find("Drop");
    auto* rb = drop->GetComponent<Rigidbody2D>();
    int frames = 0;
    while (Player()->parentObject() != drop.Get() && frames < 90) Frames(1), ++frames;  // feet landed
    ASSERT_EQ(Player()->parentObject(), drop.Get());
    Frames(10);
    engine->SetTimeScale(0);
    Frames(pause);
    engine->SetTimeScale(1);
    Frames(19);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FLOAT_EQ(drop->transform()->position().y, 3);
    Frames(1);
    EXPECT_FALSE(rb->isKinematic());
    Frames(30);
    EXPECT_LT(drop->transform()->position().y, 2);  // falling under gravity, rider on board
    Frames(240);
    ASSERT_TRUE(drop);  // nothing here removes it: it rests on the floor
    EXPECT_NEAR(drop->transform()->position().y, 0.15f, 0.1f);
  }
}

TEST_F(LevelPlatformTest, SamplePlatformFallsThenGoesWithoutTakingItsRider) {
  Load(Level(R"({"template": "SamplePlatform", "name": "Sample", "position": [0, 3]},)" + PlayerAt({0, 4.5f})));
  Ref<GameObject> sample = engine->Find("Sample");
  Ref<GameObject> player = Player();
  auto* rb = sample->GetComponent<Rigidbody2D>();
  auto* doom = sample->GetComponent<DestroyWithDelay>();
  int frames = 0;
  while (player->parentObject() != sample.Get() && frames < 90) Frames(1), ++frames;
  ASSERT_EQ(player->parentObject(), sample.Get());
  frames = 0;
  while (rb->isKinematic() && frames < 60) Frames(1), ++frames;
  EXPECT_GE(frames, 28);  // about 0.5 s after the body met it, give or take the landing frame
  EXPECT_LE(frames, 31);
  EXPECT_TRUE(doom->IsEnabled());
  EXPECT_EQ(player->parentObject(), sample.Get());  // riding it down
  // DestroyWithDelay counts its 2 s from its own start, the frame after it was switched on.
  Frames(120);
  ASSERT_TRUE(sample);
  EXPECT_EQ(player->parentObject(), nullptr);  // stepped off just before the end
  Frames(1);
  EXPECT_FALSE(sample);
  ASSERT_TRUE(player);
  Frames(60);
  EXPECT_TRUE(player->activeInHierarchy());
  EXPECT_NEAR(player->transform()->position().y, 0.63f, 0.1f);  // on the floor
}

TEST_F(LevelPlatformTest, SamplePlatformWithoutDestroyWithDelayStillDropsAndSaysWhy) {
  Load(R"({"name": "P", "position": [0, 2], "components": [{"type": "Rigidbody2D", "fields": {"bodyType": 1}},
           {"type": "BoxCollider2D", "fields": {"size": [3, 0.5]}}, {"type": "SamplePlatform", "fields": {"droppingDelay": 0}}]},
         {"name": "Body", "tag": "Player", "position": [0, 2.3], "components": [
           {"type": "Rigidbody2D", "fields": {"gravityScale": 0}}, {"type": "BoxCollider2D", "fields": {"size": [0.5, 0.2]}}]})");
  auto* rb = engine->Find("P")->GetComponent<Rigidbody2D>();
  Frames(5);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_TRUE(LogHas("has no DestroyWithDelay"));
}

}  // namespace
}  // namespace td

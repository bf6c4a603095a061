#include <gtest/gtest.h>

#include "game/LevelFixture.h"
#include "game/player/Sensors.h"

namespace td {
namespace {

class SensorTest : public testing::LevelTest {
 protected:
  void Start(const std::string& extra, Vec2 at = {0, 0.63f}) {
    Load(Controllers() + "," + Block("Floor", {0, -0.5f}, {60, 1}) + (extra.empty() ? "" : "," + extra) +
         R"(, {"template": "Player", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) + "]}");
    player = engine->Find("Player");
    pc = player->GetComponent<PlayerCtrl>();
    rb = player->GetComponent<Rigidbody2D>();
  }
  void Jump() {
    input->SetScripted("Jump", 1);
    Frames(1);
    input->SetScripted("Jump", 0);
    Frames(1);
  }
  GameObject* player = nullptr;
  PlayerCtrl* pc = nullptr;
  Rigidbody2D* rb = nullptr;
};

TEST_F(SensorTest, LandingEndsTheJumpAndRaisesDustAtTheFeet) {
  Start("");
  Frames(20);
  Jump();
  ASSERT_TRUE(pc->isJumping);
  for (GameObject* r : engine->RootObjects())
    if (r->name == "SFX_PlayerLands") engine->Destroy(r);
  Frames(1);
  int framesToLand = 0;
  while (pc->isJumping && framesToLand < 180) Frames(1), ++framesToLand;
  EXPECT_FALSE(pc->isJumping);
  ASSERT_EQ(CountNamed("SFX_PlayerLands"), 1);
  EXPECT_NEAR(engine->Find("SFX_PlayerLands")->transform()->position().y, 0.03f, 0.1f);  // DustPos, at the feet
  Frames(60);
  EXPECT_EQ(CountNamed("SFX_PlayerLands"), 0);  // the effect removes itself
}

TEST_F(SensorTest, RidingAPlatformKeepsWorldPositionOnAndOff) {
  Start(R"({"template": "Platform", "position": [0, 3]})", {0, 4.5f});
  GameObject* platform = engine->Find("Platform");
  Frames(40);
  ASSERT_EQ(player->parentObject(), platform);
  EXPECT_TRUE(pc->isGrounded);  // Platform is one of the ground layers
  const Vec3 before = player->transform()->position();
  platform->transform()->SetPosition({2, 3, 0});  // the platform carries the player
  Frames(2);
  EXPECT_NEAR(player->transform()->position().x, before.x + 2, 0.05f);
  // Walking off: detached where it stands, then falls to the floor.
  input->SetScripted("Horizontal", 1);
  int frames = 0;
  while (player->parentObject() && frames < 120) Frames(1), ++frames;
  ASSERT_EQ(player->parentObject(), nullptr);
  const float x = player->transform()->position().x;
  EXPECT_GT(x, 2.5f);
  EXPECT_LT(x, 4.5f);  // no jump in world position on detaching
  input->SetScripted("Horizontal", 0);
}

TEST_F(SensorTest, OnlyTheHeadBreaksCratesAndStopsTheRise) {
  // Standing on a crate leaves it whole; jumping into one from below breaks it.
  Start(R"({"template": "Crate", "name": "Under", "position": [-6, 0.5]},
           {"template": "Crate", "name": "Above", "position": [0, 3.2]})",
        {-6, 1.7f});
  Frames(30);
  EXPECT_NE(engine->Find("Under"), nullptr);
  player->transform()->SetPosition({0, 0.63f, 0});
  Frames(10);
  input->SetScripted("Jump", 1);  // held, as a player reaching for the crate does
  int frames = 0;
  while (engine->Find("Above") && frames < 60) Frames(1), ++frames;
  input->SetScripted("Jump", 0);
  EXPECT_EQ(engine->Find("Above"), nullptr);
  EXPECT_LE(rb->velocity().y, 0.0f);  // the rise ended at once
  EXPECT_EQ(CountNamed("SFX_Fragment1"), 2);
  EXPECT_EQ(CountNamed("SFX_Fragment2"), 2);
  EXPECT_EQ(PlayedCount("breakCrates"), 1);
  EXPECT_NE(engine->Find("Under"), nullptr);
}

TEST_F(SensorTest, SideSensorsSetAndClearStuck) {
  Start(Block("Wall", {3, 2}, {1, 4}));
  Frames(10);
  EXPECT_FALSE(pc->isStuck);
  input->SetScripted("Horizontal", 1);
  int frames = 0;
  while (!pc->isStuck && frames < 120) Frames(1), ++frames;
  EXPECT_TRUE(pc->isStuck);
  input->SetScripted("Horizontal", -1);
  Frames(20);
  EXPECT_FALSE(pc->isStuck);
  input->SetScripted("Horizontal", 0);
}

}  // namespace
}  // namespace td

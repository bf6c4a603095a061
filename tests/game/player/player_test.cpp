#include <gtest/gtest.h>

#include "game/LevelFixture.h"
#include "game/player/Sensors.h"

namespace td {
namespace {

// The real player template standing on a long floor (top at y = 0).
class PlayerTest : public testing::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    Load(Controllers() + "," + Block("Floor", {0, -0.5f}, {200, 1}) +
         R"(, {"template": "Player", "position": [0, 0.63]})");
    pc = engine->Find("Player")->GetComponent<PlayerCtrl>();
    rb = pc->GetComponent<Rigidbody2D>();
    Frames(20);  // settle on the floor
  }
  void Axis(float v) { input->SetScripted("Horizontal", v); }
  // Down in one frame, up in the next.
  void Press(const char* button) {
    input->SetScripted(button, 1);
    Frames(1);
    input->SetScripted(button, 0);
    Frames(1);
  }
  float Y() const { return pc->transform()->position().y; }

  PlayerCtrl* pc = nullptr;
  Rigidbody2D* rb = nullptr;
};

TEST_F(PlayerTest, RunsAtInputTimesSpeedAndStopsAtOnce) {
  ASSERT_TRUE(pc->isGrounded);
  Axis(0.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(rb->velocity().x, 0.5f * static_cast<float>(pc->speedBoost));
  Axis(-1);
  Frames(2);
  EXPECT_FLOAT_EQ(rb->velocity().x, -static_cast<float>(pc->speedBoost));
  EXPECT_TRUE(pc->FacingLeft());
  Axis(0);
  Frames(1);
  EXPECT_EQ(rb->velocity().x, 0);
  EXPECT_TRUE(pc->FacingLeft());  // facing stays with the last movement
  EXPECT_EQ(pc->State(), 0);
}

TEST_F(PlayerTest, JumpThenDoubleJumpOnlyAfterTheDelayAndNoThird) {
  audio->ClearPlayed();
  Press("Jump");
  EXPECT_TRUE(pc->isJumping);
  EXPECT_EQ(PlayedCount("playerJump"), 1);
  Frames(3);  // airborne, but the double jump is not ready yet
  ASSERT_FALSE(pc->isGrounded);
  const float vy = rb->velocity().y;
  Press("Jump");
  EXPECT_EQ(PlayedCount("playerJump"), 1);
  EXPECT_LT(rb->velocity().y, vy);  // only gravity acted
  Frames(12);  // past delayForDoubleJump
  ASSERT_TRUE(pc->CanDoubleJump());
  Press("Jump");
  EXPECT_EQ(PlayedCount("playerJump"), 2);
  EXPECT_FALSE(pc->CanDoubleJump());
  Frames(2);
  Press("Jump");
  EXPECT_EQ(PlayedCount("playerJump"), 2);
  EXPECT_EQ(pc->State(), 2);
}

TEST_F(PlayerTest, DoubleJumpHeightDoesNotDependOnFallSpeed) {
  auto doubleJumpRise = [&](int waitFrames) {
    Press("Jump");
    Frames(waitFrames);
    input->SetScripted("Jump", 1);
    Frames(1);  // the velocity is zero from here, the force acts in the next step
    input->SetScripted("Jump", 0);
    const float start = Y();
    float top = start;
    for (int i = 0; i < 120; ++i) {
      Frames(1);
      top = std::max(top, Y());
    }
    Frames(60);  // land again
    return top - start;
  };
  const float early = doubleJumpRise(15);  // still rising
  const float late = doubleJumpRise(45);   // falling fast
  EXPECT_GT(early, 1.0f);
  EXPECT_NEAR(early, late, 0.05f);
}

TEST_F(PlayerTest, OnScreenButtonsWinAndBothTogetherMoveRight) {
  Axis(-1);
  pc->MobileMoveLeft();
  pc->MobileMoveRight();
  Frames(1);
  EXPECT_FLOAT_EQ(rb->velocity().x, static_cast<float>(pc->speedBoost));
  EXPECT_FALSE(pc->FacingLeft());
  pc->MobileStop();
  EXPECT_FALSE(pc->leftPressed || pc->rightPressed);
  Frames(1);
  EXPECT_FLOAT_EQ(rb->velocity().x, -static_cast<float>(pc->speedBoost));  // the keyboard again
}

// Presses while the game stands still (time scale 0) never reach the moves: nothing piles up
// to act at once on resume, from the keys or the on-screen buttons.
TEST_F(PlayerTest, PressesWhileStoppedAreIgnoredAndNothingActsOnResume) {
  pc->canFire = true;
  const float y0 = Y();
  audio->ClearPlayed();
  engine->SetTimeScale(0);
  for (int i = 0; i < 3; ++i) {
    Press("Jump");
    Press("Fire1");
    pc->MobileJump();
    pc->MobileFireBullets();
    Frames(1);
  }
  EXPECT_EQ(PlayedCount("playerJump"), 0);
  EXPECT_EQ(PlayedCount("fireBullets"), 0);
  EXPECT_EQ(CountNamed("Bullet_Left") + CountNamed("Bullet_Right"), 0);
  engine->SetTimeScale(1);
  Frames(30);
  EXPECT_TRUE(pc->isGrounded);
  EXPECT_NEAR(Y(), y0, 0.05f);
  // And play goes on as before.
  Press("Jump");
  EXPECT_EQ(PlayedCount("playerJump"), 1);
}

TEST_F(PlayerTest, FireNeedsThePowerUpAndFollowsFacing) {
  audio->ClearPlayed();
  Press("Fire1");
  EXPECT_EQ(CountNamed("Bullet_Left") + CountNamed("Bullet_Right"), 0);
  EXPECT_EQ(PlayedCount("fireBullets"), 0);
  pc->canFire = true;
  Press("Fire1");
  ASSERT_EQ(CountNamed("Bullet_Right"), 1);
  EXPECT_EQ(engine->Find("Bullet_Right")->transform()->position(), pc->transform()->Find("RightBulletPos")->position());
  Axis(-1);
  Frames(1);
  Axis(0);
  input->SetScripted("Fire1", 1);
  Frames(3);  // held: one shot
  input->SetScripted("Fire1", 0);
  EXPECT_EQ(CountNamed("Bullet_Left"), 1);
  EXPECT_EQ(PlayedCount("fireBullets"), 2);
  // The bullet flies straight at its own speed.
  Frames(10);
  EXPECT_FLOAT_EQ(engine->Find("Bullet_Left")->GetComponent<Rigidbody2D>()->velocity().x, -12);
}

TEST_F(PlayerTest, AnimationStateFollowsMovementJumpAndFall) {
  Axis(1);
  Frames(1);
  EXPECT_EQ(pc->State(), 1);
  Axis(0);
  Frames(1);
  EXPECT_EQ(pc->State(), 0);
  Press("Jump");
  EXPECT_EQ(pc->State(), 2);
  Axis(1);
  Frames(2);
  EXPECT_EQ(pc->State(), 2);  // running while jumping leaves the pose alone
  Axis(0);
  while (rb->velocity().y >= 0) Frames(1);
  EXPECT_EQ(pc->State(), 3);
  Frames(60);
  EXPECT_FALSE(pc->isJumping);  // landed
  EXPECT_EQ(pc->State(), 0);
  // Falling off an edge moved by an on-screen button shows running, not falling.
  pc->transform()->SetPosition({150, 5, 0});
  pc->MobileMoveRight();
  Frames(5);
  ASSERT_LT(rb->velocity().y, 0);
  EXPECT_EQ(pc->State(), 1);
  pc->MobileStop();
}

}  // namespace
}  // namespace td

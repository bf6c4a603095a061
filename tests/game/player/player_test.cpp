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
    Load(Controllers() + "," + Block("Floor", {0, -0.5f}, {200, 1}) + R"(, {"template": "Player", "position": [0, 0.63]})");
    pc = engine->Find("Player")->GetComponent<PlayerCtrl>();
    rb = pc->GetComponent<Rigidbody2D>();
    shipped = Feel::Of(*pc);
    Feel{}.ApplyTo(*pc);  // the plain controls unless a test asks for the template's feel
    Frames(20);           // settle on the floor
  }
  // The feel settings; all zero is the plain controls.
  struct Feel {
    float coyote = 0, buffer = 0, cut = 0;
    bool early = false, air = false;
    static Feel Of(const PlayerCtrl& p) {
      return {p.coyoteTime, p.jumpBufferTime, p.jumpReleaseCut, p.keepEarlyDoubleJump, p.airPoses};
    }
    void ApplyTo(PlayerCtrl& p) const {
      p.coyoteTime = coyote;
      p.jumpBufferTime = buffer;
      p.jumpReleaseCut = cut;
      p.keepEarlyDoubleJump = early;
      p.airPoses = air;
    }
  };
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
  Feel shipped;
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
  Frames(12);                       // past delayForDoubleJump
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

// Each feel setting frame by frame, with the plain controls (false) and the template's values (true).
class PlayerFeelTest : public PlayerTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    if (GetParam()) shipped.ApplyTo(*pc);
    audio->ClearPlayed();
  }
  bool Feel() const { return GetParam(); }
  // Runs right off the floor's edge (x = 100); returns with the first frame off the ground done.
  void RunOffTheEdge() {
    pc->transform()->SetPosition({97, Y(), 0});
    Axis(1);
    for (int i = 0; i < 60 && pc->isGrounded; ++i) Frames(1);
    ASSERT_FALSE(pc->isGrounded);
  }
  // Jump held for `holdFrames`; returns the rise.
  float RiseHolding(int holdFrames) {
    const float start = Y();
    float top = start;
    input->SetScripted("Jump", 1);
    for (int i = 0; i < 120; ++i) {
      if (i == holdFrames) input->SetScripted("Jump", 0);
      Frames(1);
      top = std::max(top, Y());
    }
    Frames(30);  // land again
    return top - start;
  }
};

INSTANTIATE_TEST_SUITE_P(PlainAndTuned, PlayerFeelTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Tuned" : "Plain"; });

TEST_F(PlayerTest, TheTemplateTurnsTheFeelOn) {
  EXPECT_GT(shipped.coyote, 0);
  EXPECT_GT(shipped.buffer, 0);
  EXPECT_GT(shipped.cut, 0);
  EXPECT_LT(shipped.cut, 1);
  EXPECT_TRUE(shipped.early);
  EXPECT_TRUE(shipped.air);
}

TEST_P(PlayerFeelTest, JumpFourFramesAfterLeavingAnEdge) {
  RunOffTheEdge();  // off the ground: frame 1
  Frames(2);
  input->SetScripted("Jump", 1);
  Frames(1);  // frame 4
  EXPECT_EQ(PlayedCount("playerJump"), Feel() ? 1 : 0);
  EXPECT_EQ(pc->isJumping, Feel());
  Frames(1);  // still held
  if (Feel())
    EXPECT_GT(rb->velocity().y, 12);  // a whole jump, not one weakened by the fall
  else
    EXPECT_LT(rb->velocity().y, 0);
  input->SetScripted("Jump", 0);
  Frames(1);
  // No second grace jump from the same edge.
  Press("Jump");
  EXPECT_EQ(PlayedCount("playerJump"), Feel() ? 1 : 0);
}

TEST_P(PlayerFeelTest, GraceTimeEnds) {
  RunOffTheEdge();
  Frames(12);  // past the grace time
  Press("Jump");
  EXPECT_EQ(PlayedCount("playerJump"), 0);
}

TEST_P(PlayerFeelTest, PressThreeFramesBeforeLanding) {
  // A drop with no jump, to find the landing frame, then the same drop with a press before it.
  auto drop = [&] {
    pc->transform()->SetPosition({0, 3.63f, 0});
    rb->SetVelocity({0, 0});
    Frames(1);
  };
  drop();
  int landing = 1;
  while (!pc->isGrounded && landing < 200) {
    Frames(1);
    ++landing;
  }
  Frames(30);
  // A press long before the landing is not kept.
  drop();
  Frames(landing - 17);
  Press("Jump");
  Frames(30);
  EXPECT_EQ(PlayedCount("playerJump"), 0);
  drop();
  Frames(landing - 5);
  Press("Jump");  // three frames before the landing frame
  Frames(1);
  EXPECT_FALSE(pc->isGrounded);
  EXPECT_EQ(PlayedCount("playerJump"), 0);
  Frames(1);  // the landing frame
  ASSERT_TRUE(pc->isGrounded);
  EXPECT_EQ(PlayedCount("playerJump"), Feel() ? 1 : 0);
  EXPECT_EQ(pc->isJumping, Feel());
  Frames(1);
  EXPECT_EQ(rb->velocity().y > 5, Feel());
}

TEST_P(PlayerFeelTest, EarlyReleaseCutsTheRiseAndAFullHoldIsTheWholeJump) {
  const float full = RiseHolding(45);
  EXPECT_FLOAT_EQ(RiseHolding(30), full);  // held to the top of the rise
  const float tapped = RiseHolding(5);
  if (Feel())
    EXPECT_LT(tapped, 0.6f * full);
  else
    EXPECT_FLOAT_EQ(tapped, full);
  EXPECT_GT(tapped, 0.5f);
}

TEST_P(PlayerFeelTest, DoubleTapATenthOfASecondApart) {
  Press("Jump");  // frames 0 and 1
  Frames(4);
  Press("Jump");  // frame 6, inside the delay of 12 frames
  EXPECT_EQ(PlayedCount("playerJump"), 1);
  Frames(4);
  EXPECT_EQ(PlayedCount("playerJump"), 1);
  Frames(1);  // frame 12: the delay has ended
  EXPECT_EQ(PlayedCount("playerJump"), Feel() ? 2 : 1);
  EXPECT_EQ(pc->CanDoubleJump(), !Feel());
  if (Feel()) {
    Frames(1);
    EXPECT_GT(rb->velocity().y, 10);  // a whole double jump: the press was let go before it began
  }
}

TEST_P(PlayerFeelTest, NoStandingPoseInMidAir) {
  Press("Jump");
  Frames(60);  // landed with the double jump still available
  ASSERT_TRUE(pc->CanDoubleJump());
  RunOffTheEdge();
  Axis(0);
  Frames(10);
  Press("Jump");  // the double jump, with no jump from the ground before it
  bool standingInAir = false;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    standingInAir |= !pc->isGrounded && (pc->State() == 0 || pc->State() == 1);
  }
  EXPECT_EQ(standingInAir, !Feel());
}

}  // namespace
}  // namespace td

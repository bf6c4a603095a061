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
  // The feel settings; the defaults are the plain controls.
  struct Feel {
    float coyote = 0, buffer = 0, cut = 0;
    bool early = false, air = false;
    float accel = 0, brake = 0, fall = 1, apex = 1, apexSpeed = 0, maxFall = 0, hitStop = 0;
    static Feel Of(const PlayerCtrl& p) {
      return {p.coyoteTime,   p.jumpBufferTime, p.jumpReleaseCut, p.keepEarlyDoubleJump, p.airPoses,
              p.runAccelTime, p.runBrakeTime,   p.fallGravity,    p.apexGravity,         p.apexSpeed,
              p.maxFallSpeed, p.stompHitStop};
    }
    void ApplyTo(PlayerCtrl& p) const {
      p.coyoteTime = coyote;
      p.jumpBufferTime = buffer;
      p.jumpReleaseCut = cut;
      p.keepEarlyDoubleJump = early;
      p.airPoses = air;
      p.runAccelTime = accel;
      p.runBrakeTime = brake;
      p.fallGravity = fall;
      p.apexGravity = apex;
      p.apexSpeed = apexSpeed;
      p.maxFallSpeed = maxFall;
      p.stompHitStop = hitStop;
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
  // A jump at full run on the flat: how high the feet rise and how far the player goes from the
  // take-off to the landing. Jump is held for `hold` frames; a double jump is pressed `second`
  // frames after the first press (the first held until just before it) and held as long.
  struct Reach {
    float high = 0, flat = 0;
  };
  Reach JumpAtFullRun(int hold, int second = -1) {
    pc->transform()->SetPosition({-90, 0.63f, 0});
    rb->SetVelocity({0, 0});
    Axis(1);
    Frames(40);
    const Vec3 start = pc->transform()->position();
    Reach r;
    bool off = false;
    for (int i = 0; i < 240; ++i) {
      const bool held = second < 0 ? i < hold : i < second - 1 || (i >= second && i < second + hold);
      input->SetScripted("Jump", held ? 1 : 0);
      Frames(1);
      r.high = std::max(r.high, Y() - start.y);
      if (!pc->isGrounded) {
        off = true;
      } else if (off) {
        r.flat = pc->transform()->position().x - start.x;
        break;
      }
    }
    input->SetScripted("Jump", 0);
    Axis(0);
    Frames(30);
    return r;
  }

  // The feel the template ships: the run ramp, the heavier fall and the hang as tuned in play.
  Feel Weighted() const { return shipped; }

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
  EXPECT_EQ(pc->Pose(), PlayerPose::Idle);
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
  EXPECT_EQ(pc->Pose(), PlayerPose::Jump);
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
  EXPECT_EQ(pc->Pose(), PlayerPose::Run);
  Axis(0);
  Frames(1);
  EXPECT_EQ(pc->Pose(), PlayerPose::Idle);
  Press("Jump");
  EXPECT_EQ(pc->Pose(), PlayerPose::Jump);
  Axis(1);
  Frames(2);
  EXPECT_EQ(pc->Pose(), PlayerPose::Jump);  // running while jumping leaves the pose alone
  Axis(0);
  while (rb->velocity().y >= 0) Frames(1);
  EXPECT_EQ(pc->Pose(), PlayerPose::Fall);
  Frames(60);
  EXPECT_FALSE(pc->isJumping);  // landed
  EXPECT_EQ(pc->Pose(), PlayerPose::Idle);
  // Falling off an edge moved by an on-screen button shows running, not falling.
  pc->transform()->SetPosition({150, 5, 0});
  pc->MobileMoveRight();
  Frames(5);
  ASSERT_LT(rb->velocity().y, 0);
  EXPECT_EQ(pc->Pose(), PlayerPose::Run);
  pc->MobileStop();
}

// Each feel setting frame by frame, with the plain controls (false) and the template's values (true).
class PlayerFeelTest : public PlayerTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    tuned = Weighted();
    if (GetParam()) tuned.ApplyTo(*pc);
    audio->ClearPlayed();
  }
  bool Feel() const { return GetParam(); }
  PlayerTest::Feel tuned;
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
  // The weight: a short ramp each way, a heavier fall, a lighter hang at the top, a fall cap.
  EXPECT_GT(shipped.accel, 0);
  EXPECT_LE(shipped.accel, 0.2f);
  EXPECT_GT(shipped.brake, 0);
  EXPECT_LE(shipped.brake, 0.2f);
  EXPECT_GE(shipped.fall, 1.5f);
  EXPECT_LE(shipped.fall, 2);
  EXPECT_LT(shipped.apex, 1);
  EXPECT_GT(shipped.apexSpeed, 0);
  EXPECT_GT(shipped.maxFall, 0);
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
    pc->transform()->SetPosition({0, 5.63f, 0});  // high enough that the early press is past the grace time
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
    standingInAir |= !pc->isGrounded && (pc->Pose() == PlayerPose::Idle || pc->Pose() == PlayerPose::Run);
  }
  EXPECT_EQ(standingInAir, !Feel());
}


// Gravity's share in each step, from the vertical velocity before and after it.
TEST_P(PlayerFeelTest, TheFallIsHeavierTheTopHangsAndTheFallIsCapped) {
  const float g = physics->gravity().y * rb->gravityScale * Engine::kFixedStep;  // one plain step
  const float fall = Feel() ? tuned.fall : 1, apex = Feel() ? tuned.apex : 1;
  const float apexSpeed = Feel() ? tuned.apexSpeed : 0;
  auto step = [&] {
    const float before = rb->velocity().y;
    Frames(1);
    return std::pair{before, (rb->velocity().y - before) / g};
  };
  // A held jump: plain gravity up, the hang near the top, the heavier fall after it.
  input->SetScripted("Jump", 1);
  Frames(3);
  int hang = 0;
  for (int i = 0; i < 80 && !pc->isGrounded; ++i) {
    const auto [vy, share] = step();
    SCOPED_TRACE(::testing::Message() << "held, vy " << vy);
    const float want = std::fabs(vy) < apexSpeed ? apex : vy < 0 ? fall : 1;
    if (!pc->isGrounded) {
      EXPECT_NEAR(share, want, 1e-3);
    }
    hang += std::fabs(vy) < apexSpeed ? 1 : 0;
  }
  EXPECT_EQ(hang > 4, Feel());
  input->SetScripted("Jump", 0);
  Frames(30);
  // Let go while rising: heavier at once.
  input->SetScripted("Jump", 1);
  Frames(5);
  input->SetScripted("Jump", 0);
  Frames(1);
  ASSERT_GT(rb->velocity().y, 2);
  EXPECT_NEAR(step().second, fall, 1e-3);
  Frames(60);
  // A long drop: held to the cap.
  pc->transform()->SetPosition({0, 40, 0});
  Frames(2);
  float fastest = 0;  // from the distance fallen in each step
  for (int i = 0; i < 150 && !pc->isGrounded; ++i) {
    const float y = Y();
    Frames(1);
    if (!pc->isGrounded) fastest = std::max(fastest, (y - Y()) / Engine::kFixedStep);
  }
  if (Feel())
    EXPECT_NEAR(fastest, tuned.maxFall, 0.01);
  else
    EXPECT_GT(fastest, 25);
}

// On the ground the run ramps up and down; in the air it answers at once.
TEST_P(PlayerFeelTest, TheRunRampsOnTheGroundOnly) {
  const float full = static_cast<float>(pc->speedBoost);
  auto framesTo = [&](float axis, float target) {
    Axis(axis);
    int n = 0;
    while (std::fabs(rb->velocity().x - target) > 1e-3f && n < 60) {
      Frames(1);
      ++n;
    }
    return n;
  };
  const int accel = Feel() ? static_cast<int>(std::lround(tuned.accel * 60)) : 1;
  const int brake = Feel() ? static_cast<int>(std::lround(tuned.brake * 60)) : 1;
  EXPECT_EQ(framesTo(1, full), accel);
  EXPECT_EQ(framesTo(0, 0), brake);
  framesTo(1, full);
  EXPECT_EQ(framesTo(-1, -full), 2 * brake - (Feel() ? 0 : 1));  // a turn brakes to a stop first
  // The on-screen button with no key pressed: one step a frame, not a stop and a start.
  framesTo(0, 0);
  pc->MobileMoveRight();
  Frames(1);
  EXPECT_NEAR(rb->velocity().x, full / static_cast<float>(accel), 1e-3);
  pc->MobileStop();
  framesTo(0, 0);
  // In the air: full speed from the first frame.
  input->SetScripted("Jump", 1);
  Frames(3);
  ASSERT_FALSE(pc->isGrounded);
  Axis(-1);
  Frames(1);
  EXPECT_FLOAT_EQ(rb->velocity().x, -full);
  Axis(0);
  Frames(1);
  EXPECT_EQ(rb->velocity().x, 0);
  input->SetScripted("Jump", 0);
}

// The levels were laid out against the plain jump's reach: the weighted feel keeps at least it,
// for a full jump and for double jumps pressed early, at the top and late.
TEST_F(PlayerTest, TheWeightedJumpReachesAtLeastWhatThePlainOneDoes) {
  const std::vector<int> seconds{-1, 16, 20, 26, 34, 44};
  std::vector<Reach> plain;
  for (int second : seconds) plain.push_back(JumpAtFullRun(60, second));
  Weighted().ApplyTo(*pc);
  for (size_t i = 0; i < seconds.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "double jump " << seconds[i] << " frames in");
    const Reach r = JumpAtFullRun(60, seconds[i]);
    EXPECT_GE(r.high, plain[i].high - 0.01f);
    EXPECT_GE(r.flat, plain[i].flat - 0.01f);
  }
  // A tap still climbs a step, and is well short of a full jump.
  const Reach tap = JumpAtFullRun(1);
  EXPECT_GT(tap.high, 1.05f);
  EXPECT_LT(tap.high, 0.5f * plain[0].high);
}

}  // namespace
}  // namespace td

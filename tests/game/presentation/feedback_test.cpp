#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/LevelFixture.h"
#include "game/presentation/Feedback.h"

namespace td {
namespace {

// The feedback effects and their switches: each changes only what is drawn (or felt), and with
// its switch off nothing differs from a game without it.
class FeedbackTest : public testing::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    Feedback::DeclareOptions();
  }
  void Switch(const char* option, bool on) { ASSERT_TRUE(engine->options().Set(option, on ? "on" : "off")); }
};

TEST_F(FeedbackTest, AStompShakesTheDrawnViewOnlyAndDiesAwayAndOffItNeverShakes) {
  Screen::Set(800, 480);
  Load(R"({"name": "Main Camera", "tag": "MainCamera", "position": [10, 5, -10], "components": [
      {"type": "Camera", "fields": {"orthographicSize": 5}}, {"type": "ScreenShake"}]})");
  auto* cam = engine->Find("Main Camera")->GetComponent<Camera>();
  auto* shake = cam->GetComponent<ScreenShake>();
  Frames(1);
  const Vec2 still = cam->WorldToScreen({10, 5, 0});
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    Switch("screenShake", on);
    Feedback::Stomp();
    float most = 0;
    int frames = 0;
    for (; frames < 60; ++frames) {
      Frames(1);
      EXPECT_EQ(cam->transform()->position(), Vec3(10, 5, -10)) << "the camera itself stays";
      EXPECT_EQ(cam->ScreenToWorld(still), Vec3(10, 5, 0)) << "and so does what the screen points at";
      const Vec2 drawn = cam->WorldToScreen({10, 5, 0});
      EXPECT_NEAR(drawn.x - still.x, -cam->shake.x * cam->PixelsPerUnit(), 1e-3);
      EXPECT_NEAR(drawn.y - still.y, cam->shake.y * cam->PixelsPerUnit(), 1e-3);
      most = std::max({most, std::abs(cam->shake.x), std::abs(cam->shake.y)});
      if (frames > 2 && cam->shake == Vec2{}) break;
    }
    if (on) {
      EXPECT_GT(most, shake->stomp * 0.5f);
      EXPECT_LE(most, shake->stomp);
      EXPECT_LE(frames, static_cast<int>(shake->duration * 60) + 2) << "gone after its duration";
    } else {
      EXPECT_EQ(most, 0);
    }
    EXPECT_EQ(cam->shake, Vec2{});
  }
  // A death shakes harder than a stomp, and a stomp during it does not cut it short.
  Switch("screenShake", true);
  Feedback::PlayerDied();
  Frames(2);
  Feedback::Stomp();
  EXPECT_GT(shake->Strength(), shake->stomp);
  Screen::Reset();
}

// The real player dropped onto a floor: it squashes at the landing about its feet, springs
// back, and stretches at take-off; the collider never changes. Off, the sprite keeps its scale.
TEST_F(FeedbackTest, LandingSquashesAndTakeOffStretchesTheSpriteNotTheCollider) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    Switch("squash", on);
    const float x = on ? -10.0f : 10.0f;  // apart from the first run's player
    GameObject* player = Load(Controllers() + "," + Block("Floor", {x, -0.5f}, {10, 1}) +
                              R"(, {"template": "Player", "position": [)" + std::to_string(x) + ", 4]}")
                             .back();
    auto* pc = player->GetComponent<PlayerCtrl>();
    auto* sr = player->GetComponent<SpriteRenderer>();
    auto* squash = player->GetComponent<SpriteSquash>();
    const Vec2 box = player->GetComponent<BoxCollider2D>()->size;
    int frames = 0;
    for (; frames < 120 && !pc->isGrounded; ++frames) Frames(1);
    ASSERT_TRUE(pc->isGrounded);
    if (on) {
      EXPECT_LT(sr->drawScale.y, 1 - squash->landing * 0.5f);
      EXPECT_GT(sr->drawScale.x, 1);
      // The feet are drawn where they are.
      EXPECT_NEAR(sr->drawOffset.y, -squash->feetBelow * (1 - sr->drawScale.y), 1e-5);
    } else {
      EXPECT_EQ(sr->drawScale, Vec2(1, 1));
      EXPECT_EQ(sr->drawOffset, Vec2{});
    }
    EXPECT_EQ(player->GetComponent<BoxCollider2D>()->size, box);
    Frames(30);
    EXPECT_EQ(sr->drawScale, Vec2(1, 1)) << "sprung back";
    input->SetScripted("Jump", 1);
    Frames(1);
    input->SetScripted("Jump", 0);
    ASSERT_TRUE(pc->isJumping);
    if (on)
      EXPECT_GT(sr->drawScale.y, 1 + squash->takeOff * 0.5f);
    else
      EXPECT_EQ(sr->drawScale, Vec2(1, 1));
    EXPECT_EQ(player->GetComponent<BoxCollider2D>()->size, box);
  }
}

TEST_F(FeedbackTest, ABossHitFlashesOnTopOfItsRedAndOffKeepsJustTheRed) {
  Load(
      R"({"name": "Boss", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "background"}}, {"type": "HitFlash"}]})");
  GameObject* boss = engine->Find("Boss");
  auto* sr = boss->GetComponent<SpriteRenderer>();
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    Switch("hitFlash", on);
    sr->color = Color{1, 0, 0, 1};  // the boss's own tint on a hit
    Feedback::BossHit(boss);
    bool faint = false, bright = false;
    for (int i = 0; i < 30; ++i) {
      Frames(1);
      faint = faint || sr->color.a < 0.5f;
      bright = bright || (sr->color.a == 1 && sr->color.g > 0);
    }
    EXPECT_EQ(faint && bright, on) << "blinks by turns";
    const Color after = on ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1};
    EXPECT_EQ(sr->color, after) << "and ends as the boss's own colour";
  }
}

// Headless there are no controllers: a rumble reaches none and nothing else happens.
TEST_F(FeedbackTest, RumbleIsHarmlessWithoutControllers) {
  EXPECT_EQ(input->ControllerCount(), 0);
  EXPECT_EQ(input->Rumble(1, 1, 100), 0);
  for (bool on : {true, false}) {
    Switch("rumble", on);
    Feedback::Stomp();
    Feedback::BossHit(nullptr);
    Feedback::PlayerDied();
    Frames(1);
  }
}

}  // namespace
}  // namespace td

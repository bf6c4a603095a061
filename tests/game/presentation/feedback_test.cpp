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

// A hit flashes the boss white a few times, a few frames each, over whatever tint the boss gave
// itself; off, the boss shows just that tint.
TEST_F(FeedbackTest, ABossHitFlashesItWhiteAndOffKeepsJustItsRed) {
  Load(
      R"({"name": "Boss", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "background"}}, {"type": "HitFlash"}]})");
  GameObject* boss = engine->Find("Boss");
  auto* sr = boss->GetComponent<SpriteRenderer>();
  auto* flash = boss->GetComponent<HitFlash>();
  Frames(1);
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    Switch("hitFlash", on);
    sr->color = Color{1, 0, 0, 1};  // the boss's own tint on a hit
    Feedback::BossHit(boss);
    const Color kWhite{1, 1, 1, 1};
    std::vector<bool> white{sr->fill == kWhite};
    for (int i = 0; i < 30; ++i) {
      Frames(1);
      EXPECT_TRUE(sr->fill.a == 0 || sr->fill == kWhite) << "white or not at all, frame " << i;
      white.push_back(sr->fill.a > 0);
    }
    int flashes = 0, longest = 0;
    for (size_t i = 0, run = 0; i < white.size(); ++i) {
      run = white[i] ? run + 1 : 0;
      flashes += white[i] && (i == 0 || !white[i - 1]);
      longest = std::max(longest, static_cast<int>(run));
    }
    if (on) {
      EXPECT_TRUE(white[0]) << "white in the frame of the hit";
      EXPECT_EQ(flashes, static_cast<int>(flash->blinks));
      EXPECT_LE(longest, 6) << "a few frames each";
    } else {
      EXPECT_EQ(flashes, 0);
    }
    EXPECT_EQ(sr->fill.a, 0) << "over by the end";
    EXPECT_EQ(sr->color, (Color{1, 0, 0, 1})) << "the boss's own tint is its own to restore";
  }
}

// Each event asks the input layer for its own rumble, stronger and longer the more it matters,
// and nothing with the switch off. Headless there are no controllers: no one takes it, harmlessly.
TEST_F(FeedbackTest, EventsAskForTheirRumbleOnlyWithTheSwitchOn) {
  EXPECT_EQ(input->ControllerCount(), 0);
  GameObject* boss = engine->CreateObject("Boss");
  struct Event {
    const char* name;
    void (*fire)(GameObject*);
  };
  const Event events[] = {{"stomp", [](GameObject*) { Feedback::Stomp(); }},
                          {"boss hit", [](GameObject* b) { Feedback::BossHit(b); }},
                          {"death", [](GameObject*) { Feedback::PlayerDied(); }}};
  std::vector<InputSystem::RumbleAsk> asked;
  for (const Event& e : events) {
    SCOPED_TRACE(e.name);
    Switch("rumble", false);
    const int before = input->RumblesAsked();
    e.fire(boss);
    EXPECT_EQ(input->RumblesAsked(), before) << "off: not asked";
    Switch("rumble", true);
    e.fire(boss);
    ASSERT_EQ(input->RumblesAsked(), before + 1) << "on: asked once";
    const InputSystem::RumbleAsk r = input->LastRumble();
    EXPECT_GT(r.low, 0);
    EXPECT_LE(r.low, 1);
    EXPECT_GT(r.high, 0);
    EXPECT_LE(r.high, r.low) << "the heavy motor leads";
    EXPECT_GE(r.milliseconds, 50) << "long enough to feel";
    EXPECT_LE(r.milliseconds, 300) << "a bump, not a buzz";
    asked.push_back(r);
    Frames(1);
  }
  // A stomp is the lightest and shortest, the player's death the heaviest and longest.
  for (size_t i = 1; i < asked.size(); ++i) {
    EXPECT_GT(asked[i].low, asked[i - 1].low) << events[i].name;
    EXPECT_GT(asked[i].milliseconds, asked[i - 1].milliseconds) << events[i].name;
  }
  EXPECT_EQ(input->Rumble(1, 1, 100), 0) << "no controller took it";
}

}  // namespace
}  // namespace td

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/LevelFixture.h"
#include "game/presentation/Cameras.h"

namespace td {
namespace {

class CameraTest : public testing::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    Load(R"({"name": "Target", "position": [4, 7, 0], "components": [{"type": "PlayerCtrl", "enabled": false}]},
      {"name": "Cam", "position": [1, 2, -10], "components": [
        {"type": "CameraCtrl", "enabled": false, "fields": {"player": "Target:Transform"}},
        {"type": "CameraCtrl1", "enabled": false, "fields": {"player": "Target:Transform"}},
        {"type": "CameraVertical", "enabled": false, "fields": {"player": "Target:Transform", "yOffset": 1.5}}]},
      {"name": "Background", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "background"}},
        {"type": "Parallax", "fields": {"player": "Target", "speed": 0.01}}]})");
    cam = engine->Find("Cam");
    target = engine->Find("Target");
  }
  Vec3 CameraAfter(std::initializer_list<const char*> on) {
    cam->transform()->SetPosition({1, 2, -10});
    for (auto& c : cam->components())
      if (c.get() != cam->transform()) c->SetEnabled(false);
    for (const char* name : on) cam->FindComponentByTypeName(name)->SetEnabled(true);
    Frames(1);
    return cam->transform()->position();
  }
  GameObject* cam = nullptr;
  GameObject* target = nullptr;
};

TEST_F(CameraTest, EachRuleFollowsItsOwnAxes) {
  EXPECT_EQ(CameraAfter({"CameraCtrl"}), Vec3(4, 2, -10));
  EXPECT_EQ(CameraAfter({"CameraCtrl1"}), Vec3(1, 7, -10));
  EXPECT_EQ(CameraAfter({"CameraVertical"}), Vec3(4, 8.5f, -10));
  EXPECT_EQ(CameraAfter({"CameraCtrl", "CameraCtrl1"}), Vec3(4, 7, -10));
  EXPECT_EQ(CameraAfter({"CameraCtrl", "CameraVertical"}), Vec3(4, 8.5f, -10));
  EXPECT_EQ(CameraAfter({}), Vec3(1, 2, -10));  // switched off: the camera stays
}

TEST_F(CameraTest, ParallaxScrollsWithInputNotMotionAndStandsStillWhileStuck) {
  auto* pc = target->GetComponent<PlayerCtrl>();
  auto* bg = engine->Find("Background")->GetComponent<SpriteRenderer>();
  auto offset = [&] { return bg->material().GetTextureOffset("_MainTex").x; };
  struct Case {
    float axis;
    bool left, right, stuck;
    float step;  // per frame, in units of speed
  } cases[] = {
      {1, false, false, false, 1}, {-1, false, false, false, -1}, {0.5f, false, false, false, 0.5f}, {1, true, false, false, 0},
      {0, false, true, false, 1},  {0, true, true, false, -1},    {1, false, false, true, 0},
  };
  Frames(1);
  for (const auto& c : cases) {
    input->SetScripted("Horizontal", c.axis);
    pc->leftPressed = c.left;
    pc->rightPressed = c.right;
    pc->isStuck = c.stuck;
    Frames(1);  // the input shows from this frame
    const float before = offset();
    Frames(2);
    EXPECT_NEAR(offset() - before, 2 * c.step * 0.01f, 1e-6) << c.axis << c.left << c.right << c.stuck;
  }
  EXPECT_EQ(bg->material().GetTextureOffset("_MainTex").y, 0);
}

// The feel settings of the three rules, frame by frame: a target body moved by hand and a camera
// whose view is 16 x 10 units.
class CameraFeelTest : public testing::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    Screen::Set(800, 500);
    Load(R"({"name": "Target", "position": [20, 10, 0], "components": [{"type": "Rigidbody2D", "fields": {"bodyType": 1}},
        {"type": "PlayerCtrl", "enabled": false}]},
      {"name": "Cam", "position": [20, 10, -10], "components": [{"type": "Camera", "fields": {"orthographicSize": 5}},
        {"type": "CameraCtrl", "enabled": false, "fields": {"player": "Target:Transform", "yOffset": 1}},
        {"type": "CameraCtrl1", "enabled": false, "fields": {"player": "Target:Transform", "yOffset": 1}},
        {"type": "CameraVertical", "enabled": false, "fields": {"player": "Target:Transform", "yOffset": 1}}]})");
    cam = engine->Find("Cam");
    target = engine->Find("Target");
    body = target->GetComponent<Rigidbody2D>();
  }
  void TearDown() override {
    Screen::Reset();
    LevelTest::TearDown();
  }
  CameraFollow* Only(const char* rule) {
    CameraFollow* on = nullptr;
    for (const char* r : {"CameraCtrl", "CameraCtrl1", "CameraVertical"}) {
      auto* c = static_cast<CameraFollow*>(cam->FindComponentByTypeName(r));
      c->SetEnabled(std::string(r) == rule);
      if (c->IsEnabled()) on = c;
    }
    return on;
  }
  // Puts the target at p and runs one frame; returns the camera's place.
  Vec3 After(Vec2 p) {
    target->transform()->SetPosition({p.x, p.y, 0});
    Frames(1);
    return cam->transform()->position();
  }
  GameObject* cam = nullptr;
  GameObject* target = nullptr;
  Rigidbody2D* body = nullptr;
};

TEST_F(CameraFeelTest, DeadZonesLetThePlayerMoveBeforeTheCameraFollows) {
  struct Case {
    const char* rule;
    bool followY;
    bool movesX, movesY;
    float aboveBy;
  } cases[] = {
      {"CameraCtrl", false, true, false, 0},
      {"CameraCtrl", true, true, true, 1},  // the vertical follow uses yOffset
      {"CameraCtrl1", false, false, true, 0},
      {"CameraVertical", false, true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + (c.followY ? " following up and down" : ""));
    CameraFollow* f = Only(c.rule);
    f->deadZoneX = 2;
    f->deadZoneY = 1.5f;
    f->followY = c.followY;
    cam->transform()->SetPosition({20, 10 + c.aboveBy, -10});
    // Inside the box the camera stands still.
    EXPECT_EQ(After({21.5f, 11}), Vec3(20, 10 + c.aboveBy, -10));
    EXPECT_EQ(After({18.5f, 9}), Vec3(20, 10 + c.aboveBy, -10));
    // Beyond it the camera is dragged along, the player at the box's edge.
    const Vec3 out = After({25, 14});
    EXPECT_FLOAT_EQ(out.x, c.movesX ? 23 : 20);
    EXPECT_FLOAT_EQ(out.y, c.movesY ? 14 + c.aboveBy - 1.5f : 10 + c.aboveBy);
    EXPECT_EQ(out.z, -10);
    const Vec3 back = After({15, 5});
    EXPECT_FLOAT_EQ(back.x, c.movesX ? 17 : 20);
    EXPECT_FLOAT_EQ(back.y, c.movesY ? 5 + c.aboveBy + 1.5f : out.y);
    f->deadZoneX = f->deadZoneY = 0;
    f->followY = false;
  }
}

TEST_F(CameraFeelTest, StandingOnGroundSettlesTheHeightInsideTheDeadZone) {
  auto* pc = target->GetComponent<PlayerCtrl>();
  for (const char* rule : {"CameraCtrl", "CameraCtrl1", "CameraVertical"}) {
    SCOPED_TRACE(rule);
    CameraFollow* f = Only(rule);
    f->followY = true;
    f->deadZoneY = 3;
    f->settleSpeedY = 6;  // a tenth of a unit a frame
    const float above = std::string(rule) == "CameraCtrl1" ? 0 : 1;
    cam->transform()->SetPosition({20, 12 + above, -10});
    pc->isGrounded = false;  // in the air: the dead zone alone
    EXPECT_FLOAT_EQ(After({20, 10}).y, 12 + above);
    pc->isGrounded = true;
    EXPECT_NEAR(After({20, 10}).y, 11.9f + above, 1e-4);
    Frames(30);
    EXPECT_FLOAT_EQ(cam->transform()->position().y, 10 + above);
    f->settleSpeedY = 0;  // off: the camera stays where the dead zone left it
    cam->transform()->SetPosition({20, 12 + above, -10});
    EXPECT_FLOAT_EQ(After({20, 10}).y, 12 + above);
    f->followY = false;
    f->deadZoneY = 0;
  }
}

// The landing view, frame by frame: the player placed by hand, falling or rising as its body's
// velocity says, on the ground as its controller says.
TEST_F(CameraFeelTest, LandingViewHoldsJumpsFollowsFallsAtOnceAndSettlesOnLanding) {
  auto* pc = target->GetComponent<PlayerCtrl>();
  for (const char* rule : {"CameraCtrl", "CameraCtrl1", "CameraVertical"}) {
    SCOPED_TRACE(rule);
    CameraFollow* f = Only(rule);
    f->followY = true;
    f->landingView = true;
    f->deadZoneY = 3;
    f->fallLookDown = 1;
    f->settleTime = 0.3f;
    const float above = std::string(rule) == "CameraCtrl1" ? 0 : 1;
    // Where the camera is after a frame with the player at height y, moving up or down at vy.
    auto at = [&](float y, float vy, bool grounded) {
      pc->isGrounded = grounded;
      body->SetVelocity({0, vy});
      target->transform()->SetPosition({20, y - vy / 60, 0});  // the frame's step brings it to y
      Frames(1);
      EXPECT_NEAR(target->transform()->position().y, y, 1e-3);
      return cam->transform()->position().y;
    };
    cam->transform()->SetPosition({20, 14, -10});
    for (int i = 0; i < 30; ++i) at(10, 0, true);
    EXPECT_FLOAT_EQ(at(10, 0, true), 10 + above) << "standing: the camera at the player's place";
    // A jump from the ground: the height holds up to the dead zone, then the camera rises.
    EXPECT_FLOAT_EQ(at(12.9f, 3, false), 10 + above);
    EXPECT_FLOAT_EQ(at(15, 1, false), 12 + above);
    // Falling back it holds until the player passes its place, then follows at once, the lead
    // growing smoothly to fallLookDown two units further down.
    EXPECT_FLOAT_EQ(at(13, -6, false), 12 + above);
    EXPECT_NEAR(at(11.9f, -6, false), 11.9f + above, 0.02f);
    EXPECT_NEAR(at(11, -6, false), 11 + above - 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(at(7, -6, false), 7 + above - 1);
    // A double jump on the way down holds the height; the fall goes on from there.
    EXPECT_FLOAT_EQ(at(8, 4, false), 7 + above - 1);
    EXPECT_FLOAT_EQ(at(6, -6, false), 6 + above - 1);
    // Landing: back to the player's place within settleTime, smoothly, and then locked to it.
    const float landed = at(6, 0, true);
    EXPECT_LT(landed, 6 + above - 0.95f);
    for (int i = 0; i < 7; ++i) at(6, 0, true);
    EXPECT_NEAR(at(6, 0, true), 6 + above - 0.5f, 0.01f) << "half way at 0.15 s";
    for (int i = 0; i < 8; ++i) at(6, 0, true);
    EXPECT_FLOAT_EQ(at(6, 0, true), 6 + above) << "settled at 0.3 s";
    EXPECT_FLOAT_EQ(at(5.5f, 0, true), 5.5f + above) << "on the ground it follows";
    // A jump that lands where it started never moves the camera.
    for (float y : {6.5f, 8.0f, 8.5f}) EXPECT_FLOAT_EQ(at(y, 3, false), 5.5f + above);
    for (float y : {8.0f, 6.5f, 5.5f}) EXPECT_FLOAT_EQ(at(y, -3, false), 5.5f + above);
    EXPECT_FLOAT_EQ(at(5.5f, 0, true), 5.5f + above);
    f->landingView = false;  // off: the dead zone's rule as before
    cam->transform()->SetPosition({20, 14, -10});
    EXPECT_FLOAT_EQ(at(10, -6, false), 13 + above);
    f->followY = false;
    f->deadZoneY = 0;
  }
}

TEST_F(CameraFeelTest, LookAheadLeadsTheRunAndTurnsAtItsSpeed) {
  CameraFollow* f = Only("CameraCtrl");
  f->lookAhead = 3;
  f->lookAheadSpeed = 6;  // a tenth of a unit a frame
  const float x0 = target->transform()->position().x;
  body->SetVelocity({6, 0});
  Frames(1);
  EXPECT_NEAR(f->LookAheadOffset(), 0.1f, 1e-5);
  Frames(40);
  EXPECT_FLOAT_EQ(f->LookAheadOffset(), 3);
  EXPECT_FLOAT_EQ(cam->transform()->position().x, target->transform()->position().x + 3);
  EXPECT_GT(target->transform()->position().x, x0 + 3);
  // Standing still keeps the lead; running back swings it over in a second.
  body->SetVelocity({0, 0});
  Frames(10);
  EXPECT_FLOAT_EQ(f->LookAheadOffset(), 3);
  body->SetVelocity({-6, 0});
  Frames(30);
  EXPECT_NEAR(f->LookAheadOffset(), 0, 1e-4);
  Frames(30);
  EXPECT_FLOAT_EQ(f->LookAheadOffset(), -3);
  EXPECT_FLOAT_EQ(cam->transform()->position().x, target->transform()->position().x - 3);
  // Speed 0 swings at once; CameraCtrl1 does not follow sideways, so it has no lead.
  f->lookAheadSpeed = 0;
  body->SetVelocity({6, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(f->LookAheadOffset(), 3);
  CameraFollow* up = Only("CameraCtrl1");
  up->lookAhead = 3;
  const float camX = cam->transform()->position().x;
  Frames(5);
  EXPECT_EQ(up->LookAheadOffset(), 0);
  EXPECT_EQ(cam->transform()->position().x, camX);
}

TEST_F(CameraFeelTest, TheViewStaysInsideTheLevel) {
  // A level 100 x 30: the view (16 x 10) stops 8 from the sides and 5 from the bottom and top.
  engine->SetLevelBounds(Engine::Bounds{0, 0, 100, 30});
  struct Case {
    Vec2 player;
    Vec2 camera;
  } cases[] = {
      {{3, 2}, {8, 5}},
      {{50, 15}, {50, 15}},
      {{99, 40}, {92, 25}},
      {{-20, -5}, {8, 5}},
  };
  for (const char* rule : {"CameraCtrl", "CameraCtrl1", "CameraVertical"}) {
    CameraFollow* f = Only(rule);
    f->keepInBounds = true;
    f->followY = true;
    f->yOffset = 0;
    const bool x = std::string(rule) != "CameraCtrl1";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(rule) + " with the player at " + std::to_string(c.player.x) + ", " + std::to_string(c.player.y));
      cam->transform()->SetPosition({40, 12, -10});
      const Vec3 at = After(c.player);
      EXPECT_FLOAT_EQ(at.x, x ? c.camera.x : 40);
      EXPECT_FLOAT_EQ(at.y, c.camera.y);
    }
    f->keepInBounds = false;
    f->followY = false;
  }
  // A level narrower than the view is centred; no bounds (a scene without a map) leave it free.
  CameraFollow* f = Only("CameraVertical");
  f->keepInBounds = true;
  engine->SetLevelBounds(Engine::Bounds{0, 0, 10, 30});
  EXPECT_FLOAT_EQ(After({1, 15}).x, 5);
  engine->SetLevelBounds(std::nullopt);
  EXPECT_FLOAT_EQ(After({-50, 15}).x, -50);
}

TEST_F(CameraFeelTest, TheMapGivesTheBoundsAndASceneWithoutOneClearsThem) {
  const Json map = Json::parse(engine->ReadAssetText("maps/TestLevel.tmj"));
  Load(R"({"name": "Level", "components": []})");
  EXPECT_FALSE(engine->levelBounds());
  engine->LoadSceneJson(Json::parse(R"({"map": "maps/TestLevel.tmj"})"), "scenes/TestLevel.json");
  ASSERT_TRUE(engine->levelBounds());
  EXPECT_EQ(engine->levelBounds()->minX, 0);
  EXPECT_EQ(engine->levelBounds()->minY, 0);
  EXPECT_EQ(engine->levelBounds()->maxX, map["width"].get<float>());
  EXPECT_EQ(engine->levelBounds()->maxY, map["height"].get<float>());
  engine->LoadSceneNow("Sandbox");
  EXPECT_FALSE(engine->levelBounds());
}

TEST_F(CameraFeelTest, TheBackgroundWidensToCoverWideScreens) {
  Load(R"({"name": "Sky", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "background", "drawMode": 1,
      "size": [16, 8]}}, {"type": "Parallax"}], "scale": [1.4, 1.4]})");
  auto* sky = engine->Find("Sky")->GetComponent<SpriteRenderer>();
  auto* parallax = engine->Find("Sky")->GetComponent<Parallax>();
  parallax->player = target;
  struct Case {
    int w, h;
    bool fill;
    float width;  // of the background, in world units
  } cases[] = {
      {640, 480, true, 22.4f},                // 4:3 is covered as it is
      {1260, 540, false, 22.4f},              // off: 21:9 shows past the picture
      {1260, 540, true, 10 * 21 / 9.0f + 2},  // on: the view (10 high) and a unit each side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.fill ? " filling" : ""));
    Screen::Set(c.w, c.h);
    sky->size = {16, 8};
    parallax->fillView = c.fill;
    Frames(1);
    EXPECT_NEAR(sky->size.x * 1.4f, c.width, 1e-3);
    EXPECT_EQ(sky->size.y, 8);
  }
}

// Driven by the camera, the background holds still under a held key while the camera stands
// (a pause, a panel) and scrolls by how far the camera went, whatever the frame rate.
TEST_F(CameraFeelTest, ByCameraTheBackgroundScrollsWithTheCameraNotTheKeysOrTheFrameRate) {
  Load(R"({"name": "Sky", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "background"}},
      {"type": "Parallax", "fields": {"byCamera": true, "perUnit": 0.05}}]})");
  engine->Find("Sky")->GetComponent<Parallax>()->player = target;
  Only("none");
  auto* sky = engine->Find("Sky")->GetComponent<SpriteRenderer>();
  auto* pc = target->GetComponent<PlayerCtrl>();
  auto offset = [&] { return sky->material().GetTextureOffset("_MainTex").x; };
  input->SetScripted("Horizontal", 1);
  pc->rightPressed = true;
  Frames(30);
  EXPECT_EQ(offset(), 0) << "Right held with the camera standing";
  struct Case {
    int hz;
    float dx;  // the camera's move a frame, for 2 units a second
  } cases[] = {{60, 2 / 60.0f}, {120, 2 / 120.0f}, {240, 2 / 240.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hz) + " Hz");
    const float before = offset();
    for (int i = 0; i < c.hz; ++i) {  // one second, left for a half, back and on for the rest
      Vec3 p = cam->transform()->position();
      p.x += i < c.hz / 4 ? -c.dx : c.dx;
      cam->transform()->SetPosition(p);
      engine->Frame(1.0 / c.hz);
    }
    EXPECT_NEAR(offset() - before, 1.0f * 0.05f, 1e-4) << "a unit net to the right";
  }
  EXPECT_EQ(sky->material().GetTextureOffset("_MainTex").y, 0);
}

// The level camera as shipped, over a level of 160 x 20 like Level1, the player starting at x = 3.
TEST_F(CameraFeelTest, TheLevelCameraLeadsTheRunFollowsHighJumpsAndStaysInTheLevel) {
  Screen::Set(960, 540);
  engine->SetLevelBounds(Engine::Bounds{0, 0, 160, 20});
  Load(R"({"name": "Runner", "position": [3, 6.64, 0], "components": [{"type": "Rigidbody2D", "fields": {"bodyType": 1}},
      {"type": "PlayerCtrl", "enabled": false}]},
    {"template": "LevelCamera", "position": [3, 9, -10], "overrides": [
      {"component": "CameraCtrl", "fields": {"player": "Runner:Transform"}},
      {"component": "CameraVertical", "fields": {"player": "Runner:Transform"}},
      {"object": "Background", "component": "Parallax", "fields": {"player": "Runner"}}]})");
  GameObject* level = engine->Find("Main Camera");
  GameObject* runner = engine->Find("Runner");
  auto* ctrl = level->GetComponent<CameraCtrl>();
  const Vec2 view = level->GetComponent<Camera>()->ViewSize();
  auto camAt = [&] { return level->transform()->position(); };
  auto runTo = [&](Vec2 p) {
    runner->transform()->SetPosition({p.x, p.y, 0});
    Frames(1);
    return camAt();
  };
  Frames(1);
  EXPECT_FLOAT_EQ(camAt().x, view.x / 2);  // the view starts at the level's left end
  const float standing = camAt().y;
  // A full run: the camera leads by the look-ahead (less the dead zone) once it has swung over.
  runner->GetComponent<Rigidbody2D>()->SetVelocity({6, 0});
  Frames(120);
  const float x = runner->transform()->position().x;
  EXPECT_NEAR(camAt().x, x + ctrl->lookAhead - ctrl->deadZoneX, 1e-3);
  // A single jump (3.1 units) leaves the height alone; a double jump from a step (6 more) does not.
  runner->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
  EXPECT_EQ(runTo({x, 6.64f + 3.1f}).y, standing);
  const Vec3 high = runTo({x, 10 + 6.1f});
  EXPECT_GT(high.y + view.y / 2, 10 + 6.1f + 0.6f);  // the head stays in view
  EXPECT_LE(high.y + view.y / 2, 20);
  // At the far end the view stops at the level's right edge.
  EXPECT_FLOAT_EQ(runTo({159, 6.64f}).x, 160 - view.x / 2);
  // Standing, the view shows four tiles below the feet (0.625 under the body), so whatever a step
  // off a ledge falls to within that reach is in view from the first frame.
  runner->GetComponent<PlayerCtrl>()->isGrounded = true;
  runTo({100, 10});
  Frames(30);
  EXPECT_LE(camAt().y - view.y / 2, 10 - 0.625f - 4);
}

}  // namespace
}  // namespace td

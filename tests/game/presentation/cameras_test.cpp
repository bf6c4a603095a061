#include <gtest/gtest.h>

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
      {1, false, false, false, 1},  {-1, false, false, false, -1}, {0.5f, false, false, false, 0.5f},
      {1, true, false, false, 0},   {0, false, true, false, 1},    {0, true, true, false, -1},
      {1, false, false, true, 0},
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

}  // namespace
}  // namespace td

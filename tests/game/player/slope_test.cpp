#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/LevelFixture.h"

namespace td {
namespace {

// A Tiled-written map whose ground is one polygon: flat from x 0 to 6 (top at y 2), a 30° slope
// up to x 12, flat to 16, a 30° slope down to 22, flat again to 28.
class SlopeTest : public testing::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    const std::string map = std::string(THISTLEDOWN_SOURCE_DIR) + "/tests/engine/tiled/maps/slope.tmj";
    auto read = [map](const std::string& path) {
      std::ifstream f(path.size() >= 16 && path.compare(path.size() - 16, 16, "maps/hill-30.tmj") == 0 ? map : path,
                      std::ios::binary);
      if (!f) throw std::runtime_error(path + ": cannot open file");
      std::stringstream ss;
      ss << f.rdbuf();
      return ss.str();
    };
    engine->SetAssetReader(read, [map](const std::string& path) {
      return static_cast<bool>(std::ifstream(path.find("maps/hill-30.tmj") != std::string::npos ? map : path));
    });
  }
  PlayerCtrl* Place(float x, float y) {
    engine->LoadSceneJson(
        Json::parse(R"({"map": "maps/hill-30.tmj", "objects": [)" + Controllers() + R"(, {"template": "Player", "position": [)" +
                    std::to_string(x) + ", " + std::to_string(y) + "]}]}"),
        "scenes/Hill.json");
    return engine->Find("Player")->GetComponent<PlayerCtrl>();
  }
  static float Surface(float x) {
    const float rise = std::tan(30.0f * 3.14159265f / 180.0f);
    if (x < 6) return 2;
    if (x < 12) return 2 + (x - 6) * rise;
    if (x < 16) return 2 + 6 * rise;
    if (x < 22) return 2 + (22 - x) * rise;
    return 2;
  }
};

TEST_F(SlopeTest, PlayerRunsUpAndDownA30DegreeSlopeWithoutLeavingIt) {
  PlayerCtrl* pc = Place(2, 2.63f);
  Frames(20);
  ASSERT_TRUE(pc->isGrounded);
  input->SetScripted("Horizontal", 1);
  int airborne = 0, frames = 0;
  float highest = 0;
  while (pc->transform()->position().x < 25 && frames < 400) {
    Frames(1);
    ++frames;
    const Vec3 p = pc->transform()->position();
    airborne += pc->isGrounded ? 0 : 1;
    highest = std::max(highest, p.y);
    EXPECT_LT(std::fabs(p.y - 0.625f - Surface(p.x)), 0.35f) << "frame " << frames << " at x " << p.x;
  }
  EXPECT_GE(pc->transform()->position().x, 25) << "got over the hill";
  EXPECT_LT(frames, 300) << "no slower than a run with a little slowing on the way up";
  EXPECT_EQ(airborne, 0) << "frames off the ground on the way";
  // Over the top and never launched above it (a box on a slope rests on its corner, 0.2 up).
  EXPECT_NEAR(highest - 0.625f, Surface(14), 0.3f);
}

TEST_F(SlopeTest, PlayerStandsStillOnTheSlope) {
  for (float x : {9.0f, 19.0f}) {  // rising to the right, and falling to the right
    SCOPED_TRACE(x);
    PlayerCtrl* pc = Place(x, Surface(x) + 1.0f);
    Frames(40);  // drop onto the slope and settle
    ASSERT_TRUE(pc->isGrounded);
    const Vec3 before = pc->transform()->position();
    Frames(120);
    const Vec3 after = pc->transform()->position();
    EXPECT_NEAR(after.x, before.x, 0.01f) << "no sliding";
    EXPECT_NEAR(after.y, before.y, 0.01f);
    EXPECT_NEAR(before.y - 0.625f, Surface(before.x), 0.3f) << "on the slope";
    for (GameObject* r : engine->RootObjects()) engine->Destroy(r);
    Frames(2);
  }
}

}  // namespace
}  // namespace td

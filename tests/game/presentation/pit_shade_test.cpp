#include <gtest/gtest.h>

#include <map>

#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "game/LevelFixture.h"

namespace td {
namespace {

// A 16 x 8 ground grid in a look's tiles, its shade laid out as a scene load does: from the
// lowest ground top down, drawn only over the columns with a hole or a see-through tile.
class PitShadeTest : public testing::LevelTest {
 protected:
  static constexpr int kW = 16, kH = 8;
  // Ground under each column's surface row (absent: row 4; -1: a pit), water in the pond's
  // columns from row 4 down.
  GameObject* Shade(const std::string& look, std::map<int, int> heights, std::vector<int> pond = {}, Vec2 at = {}) {
    const std::string p = look.empty() ? "" : look + "_";
    Json cells = Json::array();
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) {
        const int top = heights.count(c) ? heights[c] : 4;
        const bool water = std::find(pond.begin(), pond.end(), c) != pond.end() && r >= 4;
        cells.push_back(water ? (r == 4 ? 3 : 4) : top < 0 || r < top ? 0 : r == top ? 1 : 2);
      }
    Json ground = {{"name", "Ground"},
                   {"position", {at.x, at.y, 0}},
                   {"components", Json::array({{{"type", "TilemapRenderer"},
                                                {"fields",
                                                 {{"frames", {p + "ground_top", p + "ground_fill", p + "water_top", p + "water_body"}},
                                                  {"width", kW},
                                                  {"height", kH},
                                                  {"cells", cells}}}}})}};
    // Listed before the ground, as a scene's objects come before its map's.
    Load(R"({"name": "PitShade", "position": [0, 0, 15], "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": "pit_shade", "sortingOrder": -50}},
      {"type": "PitShade", "fields": {"ground": "Ground"}}]}, )" + ground.dump());
    return engine->Find("PitShade");
  }
};

TEST_F(PitShadeTest, CoversTheColumnsWhereItShowsInEveryLook) {
  struct Case {
    const char* what;
    std::map<int, int> heights;
    std::vector<int> pond;
    std::vector<std::pair<int, int>> columns;  // [first, end)
  };
  const std::vector<Case> cases = {
      {"a pit two columns wide", {{5, -1}, {6, -1}}, {}, {{5, 7}}},
      {"two pits, one at the map's edge", {{0, -1}, {9, -1}, {10, -1}, {11, -1}}, {}, {{0, 1}, {9, 12}}},
      {"a pond of water tiles", {}, {7, 8}, {{7, 9}}},
      {"a higher step is ground all the way down", {{3, 2}, {4, 2}, {12, -1}}, {}, {{12, 13}}},
      {"no pit", {}, {}, {}},
  };
  for (const std::string look : {"", "forest", "dusk"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(look.empty() ? "meadow" : look) + ": " + c.what);
      GameObject* go = Shade(look, c.heights, c.pond);
      const auto* sr = go->GetComponent<SpriteRenderer>();
      std::vector<Vec2> want;
      for (auto [a, b] : c.columns)
        want.push_back({std::max(0.0f, a - 0.125f) - kW / 2.0f, std::min<float>(kW, b + 0.125f) - kW / 2.0f});
      ASSERT_EQ(sr->spans.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(sr->spans[i].x, want[i].x);
        EXPECT_FLOAT_EQ(sr->spans[i].y, want[i].y);
      }
      EXPECT_EQ(sr->IsEnabled(), !c.columns.empty()) << "switched off exactly where there is no pit";
      EXPECT_EQ(sr->drawMode, SpriteDrawMode::Tiled);
      EXPECT_FLOAT_EQ(sr->size.x, kW);
      // Hung a quarter below the ground top (row 4 of 8: 4 up), over the middle of the map.
      EXPECT_FLOAT_EQ(go->transform()->position().x, kW / 2.0f);
      EXPECT_FLOAT_EQ(go->transform()->position().y, 3.75f);
      EXPECT_FLOAT_EQ(go->transform()->position().z, 15);
      engine->UnloadAll();
    }
}

TEST_F(PitShadeTest, FollowsTheGroundLayersPlaceAndIsOffWithoutGround) {
  GameObject* go = Shade("", {{5, -1}}, {}, {2, -1});
  EXPECT_FLOAT_EQ(go->transform()->position().x, 2 + kW / 2.0f);
  EXPECT_FLOAT_EQ(go->transform()->position().y, -1 + 3.75f);
  engine->UnloadAll();
  std::map<int, int> none;
  for (int c = 0; c < kW; ++c) none[c] = -1;
  EXPECT_FALSE(Shade("", none)->GetComponent<SpriteRenderer>()->IsEnabled());
}

}  // namespace
}  // namespace td

#include <gtest/gtest.h>

#include "engine/ui/UIFixture.h"

namespace td {
namespace {

// While something covers the game (an interstitial ad holds it), presses must not reach the
// buttons underneath, and a button held when the cover came up lets go without a click.
class HeldGame : public testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Load(R"([{"name": "Log", "components": [{"type": "Recorder"}]},
             {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         ButtonJson("Left", {-100, 0}, {100, 100}) + "]}]");
  }
  void Click() {
    engine->HandleEvent(testing::MouseButton(SDL_MOUSEBUTTONDOWN, 300, 240));
    engine->HandleEvent(testing::MouseButton(SDL_MOUSEBUTTONUP, 300, 240));
  }
  const int cover = 0;
};

TEST_F(HeldGame, ButtonsTakeNoPressesUntilTheGameIsLetGo) {
  engine->HandleEvent(testing::MouseButton(SDL_MOUSEBUTTONDOWN, 300, 240));
  engine->Hold(&cover);
  EXPECT_EQ(rec()->log, "press:Left release:Left");
  engine->HandleEvent(testing::MouseButton(SDL_MOUSEBUTTONUP, 300, 240));
  Click();
  Frames(2);
  EXPECT_EQ(rec()->log, "press:Left release:Left");
  engine->Release(&cover);
  Click();
  EXPECT_EQ(rec()->log, "press:Left release:Left press:Left release:Left click:Left");
}

}  // namespace
}  // namespace td

/*
 * Loads Level10 at three window sizes and checks the laid-out HUD rectangles against each other.
 * The plates are gathered from the HUD's children together with their sibling index, which stands
 * for draw order. Each counter must then lie inside a plate with a lower index, and each plate
 * must miss the pause button. The rectangles come from the UI system after a frame has run, so the
 * layout tested is the one for that size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/LevelFixture.h"

namespace td {
namespace {

class Hud : public testing::LevelTest {
 protected:
  void TearDown() override {
    // The screen size is set through a static call, so it would carry over into the next test if
    // it were not put back here.
    Screen::Reset();
    LevelTest::TearDown();
  }
};

// The world passes under the HUD (Level10's shelves run under the coin counter and the hearts):
// every counter sits whole on a plate drawn before it, from 4:3 to 21:9, and no plate hides the
// pause button or takes its taps.
TEST_F(Hud, EachCounterSitsOnAPlateThatLeavesThePauseButtonClear) {
  std::vector<std::string> counters = {"HUD/img_Coin_Count", "HUD/txt_CoinCount", "HUD/txt_Score", "HUD/txt_Timer"};
  for (int i = 1; i <= 9; ++i) counters.push_back("HUD/heart" + std::to_string(i));
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{960, 540}, std::pair{1600, 600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // The size goes in before the scene loads and the frame runs, so the rectangles read below
    // belong to this size and not the previous one.
    Screen::Set(w, h);
    engine->LoadSceneNow("Level10");
    Frames(1);
    auto* ui = engine->GetSystem<UISystem>();
    GameObject* hud = engine->Find("HUD");
    ASSERT_NE(hud, nullptr);
    std::vector<std::pair<size_t, UIRect>> plates;  // sibling index, screen rect
    const auto& children = hud->transform()->children();
    for (size_t i = 0; i < children.size(); ++i) {
      GameObject* c = children[i]->gameObject();
      // A prefix test: rfind limited to position 0 finds the text only at the very start of the
      // name.
      if (c->name.rfind("plate_", 0) != 0) continue;
      const auto* img = c->GetComponent<Image>();
      ASSERT_NE(img, nullptr) << c->name;
      EXPECT_FALSE(img->raycastTarget) << c->name << " would take the taps meant for the world's touch controls";
      EXPECT_GE(img->color.a, 0.5f) << c->name << " too faint to back the text";
      plates.emplace_back(i, ui->RectOf(*c->GetComponent<RectTransform>()));
    }
    // With no plates the pause button loop at the end would pass without checking anything.
    ASSERT_FALSE(plates.empty());
    for (const std::string& path : counters) {
      SCOPED_TRACE(path);
      GameObject* go = engine->Find(path);
      ASSERT_NE(go, nullptr);
      const UIRect r = ui->RectOf(*go->GetComponent<RectTransform>());
      const size_t index = static_cast<size_t>(std::find(children.begin(), children.end(), go->transform()) - children.begin());
      const bool onPlate = std::any_of(plates.begin(), plates.end(), [&](const auto& p) {
        const UIRect& q = p.second;
        // Whole containment in a single plate: two plates that each cover half of a counter do not
        // count. Shared edges are allowed.
        return p.first < index && q.x <= r.x && q.y <= r.y && r.x + r.w <= q.x + q.w && r.y + r.h <= q.y + q.h;
      });
      EXPECT_TRUE(onPlate) << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
    }
    const UIRect pause = ui->RectOf(*engine->Find("HUD/btn_Pause")->GetComponent<RectTransform>());
    // Two rectangles overlap when they do so on both axes. The comparisons are strict, so a plate
    // that just touches the button's edge passes.
    for (const auto& [i, q] : plates)
      EXPECT_FALSE(q.x < pause.x + pause.w && pause.x < q.x + q.w && q.y < pause.y + pause.h && pause.y < q.y + q.h)
          << children[i]->gameObject()->name << " over the pause button";
  }
}

}  // namespace
}  // namespace td

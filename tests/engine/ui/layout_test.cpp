/*
 * Checks how a rectangle is worked out from its parent, first as bare arithmetic on
 * RectTransform::Layout and then through a canvas laid out for a window of a given size. Canvas y
 * grows upward from the bottom-left corner, while screen rows count down from the top. The canvas
 * tests change the window with Screen::Set and then ask UISystem again, so each expectation
 * belongs to the window size last set.
 */
#include <gtest/gtest.h>

#include "engine/ui/UIFixture.h"

namespace td {
namespace {

TEST(RectLayout, AnchorsPivotPositionAndSizeTable) {
  const UIRect parent{100, 50, 400, 200};
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    UIRect expected;
  };
  // Width is the anchor span plus size.x. The pivot point lies at the pivot's fraction of that
  // span, moved by pos, and the corner is pivot times size back from it. In the moved case the
  // point is 100 + 0.5 * 400 + 10 = 310, and 310 - 0.5 * 100 gives x = 260. With margins the width
  // is 400 - 20 = 380.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
      {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}, {260, 110, 100, 40}},
      {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 20}, {105, 225, 50, 20}},
      {"bottom-right, pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {50, 20}, {450, 50, 50, 20}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
      {"stretched across, fixed height at top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {100, 220, 400, 30}},
      {"left half, pivot left", {0, 0}, {0.5f, 1}, {0, 0.5f}, {10, 0}, {0, 0}, {110, 50, 200, 200}},
      {"pivot off the rectangle", {0.5f, 0.5f}, {0.5f, 0.5f}, {2, 0}, {0, 0}, {10, 10}, {280, 150, 10, 10}},
  };
  for (const Case& c : cases) {
    RectTransform rt;
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.pos;
    rt.sizeDelta = c.size;
    const UIRect r = rt.Layout(parent);
    EXPECT_EQ(r, c.expected) << c.what << ": got " << r.x << ", " << r.y << ", " << r.w << ", " << r.h;
  }
}

class CanvasLayout : public testing::UITest {};

// The whole reference rectangle fits the window, from 4:3 to 21:9: the tighter side decides.
TEST_F(CanvasLayout, ScaleFitsTheReferenceRectangle) {
  Canvas c;
  c.referenceResolution = {800, 480};
  struct Case {
    int w, h;
    float scale;
  };
  // 1920 x 1080 gives 1920 / 800 = 2.4 across and 1080 / 480 = 2.25 up, so the scale is 2.25; 640
  // x 480 gives 0.8 and 1, so 0.8.
  for (const Case k : {Case{800, 480, 1}, Case{1600, 960, 2}, Case{400, 240, 0.5f}, Case{1600, 480, 1}, Case{800, 960, 1},
                       Case{1920, 1080, 2.25f}, Case{640, 480, 0.8f}, Case{2560, 1080, 2.25f}}) {
    Screen::Set(k.w, k.h);
    EXPECT_FLOAT_EQ(UISystem::ScaleFactor(c), k.scale) << k.w << "x" << k.h;
  }
}

TEST_F(CanvasLayout, NestedRectanglesFollowTheWindow) {
  Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "fields": {
          "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [-40, 100]}}],
       "children": [{"name": "Icon", "components": [{"type": "RectTransform", "fields": {
          "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-10, 10], "sizeDelta": [30, 30]}}]},
         {"name": "Group", "children": [{"name": "Inner", "components": [{"type": "RectTransform", "fields": {
          "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]}]}]}]}])");
  auto rectOf = [&](const char* path) { return ui->RectOf(*engine->Find(path)->GetComponent<RectTransform>()); };
  EXPECT_EQ(rectOf("Canvas/Panel"), (UIRect{20, 380, 760, 100}));
  EXPECT_EQ(rectOf("Canvas/Panel/Icon"), (UIRect{740, 390, 30, 30}));
  EXPECT_EQ(rectOf("Canvas/Panel/Group/Inner"), (UIRect{20, 380, 760, 100}))
      << "an object without a rectangle passes its parent's on";

  // Twice the window: the same canvas units, every pixel doubled; screen rows count from the top.
  Screen::Set(1600, 960);
  EXPECT_EQ(rectOf("Canvas/Panel/Icon"), (UIRect{740, 390, 30, 30}));
  // The icon's top edge is at canvas y 390 + 30 = 420, 60 units below the top of the 480-unit
  // canvas, so at scale 2 it starts on row 120.
  const SDL_FRect s = ui->ScreenRectOf(*engine->Find("Canvas/Panel/Icon")->GetComponent<RectTransform>());
  EXPECT_EQ(std::make_tuple(s.x, s.y, s.w, s.h), std::make_tuple(1480.f, 120.f, 60.f, 60.f));

  // A wider window gives the canvas more units across, so stretched rectangles widen; a taller
  // one more units up.
  Screen::Set(1600, 480);
  const UIRect wide = rectOf("Canvas/Panel");
  EXPECT_FLOAT_EQ(wide.w, 1600 - 40);
  EXPECT_FLOAT_EQ(wide.y, 480 - 100);
  // The scale is now 0.8, which makes the canvas 640 / 0.8 = 800 by 480 / 0.8 = 600 units.
  Screen::Set(640, 480);
  const UIRect tall = rectOf("Canvas/Panel");
  EXPECT_FLOAT_EQ(tall.w, 800 - 40);
  EXPECT_FLOAT_EQ(tall.y, 600 - 100);
}

}  // namespace
}  // namespace td

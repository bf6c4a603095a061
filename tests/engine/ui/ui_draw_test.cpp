#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/UIFixture.h"

namespace td {
namespace {

using testing::kBlack;
using testing::kBlue;
using testing::kRed;

// A 200 x 120 offscreen picture with canvases of the same reference size: one canvas unit is
// one pixel, and canvas y = 120 - screen row.
class UIDrawTest : public testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ASSERT_NE(OpenOffscreen(200, 120), nullptr) << RenderSystem::LastError();
  }
  GameObject* Canvas(const std::string& children, int order = 0) {
    return Load(R"([{"name": "Canvas)" + std::to_string(order) + R"(", "components": [{"type": "Canvas", "fields": {
        "referenceResolution": [200, 120], "sortingOrder": )" +
                std::to_string(order) + R"(}}], "children": [)" + children + "]}]");
  }
  static std::string Rect(Vec2 at, Vec2 size, Vec2 pivot = {0, 0}) {
    auto n = [](float v) { return std::to_string(v); };
    return R"({"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [)" + n(pivot.x) + ", " +
           n(pivot.y) + R"(], "anchoredPosition": [)" + n(at.x) + ", " + n(at.y) + R"(], "sizeDelta": [)" + n(size.x) + ", " +
           n(size.y) + "]}}";
  }
  // Lit columns (any channel above 100) of a screen row between x0 and x1.
  static std::pair<int, int> LitSpan(const Picture& p, int row, int x0, int x1) {
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x) {
      const SDL_Color c = p.At(x, row);
      if (c.r > 100 || c.g > 100 || c.b > 100) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return {first, last};
  }
};

TEST_F(UIDrawTest, ImagesFillTheirRectanglesWithSpriteOrColour) {
  Canvas(R"({"name": "Plain", "components": [)" + Rect({10, 10}, {30, 20}) +
         R"(, {"type": "Image", "fields": {"color": [0, 0, 1, 1]}}]},
            {"name": "Pic", "components": [)" +
         Rect({50, 10}, {20, 40}) + R"(, {"type": "Image", "fields": {"sprite": "halves"}}]},
            {"name": "Fit", "components": [)" +
         Rect({100, 10}, {40, 40}) + R"(, {"type": "Image", "fields": {
                "sprite": "stripe", "preserveAspect": true}}]})");
  const Picture p = render->Capture();
  // Plain: x 10..39, canvas y 10..29 = rows 90..109.
  EXPECT_TRUE(Is(p, 10, 109, kBlue) && Is(p, 39, 90, kBlue)) << Describe(p, 10, 109);
  EXPECT_TRUE(Is(p, 40, 100, kBlack) && Is(p, 20, 89, kBlack) && Is(p, 20, 110, kBlack));
  // Pic: "halves" stretched to 20 x 40: red x 50..59, blue 60..69.
  EXPECT_TRUE(Is(p, 50, 80, kRed) && Is(p, 59, 100, kRed) && Is(p, 60, 80, kBlue) && Is(p, 69, 100, kBlue));
  // Fit: the 2:1 stripe fills the width and 20 of the 40 rows, centred: rows 80..99.
  EXPECT_TRUE(Is(p, 101, 90, kRed)) << Describe(p, 101, 90);
  EXPECT_TRUE(Is(p, 120, 90, kBlue));
  EXPECT_TRUE(Is(p, 120, 79, kBlack) && Is(p, 120, 100, kBlack));
}

// A scene's load makes the sheet textures and fonts its sprites, images and texts draw with, so
// its first frame makes none; a sheet nothing in it shows is left for later.
TEST_F(UIDrawTest, ASceneLoadMakesItsSheetTexturesAndFontsBeforeItsFirstFrame) {
  SDL_Surface* s = testing::MakeSurface(8, 8, {{0, 0, 8, 8, kBlue}});
  lib->AddSheet("more", s, 10, {{"more_blue", 0, 0, 8, 8}});
  lib->AddSheet("unused", s, 10, {{"unused_blue", 0, 0, 8, 8}});
  SDL_FreeSurface(s);
  Painter& painter = render->painter();
  auto sheetOf = [&](const char* frame) { return lib->Sheet(lib->Find(frame)->sheet).id; };
  for (const char* frame : {"red", "more_blue", "unused_blue"}) EXPECT_FALSE(painter.HasSheetTexture(sheetOf(frame))) << frame;
  files["scenes/A.json"] =
      R"({"objects": [{"name": "Thing", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "red"}}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [200, 120]}}], "children": [
        {"name": "Pic", "components": [)" +
      Rect({0, 0}, {20, 20}) + R"(, {"type": "Image", "fields": {"sprite": "more_blue"}}]},
        {"name": "Words", "components": [)" +
      Rect({0, 40}, {200, 30}) +
      R"(, {"type": "Text", "fields": {"text": "HI", "font": "DejaVuSans-Bold", "fontSize": 20}}]}]}]})";
  engine->LoadSceneNow("A");
  EXPECT_TRUE(painter.HasSheetTexture(sheetOf("red"))) << "a world sprite's sheet";
  EXPECT_TRUE(painter.HasSheetTexture(sheetOf("more_blue"))) << "a UI image's sheet";
  EXPECT_FALSE(painter.HasSheetTexture(sheetOf("unused_blue")));
  EXPECT_EQ(painter.OpenFontCount(), 1u);
  const Picture p = render->Capture();
  EXPECT_TRUE(Is(p, 5, 115, kBlue)) << Describe(p, 5, 115);
  EXPECT_EQ(painter.OpenFontCount(), 1u) << "the text drew with the font made at the load";
}

// The focused button of the current screen gets a frame 6 units around it (gold, without the
// game's frame sprite); buttons of no focus group get none.
TEST_F(UIDrawTest, FocusedButtonIsFramed) {
  Canvas(R"({"name": "Group", "components": [)" + Rect({0, 0}, {200, 120}) + R"(, {"type": "FocusGroup"}], "children": [
              {"name": "B", "components": [)" +
         Rect({60, 40}, {40, 30}) + R"(, {"type": "Image", "fields": {"color": [0, 0, 1, 1]}},
                {"type": "Button"}]}]})");
  Picture p = render->Capture();
  // B spans x 60..99, rows 50..79; the frame's left edge runs down x 54..56 from row 44.
  const SDL_Color edge = p.At(55, 64);
  EXPECT_GT(edge.r, 200);
  EXPECT_GT(edge.g, 150);
  EXPECT_LT(edge.b, 100);
  EXPECT_TRUE(Is(p, 50, 64, kBlack)) << "nothing beyond the frame";
  EXPECT_TRUE(Is(p, 80, 64, kBlue)) << "the button itself is not covered";
  engine->Find("Canvas0/Group")->GetComponent<FocusGroup>()->SetEnabled(false);
  p = render->Capture();
  EXPECT_TRUE(Is(p, 55, 64, kBlack));
}

TEST_F(UIDrawTest, NonInteractableButtonIsGreyedWithItsChildren) {
  Canvas(R"({"name": "B", "components": [)" + Rect({10, 10}, {40, 40}) + R"(, {"type": "Image"},
               {"type": "Button", "fields": {"disabledColor": [0.5, 0.5, 0.5, 1]}}],
             "children": [{"name": "Icon", "components": [)" +
         Rect({5, 5}, {10, 10}) + R"(, {"type": "Image", "fields": {"sprite": "red"}}]}]})");
  Picture p = render->Capture();
  EXPECT_EQ(p.At(40, 100).r, 255);
  EXPECT_EQ(p.At(16, 100).r, 255);
  ui->Finger(FingerPhase::Down, 0, {30, 90});  // held: a little darker
  p = render->Capture();
  EXPECT_NEAR(p.At(40, 100).r, 204, 1);
  ui->Finger(FingerPhase::Up, 0, {30, 90});
  ButtonNamed("Canvas0/B")->interactable = false;
  p = render->Capture();
  const SDL_Color body = p.At(40, 100), icon = p.At(17, 102);
  EXPECT_NEAR(body.r, 128, 1);
  EXPECT_NEAR(body.g, 128, 1);
  EXPECT_NEAR(icon.r, 128, 1) << "the icon on the button greys too";
  EXPECT_EQ(icon.g, 0);
}

TEST_F(UIDrawTest, SliderFillFollowsTheValue) {
  Canvas(R"({"name": "Bar", "components": [)" + Rect({0, 100}, {100, 10}) + R"(, {"type": "Slider", "fields": {
                 "minValue": 0, "maxValue": 10, "value": 5}}]},
             {"name": "Health", "components": [)" +
         Rect({0, 50}, {100, 20}) + R"(, {"type": "Slider", "fields": {
                 "maxValue": 4, "value": 1, "fillRect": "Canvas0/Health/Fill"}}],
              "children": [{"name": "Fill", "components": [{"type": "RectTransform", "fields": {
                 "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0.5], "sizeDelta": [0, 0]}},
                 {"type": "Image", "fields": {"color": [0, 0, 1, 1]}}]}]})");
  Picture p = render->Capture();
  // The plain bar (rows 10..19): a fill of half its width over a dark back.
  EXPECT_GT(p.At(45, 15).r, 150);
  EXPECT_LT(p.At(55, 15).r, 100);
  EXPECT_GT(p.At(55, 15).r, 0) << "the back of the bar shows";
  // The fill rectangle is stretched to a quarter of the slider (rows 50..69).
  EXPECT_EQ(LitSpan(p, 60, 0, 200), std::make_pair(0, 24));
  engine->Find("Canvas0/Health")->GetComponent<Slider>()->SetValue(3);
  p = render->Capture();
  EXPECT_EQ(LitSpan(p, 60, 0, 200), std::make_pair(0, 74));
  engine->Find("Canvas0/Health")->GetComponent<Slider>()->SetValue(9);  // clamped to the maximum
  p = render->Capture();
  EXPECT_EQ(LitSpan(p, 60, 0, 200), std::make_pair(0, 99));
}

TEST_F(UIDrawTest, TextIsDrawnInsideItsRectangleByAlignment) {
  const std::string text = R"(, {"type": "Text", "fields": {"text": "HI", "font": "DejaVuSans-Bold", "fontSize": 20,
                                  "color": [1, 0, 0, 1], "alignment": )";
  Canvas(R"({"name": "L", "components": [)" + Rect({0, 80}, {200, 30}) + text + R"(3}}]},
            {"name": "R", "components": [)" +
         Rect({0, 40}, {200, 30}) + text + R"(5}}]},
            {"name": "C", "components": [)" +
         Rect({0, 0}, {200, 30}) + text + R"(4}}]})");
  const Picture p = render->Capture();
  const auto left = LitSpan(p, 25, 0, 200), right = LitSpan(p, 65, 0, 200), centre = LitSpan(p, 105, 0, 200);
  ASSERT_GE(left.first, 0) << "no text drawn";
  EXPECT_LT(left.first, 6);
  EXPECT_GT(right.second, 193);
  EXPECT_NEAR((centre.first + centre.second) / 2.0, 100, 4);
  const int width = left.second - left.first;
  EXPECT_GT(width, 15);
  EXPECT_NEAR(right.second - right.first, width, 1);
  EXPECT_EQ(p.At(left.first + 2, 25).g, 0) << "red text";
  EXPECT_FALSE(LogHas("font"));
  EXPECT_TRUE(render->SaveScreenshot(testing::OutDir("ui_text") + "/text.png"));  // for a look by eye
}

TEST_F(UIDrawTest, OutlinedTextReadsOverItsOwnColour) {
  // White text on white: plain it vanishes; outlined in blue, 2 px wide, its shape shows.
  const std::string text = R"(, {"type": "Text", "fields": {"text": "HI", "font": "DejaVuSans-Bold", "fontSize": 24,
                                  "color": [1, 1, 1, 1], "alignment": 4)";
  Canvas(R"({"name": "Back", "components": [)" + Rect({0, 0}, {200, 120}) +
         R"(, {"type": "Image", "fields": {"color": [1, 1, 1, 1]}}]},
            {"name": "Plain", "components": [)" +
         Rect({0, 60}, {100, 60}) + text + R"(}}]},
            {"name": "Outlined", "components": [)" +
         Rect({100, 60}, {100, 60}) + text + R"(, "outlineColor": [0, 0, 1, 1], "outlineWidth": 2}}]})");
  const Picture p = render->Capture();
  auto blueIn = [&](int x0, int x1, int& minX, int& maxX) {
    int n = 0;
    minX = 1000, maxX = -1;
    for (int y = 0; y < 60; ++y)
      for (int x = x0; x < x1; ++x) {
        const SDL_Color c = p.At(x, y);
        if (c.b > 200 && c.r < 60 && c.g < 60) {
          ++n;
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
      }
    return n;
  };
  int lo = 0, hi = 0;
  EXPECT_EQ(blueIn(0, 100, lo, hi), 0);
  EXPECT_GT(blueIn(100, 200, lo, hi), 60);
  EXPECT_GT(hi - lo, 20);  // round the whole word, not a smudge
  EXPECT_NEAR((lo + hi) / 2.0, 150, 4);
  // Inside the letters the text keeps its own colour: a white column crosses the middle of the H's stem.
  int whiteInside = 0;
  for (int x = lo + 3; x < lo + 8; ++x) whiteInside += p.At(x, 30).r > 200 && p.At(x, 30).b > 200 ? 1 : 0;
  EXPECT_GT(whiteInside, 0);
  EXPECT_TRUE(render->SaveScreenshot(testing::OutDir("ui_outline") + "/outlined.png"));  // for a look by eye
}

TEST_F(UIDrawTest, ComposedTextIsMadeAgainOnlyWhenWhatItShowsChanges) {
  // An outlined counter over black: the picture of its string, colour and outline is composed
  // once and drawn from then on; a new string, colour or outline gives a new picture.
  Canvas(R"({"name": "T", "components": [)" + Rect({0, 0}, {200, 60}) +
         R"(, {"type": "Text", "fields": {"text": "I", "font": "DejaVuSans-Bold", "fontSize": 30,
                "color": [1, 0, 0, 1], "outlineColor": [0, 0, 1, 1], "outlineWidth": 2, "alignment": 4}}]})");
  Text* t = engine->Find("Canvas0/T")->GetComponent<Text>();
  // Lit pixels on the middle row: the text's reddest and bluest, and how wide it all is.
  auto look = [&](int& red, int& green, int& blue, int& width) {
    const Picture p = render->Capture();
    red = green = blue = 0;
    int lo = 1000, hi = -1;
    for (int x = 0; x < p.width; ++x) {
      const SDL_Color c = p.At(x, 90);
      if (c.r + c.g + c.b < 40) continue;
      lo = std::min(lo, x), hi = std::max(hi, x);
      red = std::max<int>(red, c.r), green = std::max<int>(green, c.g), blue = std::max<int>(blue, c.b);
    }
    width = hi - lo;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool composed;         // a new picture is made
    int red, green, blue;  // at least 200 (1) or at most 40 (0) somewhere on the row
  };
  const Step steps[] = {
      {"first drawn", [] {}, true, 1, 0, 1},
      {"drawn again unchanged", [] {}, false, 1, 0, 1},
      {"a new string", [&] { t->text = "III"; }, true, 1, 0, 1},
      {"a new colour",
       [&] {
         t->color = {0, 1, 0, 1};
       },
       true, 0, 1, 1},
      {"a new outline colour",
       [&] {
         t->outlineColor = {1, 0, 0, 1};
       },
       true, 1, 1, 0},
      {"no outline", [&] { t->outlineWidth = 0; }, true, 0, 1, 0},
  };
  int lastWidth = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const long long before = render->painter().TextsComposed();
    s.change();
    int red = 0, green = 0, blue = 0, width = 0;
    look(red, green, blue, width);
    EXPECT_EQ(render->painter().TextsComposed() > before, s.composed);
    EXPECT_TRUE(s.red ? red >= 200 : red <= 40) << "red " << red;
    EXPECT_TRUE(s.green ? green >= 200 : green <= 40) << "green " << green;
    EXPECT_TRUE(s.blue ? blue >= 200 : blue <= 40) << "blue " << blue;
    if (std::string(s.what) == "a new string") {
      EXPECT_GT(width, lastWidth + 10) << "three letters are wider than one";
    }
    lastWidth = width;
  }
}

TEST_F(UIDrawTest, TextCacheKeepsOnlyTextsStillDrawn) {
  Canvas(R"({"name": "T", "components": [)" + Rect({0, 0}, {200, 30}) +
         R"(, {"type": "Text", "fields": {"text": "0", "font": "DejaVuSans"}}]})");
  Text* t = engine->Find("Canvas0/T")->GetComponent<Text>();
  for (int i = 0; i < 400; ++i) {
    t->text = std::to_string(i);  // a counter that changes every frame
    render->Render();
  }
  EXPECT_LE(render->painter().CachedTextCount(), 121u);
  // A text that stays is drawn from its one cached copy while the others expire.
  for (int i = 0; i < 200; ++i) render->Render();
  EXPECT_EQ(render->painter().CachedTextCount(), 1u);
}

TEST_F(UIDrawTest, MissingFontIsReportedOnceAndNothingElseBreaks) {
  Canvas(R"({"name": "T", "components": [)" + Rect({0, 0}, {200, 30}) +
         R"(, {"type": "Text", "fields": {"text": "x", "font": "NoSuchFont"}}]},
            {"name": "I", "components": [)" +
         Rect({0, 60}, {10, 10}) + R"(, {"type": "Image"}]})");
  render->Capture();
  const Picture p = render->Capture();
  EXPECT_EQ(p.At(5, 55).r, 255);
  int n = 0;
  for (const auto& l : Log::Lines()) n += l.find("font 'NoSuchFont' not found") != std::string::npos;
  EXPECT_EQ(n, 1);
}

TEST_F(UIDrawTest, CanvasesDrawOverTheWorldInSortingOrder) {
  AddCamera();
  AddSprite("red", {0, 0, 0})->transform()->SetLocalScale({100, 100, 1});
  Canvas(R"({"name": "Blue", "components": [)" + Rect({0, 0}, {100, 120}) +
             R"(, {"type": "Image", "fields": {"color": "#0000ff"}}]})",
         5);
  Canvas(R"({"name": "White", "components": [)" + Rect({50, 0}, {100, 120}) + R"(, {"type": "Image"}]})", 2);
  const Picture p = render->Capture();
  EXPECT_TRUE(Is(p, 10, 60, kBlue));
  EXPECT_TRUE(Is(p, 75, 60, kBlue)) << "the higher sorting order is on top";
  EXPECT_TRUE(Is(p, 120, 60, {255, 255, 255}));
  EXPECT_TRUE(Is(p, 180, 60, kRed)) << "the world shows where no canvas draws";
}

}  // namespace
}  // namespace td

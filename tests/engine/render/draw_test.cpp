#include <gtest/gtest.h>

#include <tuple>

#include "engine/render/Gizmos.h"
#include "engine/render/RenderFixture.h"

namespace td {
namespace {

using testing::kBlack;
using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::Rgb;

class DrawTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_NE(OpenOffscreen(), nullptr) << RenderSystem::LastError();
    cam = AddCamera();
  }
  // Pixels of a colour in one row, as [first, last] columns; (-1, -1) when none.
  static std::pair<int, int> Span(const Picture& p, int y, Rgb c) {
    int first = -1, last = -1;
    for (int x = 0; x < p.width; ++x)
      if (Is(p, x, y, c)) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  Camera* cam = nullptr;
};

TEST_F(DrawTest, SpriteLandsOnThePixelsOfItsWorldPosition) {
  AddSprite("red", {2, 1, 0});
  Picture p = render->Capture();
  ASSERT_EQ(p.width, 160);
  // World (2, 1) is pixel (100, 40); the 1x1 unit sprite covers x 95..104, y 35..44.
  EXPECT_EQ(Span(p, 40, kRed), std::make_pair(95, 104));
  for (auto [x, y] : {std::pair{95, 35}, {104, 44}, {100, 40}}) EXPECT_TRUE(Is(p, x, y, kRed)) << Describe(p, x, y);
  for (auto [x, y] : {std::pair{94, 40}, {105, 40}, {100, 34}, {100, 45}}) EXPECT_TRUE(Is(p, x, y, kBlack)) << Describe(p, x, y);

  // The view follows the camera's object.
  cam->transform()->SetPosition({2, 1, -10});
  p = render->Capture();
  EXPECT_EQ(Span(p, 50, kRed), std::make_pair(75, 84));
  EXPECT_TRUE(Is(p, 80, 45, kRed) && Is(p, 80, 54, kRed) && Is(p, 80, 55, kBlack));

  // Half the orthographic size doubles every sprite.
  cam->orthographicSize = 2.5f;
  p = render->Capture();
  EXPECT_EQ(Span(p, 50, kRed), std::make_pair(70, 89));
}

TEST_F(DrawTest, BackgroundIsTheMainCamerasColour) {
  cam->backgroundColor = {0, 1, 0, 1};
  GameObject* other = engine->CreateObject("Other Camera");
  other->AddComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
  EXPECT_EQ(Camera::main(), cam) << "the camera tagged MainCamera wins over an earlier or later one";
  EXPECT_TRUE(Is(render->Capture(), 3, 3, kGreen));
  cam->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), other->GetComponent<Camera>());
  EXPECT_TRUE(Is(render->Capture(), 3, 3, kBlue));
}

TEST_F(DrawTest, FlipsMirrorAboutThePivot) {
  // "halves": left half red, right half blue, pivot at its bottom-left corner, placed at the
  // origin (pixel 80, 50).
  struct Case {
    bool flipX, flipY;
    float scaleX;
    int redFrom, blueFrom;  // first column of each half
    int row;                // a row inside the sprite
  };
  for (const Case c : {Case{false, false, 1, 80, 85, 45}, Case{true, false, 1, 75, 70, 45}, Case{false, true, 1, 80, 85, 55},
                       Case{false, false, -1, 75, 70, 45}, Case{true, false, -1, 80, 85, 45}}) {
    SCOPED_TRACE("flipX " + std::to_string(c.flipX) + " flipY " + std::to_string(c.flipY) + " scaleX " +
                 std::to_string(c.scaleX));
    SpriteRenderer* sr = AddSprite("halves", {0, 0, 0});
    sr->flipX = c.flipX;
    sr->flipY = c.flipY;
    sr->transform()->SetLocalScale({c.scaleX, 1, 1});
    const Picture p = render->Capture();
    EXPECT_EQ(Span(p, c.row, kRed), std::make_pair(c.redFrom, c.redFrom + 4));
    EXPECT_EQ(Span(p, c.row, kBlue), std::make_pair(c.blueFrom, c.blueFrom + 4));
    // Up or down from the pivot row: the sprite never covers both sides of y = 50.
    EXPECT_TRUE(Is(p, c.redFrom, c.row < 50 ? 50 : 49, kBlack)) << Describe(p, c.redFrom, c.row < 50 ? 50 : 49);
    engine->Destroy(sr->gameObject());
    Frames(1);
  }
}

TEST_F(DrawTest, RotationTurnsCounterClockwiseAboutThePivot) {
  SpriteRenderer* sr = AddSprite("halves", {0, 0, 0});
  sr->transform()->SetRotation(90);
  const Picture p = render->Capture();
  // The frame's +x now points up the screen, its +y to the left: red (left half) sits just
  // above the pivot row, blue above that, all left of the pivot column.
  EXPECT_TRUE(Is(p, 75, 47, kRed)) << Describe(p, 75, 47);
  EXPECT_TRUE(Is(p, 75, 42, kBlue)) << Describe(p, 75, 42);
  EXPECT_TRUE(Is(p, 85, 45, kBlack)) << Describe(p, 85, 45);
  EXPECT_TRUE(Is(p, 75, 53, kBlack)) << Describe(p, 75, 53);
}

TEST_F(DrawTest, SortingOrderThenDepthThenCreationDecideOverlap) {
  struct Case {
    int redOrder, blueOrder;
    float redZ, blueZ;
    Rgb top;
  };
  const Case cases[] = {
      {1, 0, 0, 0, kRed},                           // a higher sorting order is drawn on top, though made first
      {0, 1, 0, 0, kBlue},  {-1, 0, -5, 5, kBlue},  // the sorting order beats depth
      {0, 0, 0, 1, kRed},                           // same order: the smaller z is nearer
      {0, 0, 1, -1, kBlue}, {0, 0, 0, 0, kBlue},    // all equal: the later renderer on top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.redOrder) + "/" + std::to_string(c.blueOrder) + " z " + std::to_string(c.redZ) + "/" +
                 std::to_string(c.blueZ));
    SpriteRenderer* red = AddSprite("red", {0, 0, c.redZ}, c.redOrder);
    SpriteRenderer* blue = AddSprite("blue", {0.5f, 0, c.blueZ}, c.blueOrder);
    const Picture p = render->Capture();
    EXPECT_TRUE(Is(p, 82, 50, c.top)) << Describe(p, 82, 50);
    EXPECT_TRUE(Is(p, 76, 50, kRed)) << "outside the overlap each shows";
    EXPECT_TRUE(Is(p, 88, 50, kBlue));
    engine->Destroy(red->gameObject());
    engine->Destroy(blue->gameObject());
    Frames(1);
  }
}

TEST_F(DrawTest, TextureOffsetShiftsTheRepeatingPicture) {
  // "stripe" is 20 texels wide: columns 0..4 red, 5..19 blue; one texel is one pixel here.
  struct Case {
    SpriteDrawMode mode;
    float width;  // Tiled: world units
    float offset;
    std::vector<std::pair<int, int>> red;  // red runs on the row through the middle
    float scale = 1;                       // the object's scale across: texels become wider
    bool flipX = false;                    // mirrors the whole area, tiles and offset with it
  };
  const Case cases[] = {
      {SpriteDrawMode::Simple, 0, 0, {{70, 74}}},
      {SpriteDrawMode::Simple, 0, 0.25f, {{85, 89}}},  // texel (x + 5) mod 20: red moves to the end
      {SpriteDrawMode::Simple, 0, 0.5f, {{80, 84}}},
      {SpriteDrawMode::Simple, 0, 1.25f, {{85, 89}}},   // whole turns wrap away
      {SpriteDrawMode::Simple, 0, -0.75f, {{85, 89}}},  // and so do negative ones
      {SpriteDrawMode::Tiled, 4, 0, {{60, 64}, {80, 84}}},
      {SpriteDrawMode::Tiled, 4, 0.25f, {{75, 79}, {95, 99}}},
      {SpriteDrawMode::Tiled, 3, 0.6f, {{73, 77}, {93, 94}}},  // a piece of a tile at each end
      {SpriteDrawMode::Simple, 0, 0.25f, {{90, 99}}, 2},
      {SpriteDrawMode::Tiled, 3, 0.6f, {{66, 75}, {106, 109}}, 2},
      {SpriteDrawMode::Tiled, 4, 0, {{75, 79}, {95, 99}}, 1, true},
      {SpriteDrawMode::Tiled, 4, 0.25f, {{60, 64}, {80, 84}}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " offset " + std::to_string(c.offset));
    SpriteRenderer* sr = AddSprite("stripe", {0, 0, 0});
    sr->drawMode = c.mode;
    sr->size = {c.width, 1};
    sr->material().SetTextureOffset("_MainTex", {c.offset, 0});
    sr->transform()->SetLocalScale({c.scale, 1, 1});
    sr->flipX = c.flipX;
    EXPECT_EQ(sr->material().GetTextureOffset("_MainTex"), Vec2(c.offset, 0));
    const Picture p = render->Capture();
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < p.width; ++x)
      if (Is(p, x, 50, kRed)) {
        if (!runs.empty() && runs.back().second == x - 1)
          runs.back().second = x;
        else
          runs.push_back({x, x});
      }
    EXPECT_EQ(runs, c.red);
    // The area itself does not move: its edges stay where the pivot puts them.
    const float half = (c.mode == SpriteDrawMode::Tiled ? c.width * 10 : 20) * c.scale / 2;
    EXPECT_FALSE(Is(p, static_cast<int>(80 - half), 50, kBlack));
    EXPECT_TRUE(Is(p, static_cast<int>(80 - half) - 1, 50, kBlack));
    EXPECT_TRUE(Is(p, static_cast<int>(80 + half), 50, kBlack));
    engine->Destroy(sr->gameObject());
    Frames(1);
  }
}

TEST_F(DrawTest, TiledSpansDrawOnlyTheirStretchesAcross) {
  // "red" tiled 8 units across from the origin covers columns 40..119; each span [from, to] in
  // local units is drawn once (at half alpha, a part drawn twice would be brighter) and nothing
  // else of the area is.
  struct Case {
    const char* what;
    std::vector<Vec2> spans;
    std::vector<std::pair<int, int>> red;  // runs on the middle row
    float scale = 1;
  };
  const Case cases[] = {
      {"no spans: all of it", {}, {{40, 119}}},
      {"two stretches", {{-2, -1}, {1, 3}}, {{60, 69}, {90, 109}}},
      {"given backwards and out of order", {{3, 1}, {-1, -2}}, {{60, 69}, {90, 109}}},
      {"overlapping ones drawn once", {{-1, 1}, {0, 2}}, {{70, 99}}},
      {"one inside another, then one past the inner's end", {{-3, 2}, {-2, -1}, {0, 1}}, {{50, 99}}},
      {"clipped to the area", {{3, 10}, {-10, -3.5f}}, {{40, 44}, {110, 119}}},
      {"in local units: scaled with the object", {{1, 2}}, {{100, 119}}, 2},
      {"outside the area: nothing", {{5, 6}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteRenderer* sr = AddSprite("red", {0, 0, 0});
    sr->drawMode = SpriteDrawMode::Tiled;
    sr->size = {8 / c.scale, 1};
    sr->spans = c.spans;
    sr->color = {1, 1, 1, 0.5f};
    sr->transform()->SetLocalScale({c.scale, 1, 1});
    const Picture p = render->Capture();
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < p.width; ++x) {
      const SDL_Color got = p.At(x, 50);
      if (got.r == 0) continue;
      EXPECT_NEAR(got.r, 128, 2) << "x " << x << ": drawn once, at half alpha";
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.push_back({x, x});
    }
    EXPECT_EQ(runs, c.red);
    engine->Destroy(sr->gameObject());
    Frames(1);
  }
}

TEST_F(DrawTest, NothingOfAnEarlierFrameShowsWhereTheBackdropLeavesTheViewOpen) {
  // Frame one draws a blue block over the middle; frame two only a backdrop (drawn first). The
  // clear is left out only under an opaque backdrop over the whole view; everywhere else the
  // camera's green shows, never the block of the frame before.
  cam->backgroundColor = {0, 1, 0, 1};
  SDL_Surface* holed = testing::MakeSurface(20, 10, {{0, 0, 20, 10, kRed}});
  SDL_Rect hole{0, 0, 4, 4};  // at each tile's top-left: under pixels (80, 50) and (0, 0)
  SDL_FillRect(holed, &hole, SDL_MapRGBA(holed->format, 0, 0, 0, 0));
  lib->AddSheet("backdrops", holed, 10, {{"holed", 0, 0, 20, 10}});
  SDL_FreeSurface(holed);
  struct Case {
    const char* what;
    const char* sprite;
    Vec2 size;  // tiled over this area, centred on the origin
    float alpha;
    Rgb centre;  // pixel (80, 50), under the block of the frame before
    Rgb corner;  // pixel (0, 0)
  };
  const Case cases[] = {
      {"opaque over the whole view", "red", {16, 10}, 1, kRed, kRed},
      {"opaque, a pixel short of the view", "red", {15.8f, 10}, 1, kRed, {0, 255, 0}},
      {"with a clear hole", "holed", {16, 10}, 1, {0, 255, 0}, {0, 255, 0}},
      {"half transparent", "red", {16, 10}, 0.5f, {128, 127, 0}, {128, 127, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteRenderer* block = AddSprite("blue", {0, 0, 0});
    block->transform()->SetLocalScale({16, 10, 1});
    render->Capture();
    engine->Destroy(block->gameObject());
    SpriteRenderer* bg = AddSprite(c.sprite, {0, 0, 0});
    bg->drawMode = SpriteDrawMode::Tiled;
    bg->size = c.size;
    bg->color = {1, 1, 1, c.alpha};
    Frames(1);
    const Picture p = render->Capture();
    for (auto [x, y, want] : {std::tuple{80, 50, c.centre}, std::tuple{0, 0, c.corner}}) {
      const SDL_Color got = p.At(x, y);
      EXPECT_TRUE(std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2)
          << Describe(p, x, y);
    }
    engine->Destroy(bg->gameObject());
    Frames(1);
  }
}

TEST_F(DrawTest, VerticalOffsetWrapsUpward) {
  // "bands" covers rows 45..54: red on top (45..49), blue below. The offset moves the picture
  // down inside its rectangle: the bottom row shows texel (row + offset) counted from the bottom.
  SpriteRenderer* sr = AddSprite("bands", {0, 0, 0});
  struct Case {
    float offset;
    std::vector<Rgb> rows;  // screen rows 45..54
  };
  const Rgb R = kRed, B = kBlue;
  for (const Case& c : {Case{0, {R, R, R, R, R, B, B, B, B, B}}, Case{0.5f, {B, B, B, B, B, R, R, R, R, R}},
                        Case{0.2f, {B, B, R, R, R, R, R, B, B, B}}}) {
    sr->material().SetTextureOffset("_MainTex", {0, c.offset});
    const Picture p = render->Capture();
    for (int i = 0; i < 10; ++i)
      EXPECT_TRUE(Is(p, 80, 45 + i, c.rows[static_cast<size_t>(i)])) << c.offset << ": " << Describe(p, 80, 45 + i);
  }
}

TEST_F(DrawTest, TintMultipliesColourAndAlpha) {
  SpriteRenderer* sr = AddSprite("halves", {0, 0, 0});
  sr->color = {1, 1, 1, 0.5f};
  Picture p = render->Capture();
  const SDL_Color half = p.At(82, 45);
  EXPECT_NEAR(half.r, 128, 2) << "half-transparent red over black";
  EXPECT_EQ(half.b, 0);
  sr->color = {0, 1, 1, 1};
  p = render->Capture();
  EXPECT_TRUE(Is(p, 82, 45, kBlack)) << "red tinted without red is black";
  EXPECT_TRUE(Is(p, 87, 45, kBlue));
}

// A fill lays its colour over the sprite's own shape, the clear pixels left clear, on every way
// a sprite is drawn: copied as it is, scaled (the software renderer's ready-scaled copy), turned
// and tiled; at half its alpha it goes half way from the picture to the colour.
TEST_F(DrawTest, AFillPaintsTheSpritesShapeInItsColour) {
  SDL_Surface* s = testing::MakeSurface(10, 10, {{0, 0, 5, 10, kRed}});
  lib->AddSheet("shape", s, 10, {{"left", 0, 0, 10, 10}});  // left half red, right half clear
  SDL_FreeSurface(s);
  constexpr Rgb kWhite{255, 255, 255};
  struct Case {
    const char* name;
    float fillAlpha;
    Vec2 scale;
    float turn;
    bool tiled;
    std::vector<std::pair<int, Rgb>> row;  // columns of row 50 and their colours
  } cases[] = {
      {"as it is", 1, {1, 1}, 0, false, {{77, kWhite}, {82, kBlack}, {74, kBlack}}},
      {"scaled", 1, {2, 1}, 0, false, {{71, kWhite}, {79, kWhite}, {82, kBlack}, {69, kBlack}}},
      {"turned", 1, {1, 1}, 180, false, {{82, kWhite}, {77, kBlack}}},
      {"tiled", 1, {1, 1}, 0, true, {{72, kWhite}, {77, kBlack}, {82, kWhite}, {87, kBlack}}},
      {"no fill", 0, {1, 1}, 0, false, {{77, kRed}, {82, kBlack}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteRenderer* sr = AddSprite("left", {0, 0, 0});
    sr->drawScale = c.scale;
    sr->transform()->SetRotation(c.turn);
    if (c.tiled) {
      sr->drawMode = SpriteDrawMode::Tiled;
      sr->size = {2, 1};
    }
    sr->color = {1, 0.2f, 0.2f, 1};  // a tint is covered by the fill
    sr->fill = {1, 1, 1, c.fillAlpha};
    if (c.fillAlpha == 0) sr->color = {1, 1, 1, 1};
    const Picture p = render->Capture();
    for (const auto& [x, colour] : c.row) EXPECT_TRUE(Is(p, x, 50, colour)) << Describe(p, x, 50);
    engine->Destroy(sr->gameObject());
    Frames(1);
  }
  SpriteRenderer* sr = AddSprite("left", {0, 0, 0});
  sr->fill = {0, 0, 1, 0.5f};
  const SDL_Color half = render->Capture().At(77, 50);
  EXPECT_NEAR(half.r, 128, 2) << "half way from red to blue";
  EXPECT_NEAR(half.b, 128, 2);
  sr->color.a = 0;
  EXPECT_TRUE(Is(render->Capture(), 77, 50, kBlack)) << "an unseen sprite shows no fill either";
}

TEST_F(DrawTest, SpritesOffScreenAreCulledAndPartlyVisibleOnesDrawn) {
  AddSprite("red", {0, 0, 0});
  AddSprite("red", {8.3f, 0, 0});                           // reaches x = 8.8 of the 8-unit half-width: partly in
  AddSprite("red", {9.0f, 0, 0});                           // starts at 8.5: entirely out
  AddSprite("red", {0, -6, 0});                             // below the view
  SpriteRenderer* turned = AddSprite("red", {0, 5.6f, 0});  // rotated corners reach 5.6 - 0.71
  turned->transform()->SetRotation(45);
  const Picture p = render->Capture();
  EXPECT_EQ(render->lastStats().spritesDrawn, 3);
  EXPECT_EQ(render->lastStats().spritesCulled, 2);
  EXPECT_TRUE(Is(p, 159, 50, kRed)) << Describe(p, 159, 50);

  // A name set by code that no sheet has is skipped, with one warning.
  AddSprite("nowhere", {0, 0, 0});
  render->Capture();
  render->Capture();
  int warned = 0;
  for (const auto& l : Log::Lines()) warned += l.find("sprite 'nowhere'") != std::string::npos;
  EXPECT_EQ(warned, 1);
  EXPECT_EQ(render->lastStats().spritesDrawn, 3);
}

TEST_F(DrawTest, WorldAndScreenPointsConvertBothWays) {
  cam->transform()->SetPosition({3, -2, -10});
  const Vec2 s = cam->WorldToScreen({4, -1, 0});
  EXPECT_EQ(s, Vec2(90, 40));
  const Vec3 w = cam->ScreenToWorld(s);
  EXPECT_FLOAT_EQ(w.x, 4);
  EXPECT_FLOAT_EQ(w.y, -1);
  EXPECT_EQ(cam->ViewSize(), Vec2(16, 10));
}

class Guide : public Behaviour {
  TD_COMPONENT(Guide)
  int calls = 0;
  bool fail = false;
  void OnDrawGizmos() override {
    ++calls;
    if (fail) throw std::runtime_error("guide broke");
    Gizmos::DrawWireCube(transform()->position(), {2, 2, 0}, {0, 1, 0, 1});
  }
};

TEST_F(DrawTest, GizmosDrawOnTopOnlyWhileSwitchedOn) {
  AddSprite("red", {0, 0, 0})->transform()->SetLocalScale({4, 4, 1});
  Guide* g = engine->CreateObject("Guide")->AddComponent<Guide>();
  Picture p = render->Capture();
  EXPECT_EQ(g->calls, 0);
  EXPECT_TRUE(Is(p, 70, 50, kRed));

  engine->drawGizmos = true;  // F3, in the game
  p = render->Capture();
  EXPECT_EQ(g->calls, 1);
  EXPECT_EQ(render->lastStats().gizmoLines, 4);
  // A 2x2 square around the origin: its left edge is column 70, over the red sprite.
  EXPECT_TRUE(Is(p, 70, 50, kGreen)) << Describe(p, 70, 50);
  EXPECT_TRUE(Is(p, 80, 40, kGreen)) << Describe(p, 80, 40);
  EXPECT_TRUE(Is(p, 80, 50, kRed));

  // A guide that throws is logged once and the rest of the picture still comes.
  g->fail = true;
  p = render->Capture();
  render->Capture();
  EXPECT_TRUE(Is(p, 80, 50, kRed));
  int logged = 0;
  for (const auto& l : Log::Lines()) logged += l.find("guide broke") != std::string::npos;
  EXPECT_EQ(logged, 1);

  engine->drawGizmos = false;
  // Outside the drawing layer's collection nothing is gathered (and nothing breaks).
  Gizmos::DrawLine({0, 0, 0}, {1, 1, 0});
}

TEST_F(DrawTest, ScreenshotIsWrittenAsPng) {
  AddSprite("red", {-3, 0, 0});
  AddSprite("halves", {1, -2, 0})->flipX = true;
  SpriteRenderer* bg = AddSprite("stripe", {0, 3, 5}, -1);
  bg->drawMode = SpriteDrawMode::Tiled;
  bg->size = {16, 2};
  bg->material().SetTextureOffset("_MainTex", {0.3f, 0});
  engine->Frame(1.0 / 60.0);  // a normal frame draws and presents
  const std::string path = testing::OutDir("screenshot") + "/scene.png";
  ASSERT_TRUE(render->SaveScreenshot(path));
  SDL_Surface* raw = IMG_Load(path.c_str());
  ASSERT_NE(raw, nullptr) << IMG_GetError();
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  ASSERT_EQ(s->w, 160);
  ASSERT_EQ(s->h, 100);
  const Uint8* px = static_cast<const Uint8*>(s->pixels) + 50 * s->pitch + 50 * 4;  // world (-3, 0)
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 0);
  SDL_FreeSurface(s);

  EXPECT_FALSE(render->SaveScreenshot(std::string(THISTLEDOWN_BINARY_DIR) + "/no-such-dir/x.png"));
  EXPECT_TRUE(LogHas("no-such-dir/x.png"));
}

TEST_F(DrawTest, SpriteRenderersComeFromSceneFiles) {
  RegisterComponent<SpriteRenderer>();
  RegisterComponent<Camera>();
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [
      {"name": "Sky", "position": [0, 0, 1], "components": [{"type": "SpriteRenderer", "fields": {
        "sprite": "stripe", "drawMode": 1, "size": [16, 10], "sortingOrder": -5, "color": "#ffffff"}}]}]})"),
                                     "scenes/T.json");
  auto* sr = roots.at(0)->GetComponent<SpriteRenderer>();
  ASSERT_NE(sr, nullptr);
  EXPECT_EQ(sr->drawMode, SpriteDrawMode::Tiled);
  EXPECT_EQ(sr->size, Vec2(16, 10));
  const Picture p = render->Capture();
  EXPECT_TRUE(Is(p, 0, 0, kRed) || Is(p, 0, 0, kBlue)) << "the sky covers the view";
}

}  // namespace
}  // namespace td

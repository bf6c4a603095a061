#include <gtest/gtest.h>

#include "engine/render/RenderFixture.h"
#include "engine/render/TileChunks.h"
#include "engine/render/TilemapRenderer.h"

namespace td {
namespace {

using testing::kBlack;
using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::Rgb;
constexpr Rgb kWhite{255, 255, 255};

class TilemapDrawTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // "quad": 2x2 texels, one unit, read row by row: red blue / green white.
    SDL_Surface* s =
        testing::MakeSurface(2, 2, {{0, 0, 1, 1, kRed}, {1, 0, 1, 1, kBlue}, {0, 1, 1, 1, kGreen}, {1, 1, 1, 1, kWhite}});
    lib->AddSheet("quads", s, 2, {{"quad", 0, 0, 2, 2}});
    SDL_FreeSurface(s);
    // "lintel": 10x10 at 10 pixels a unit, the top half clear, the bottom half opaque green.
    s = testing::MakeSurface(10, 10, {{0, 5, 10, 5, kGreen}});
    lib->AddSheet("lintels", s, 10, {{"lintel", 0, 0, 10, 10}});
    SDL_FreeSurface(s);
  }
  // A tile map whose bottom-left corner is at `at`, every cell `value` unless given.
  TilemapRenderer* AddTilemap(Vec3 at, int w, int h, std::vector<std::string> frames, int value = 1, int order = 0) {
    GameObject* go = engine->CreateObject("Layer");
    go->transform()->SetPosition(at);
    auto* tm = go->AddComponent<TilemapRenderer>();
    tm->frames = std::move(frames);
    tm->width = w;
    tm->height = h;
    tm->cells.assign(static_cast<size_t>(w) * static_cast<size_t>(h), value);
    tm->sortingOrder = order;
    tm->MarkChanged();
    return tm;
  }
  static bool All(const Picture& p, Rgb c, std::string& first) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (!Is(p, x, y, c)) {
          first = Describe(p, x, y);
          return false;
        }
    return true;
  }
};

// Tiled's flags on a tile: across the diagonal first (x and y swap), then horizontally, then
// vertically. The quad's corners show where each texel went.
TEST_F(TilemapDrawTest, FlipsAndQuarterTurnsFollowTiledsFlags) {
  OpenOffscreen();
  AddCamera();
  constexpr int X = TilemapRenderer::kFlipX, Y = TilemapRenderer::kFlipY, D = TilemapRenderer::kFlipDiagonal;
  struct Case {
    const char* name;
    int flips;
    Rgb topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {"none", 0, kRed, kBlue, kGreen, kWhite},
      {"horizontal", X, kBlue, kRed, kWhite, kGreen},
      {"vertical", Y, kGreen, kWhite, kRed, kBlue},
      {"both (half turn)", X | Y, kWhite, kGreen, kBlue, kRed},
      {"diagonal", D, kRed, kGreen, kBlue, kWhite},
      {"diagonal, horizontal (quarter turn clockwise)", D | X, kGreen, kRed, kWhite, kBlue},
      {"diagonal, vertical (quarter turn counter-clockwise)", D | Y, kBlue, kWhite, kRed, kGreen},
      {"all three", D | X | Y, kWhite, kBlue, kGreen, kRed},
  };
  TilemapRenderer* tm = AddTilemap({-4, -1, 0}, 8, 1, {"quad"});
  for (int c = 0; c < 8; ++c) tm->SetCell(c, 0, 1 | cases[c].flips);
  const Picture p = render->Capture();
  // Cell c covers pixels 40 + 10c .. 49 + 10c across and 50 .. 59 down; each corner is 5 px.
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(cases[c].name);
    const int x = 40 + 10 * c, y = 50;
    EXPECT_TRUE(Is(p, x + 2, y + 2, cases[c].topLeft)) << Describe(p, x + 2, y + 2);
    EXPECT_TRUE(Is(p, x + 7, y + 2, cases[c].topRight)) << Describe(p, x + 7, y + 2);
    EXPECT_TRUE(Is(p, x + 2, y + 7, cases[c].bottomLeft)) << Describe(p, x + 2, y + 7);
    EXPECT_TRUE(Is(p, x + 7, y + 7, cases[c].bottomRight)) << Describe(p, x + 7, y + 7);
  }
  EXPECT_TRUE(Is(p, 39, 55, kBlack) && Is(p, 120, 55, kBlack) && Is(p, 45, 49, kBlack) && Is(p, 45, 60, kBlack))
      << "nothing past the cells";
}

// A tile map is drawn where a sprite of its sortingOrder, depth and creation would be.
TEST_F(TilemapDrawTest, TakesItsPlaceAmongSpritesAndTintsItsTiles) {
  OpenOffscreen();
  AddCamera();
  struct Case {
    const char* name;
    Vec3 at;
    int order;
    bool before;  // made before the tile map
    Rgb seen;
  } cases[] = {
      {"lower order, made later", {-6.5f, 0.5f, 0}, -1, false, kBlue},
      {"higher order, made earlier", {-4.5f, 0.5f, 0}, 1, true, kRed},
      {"same order, made earlier", {-2.5f, 0.5f, 0}, 0, true, kBlue},
      {"same order, made later", {-0.5f, 0.5f, 0}, 0, false, kRed},
      {"same order, farther away", {1.5f, 0.5f, 1}, 0, false, kBlue},
      {"same order, nearer", {3.5f, 0.5f, -1}, 0, true, kRed},
  };
  for (const auto& c : cases)
    if (c.before) AddSprite("red", c.at, c.order);
  AddTilemap({-8, 0, 0}, 16, 1, {"blue"});
  for (const auto& c : cases)
    if (!c.before) AddSprite("red", c.at, c.order);
  Picture p = render->Capture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 s = Camera::main()->WorldToScreen(c.at);
    EXPECT_TRUE(Is(p, static_cast<int>(s.x), static_cast<int>(s.y), c.seen))
        << Describe(p, static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // The layer's tint and opacity reach every tile: half a blue over black.
  GameObject* layer2 = AddTilemap({-8, -3, 0}, 16, 1, {"blue"})->gameObject();
  layer2->GetComponent<TilemapRenderer>()->color = {1, 1, 1, 0.5f};
  p = render->Capture();
  const SDL_Color half = p.At(80, 75);
  EXPECT_EQ(half.r, 0);
  EXPECT_NEAR(half.b, 128, 1);
}

// Clear rows of a chunk leave what is under them; opaque rows cover it, blended only when the
// layer is see-through.
TEST_F(TilemapDrawTest, ClearRowsShowWhatIsBehindAndOpaqueRowsCoverIt) {
  OpenOffscreen();
  AddCamera();
  AddTilemap({-8, -5, 0}, 16, 10, {"blue"}, 1, -1);  // behind everything
  TilemapRenderer* front = AddTilemap({-4, -1, 0}, 8, 2, {"lintel"});
  for (float alpha : {1.0f, 0.5f}) {
    SCOPED_TRACE(alpha);
    front->color = {1, 1, 1, alpha};
    const Picture p = render->Capture();
    // Each cell of the front layer: its upper half blue from behind, its lower half green.
    for (int x : {41, 80, 118})
      for (int y : {41, 52}) {
        EXPECT_TRUE(Is(p, x, y, kBlue)) << Describe(p, x, y);
        const SDL_Color g = p.At(x, y + 5);
        EXPECT_EQ(g.r, 0);
        EXPECT_NEAR(g.g, 255 * alpha, 1) << Describe(p, x, y + 5);
        EXPECT_NEAR(g.b, 255 * (1 - alpha), 1) << Describe(p, x, y + 5);
      }
  }
}

// Chunks meet without a gap wherever the camera stands and whatever the scale; the layer
// costs one draw per visible chunk; a changed cell shows; a zoom is drawn tile by tile until
// it settles, the same picture either way.
TEST_F(TilemapDrawTest, ChunksMeetWithoutSeamsAndFollowChanges) {
  OpenOffscreen();
  Camera* cam = AddCamera({32.37f, 0.41f, -10});
  cam->orthographicSize = 3.7f;  // 13.5 pixels a unit
  const int side = TileChunkCache::ChunkCells(cam->PixelsPerUnit());
  ASSERT_GE(side, 8);
  // Four chunks of red cells meeting at (32, 0), in the middle of the view.
  TilemapRenderer* tm = AddTilemap({32.0f - static_cast<float>(side), -static_cast<float>(side), 0}, 2 * side, 2 * side, {"red"});
  std::string first;
  Picture p = render->Capture();
  EXPECT_TRUE(All(p, kRed, first)) << first;
  EXPECT_EQ(render->lastStats().tileChunksDrawn, 4);
  EXPECT_EQ(render->lastStats().spritesDrawn, 0);
  for (float dx : {0.013f, 0.29f, 0.5f, 0.77f}) {
    SCOPED_TRACE(dx);
    cam->transform()->SetPosition({32.37f + dx, 0.41f - dx, -10});
    p = render->Capture();
    EXPECT_TRUE(All(p, kRed, first)) << first;
  }
  // The cell right of and above the chunk corner goes; its neighbours stay.
  cam->transform()->SetPosition({32.5f, 0.5f, -10});
  ASSERT_TRUE(tm->SetCell(side, side - 1, 0));
  p = render->Capture();
  EXPECT_TRUE(Is(p, 80, 50, kBlack)) << Describe(p, 80, 50);
  EXPECT_TRUE(Is(p, 80 - 14, 50, kRed) && Is(p, 80 + 14, 50, kRed) && Is(p, 80, 50 + 14, kRed) && Is(p, 80, 50 - 14, kRed));

  cam->orthographicSize = 4.1f;
  const Picture zooming = render->Capture();
  EXPECT_EQ(render->lastStats().tileChunksDrawn, 0);
  EXPECT_GT(render->lastStats().spritesDrawn, 100) << "tile by tile";
  Picture settled;
  for (int i = 0; i < 12; ++i) settled = render->Capture();
  EXPECT_GT(render->lastStats().tileChunksDrawn, 0);
  EXPECT_EQ(render->lastStats().spritesDrawn, 0);
  EXPECT_EQ(zooming.rgba, settled.rgba);
}

}  // namespace
}  // namespace td

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Register.h"
#include "engine/render/RenderFixture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Presentation.h"
#include "engine/ui/UISystem.h"

namespace td {
namespace {

using testing::kRed;

// A real window on SDL's dummy video driver (the tests' environment), drawn by the software
// renderer: the same path the game takes, minus a screen to show it on.
class WindowTest : public testing::RenderTest {};

TEST(WindowSize, TheFirstWindowTakesAboutFourFifthsOfTheDisplayAt16By9) {
  struct Case {
    int dw, dh, w, h;
  } cases[] = {
      {1920, 1080, 1536, 864},                         // 16:9: four fifths each way
      {1280, 1024, 1024, 576},                         // 5:4: the width decides
      {3440, 1440, 2048, 1152},                        // 21:9: the height decides
      {800, 480, 640, 360},     {200, 100, 320, 180},  // never smaller than this
  };
  for (const auto& c : cases) {
    const auto [w, h] = RenderSystem::WindowSizeFor(c.dw, c.dh);
    EXPECT_EQ(w, c.w) << c.dw << "x" << c.dh;
    EXPECT_EQ(h, c.h) << c.dw << "x" << c.dh;
  }
}

TEST(WindowPosition, AKeptPlaceIsUsedOnlyWhileItsTopEdgeIsOnADisplay) {
  // Two displays side by side: 1920x1080 at the origin, 1280x1024 to its right.
  const std::vector<SDL_Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* name;
    int x, y, w;
    bool shows;
  } cases[] = {
      {"on the first", 100, 80, 960, true},
      {"on the second", 2000, 200, 960, true},
      {"across both", 1500, 100, 960, true},
      {"only 60 px on the first", -900, 100, 960, false},
      {"100 px on the first", -860, 100, 960, true},
      {"top above the display", 100, -5, 960, false},
      {"top too low to grab", 100, 1040, 960, false},
      {"under the second's shorter bottom", 2000, 1000, 960, false},
      {"on a display unplugged since", 3400, 100, 960, false},
      {"a narrow window, whole on it", 1850, 100, 70, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderSystem::PositionShows(two, c.x, c.y, c.w), c.shows);
  }
  EXPECT_FALSE(RenderSystem::PositionShows({}, 0, 0, 960)) << "no display known";
}

TEST_F(WindowTest, DrawsIntoAWindowAndTogglesFullscreen) {
  RenderOptions o;
  o.width = 160;
  o.height = 100;
  render = RenderSystem::Install(*engine, o);
  ASSERT_NE(render, nullptr) << RenderSystem::LastError();
  ASSERT_NE(render->window(), nullptr);
  AddCamera();
  AddSprite("red", {2, 1, 0});
  engine->Frame(1.0 / 60.0);  // draws and presents
  Picture p = render->Capture();
  ASSERT_EQ(p.width, 160);
  EXPECT_TRUE(Is(p, 100, 40, kRed)) << Describe(p, 100, 40);

  render->ToggleFullscreen();
  ASSERT_TRUE(render->IsFullscreen());
  SDL_PumpEvents();  // renderers learn their new size from the window's events
  render->Render();
  EXPECT_EQ(Screen::width(), render->outputWidth());
  EXPECT_GT(Screen::height(), 100) << "the desktop-sized picture";
  p = render->Capture();
  const int cx = p.width / 2 + p.height / 10 * 2;  // world x = 2 at the new scale
  EXPECT_TRUE(Is(p, cx, p.height / 2 - p.height / 10, kRed)) << Describe(p, cx, p.height / 2 - p.height / 10);

  render->ToggleFullscreen();
  EXPECT_FALSE(render->IsFullscreen());
  // (The dummy driver keeps the desktop size after leaving fullscreen; a window manager
  // would hand the old size back.)
}

// The size kept for the next run is the window's own, never the full screen's: on the dummy
// driver, as under a window manager that has not yet handed the old size back, the window is
// still desktop-sized after leaving full screen.
TEST_F(WindowTest, TheWindowedSizeOutlastsFullScreen) {
  const auto drain = [&] {
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e);) engine->HandleEvent(e);
  };
  RenderOptions o;
  o.width = 160;
  o.height = 100;
  render = RenderSystem::Install(*engine, o);
  ASSERT_NE(render, nullptr) << RenderSystem::LastError();
  EXPECT_EQ(render->windowedSize(), std::make_pair(160, 100));
  SDL_SetWindowSize(render->window(), 300, 200);  // the player drags the window's edge
  drain();
  EXPECT_EQ(render->windowedSize(), std::make_pair(300, 200));
  int w = 0, h = 0;
  for (int toggle = 1; toggle <= 3; ++toggle) {
    SCOPED_TRACE("after toggle number " + std::to_string(toggle));
    render->ToggleFullscreen();
    drain();
    EXPECT_EQ(render->IsFullscreen(), toggle % 2 == 1);
    SDL_GetWindowSize(render->window(), &w, &h);
    EXPECT_GT(w, 300) << "the desktop's size";
    EXPECT_EQ(render->windowedSize(), std::make_pair(300, 200));
  }
}

// A size picked in the menu is the window's at once; in full screen, the one it leaves to.
TEST_F(WindowTest, APickedSizeIsTakenAtOnceOrOnLeavingFullScreen) {
  const auto drain = [&] {
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e);) engine->HandleEvent(e);
  };
  RenderOptions o;
  o.width = 320;
  o.height = 180;
  render = RenderSystem::Install(*engine, o);
  ASSERT_NE(render, nullptr) << RenderSystem::LastError();
  EXPECT_FALSE(render->sizeChosen());
  const auto usable = render->DisplayUsableSize();
  EXPECT_GT(usable.first, 0);
  EXPECT_GT(usable.second, 0);
  ASSERT_TRUE(render->SetWindowedSize(480, 270));
  drain();
  int w = 0, h = 0;
  SDL_GetWindowSize(render->window(), &w, &h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(480, 270));
  EXPECT_EQ(render->windowedSize(), std::make_pair(480, 270));
  EXPECT_TRUE(render->sizeChosen());

  render->ToggleFullscreen();
  drain();
  ASSERT_TRUE(render->IsFullscreen());
  ASSERT_TRUE(render->SetWindowedSize(400, 225));
  drain();
  EXPECT_TRUE(render->IsFullscreen()) << "picking a size does not leave full screen";
  EXPECT_EQ(render->windowedSize(), std::make_pair(400, 225));
  EXPECT_FALSE(render->SetWindowedSize(0, 100));
}

// A size kept from an earlier run is shrunk to the display it opens on; one asked for is not.
TEST_F(WindowTest, AKeptSizeFitsInsideTheDisplay) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
  RenderOptions o;
  o.width = usable.w + 500;
  o.height = usable.h + 300;
  o.withinDisplay = true;
  render = RenderSystem::Install(*engine, o);
  ASSERT_NE(render, nullptr) << RenderSystem::LastError();
  int w = 0, h = 0;
  SDL_GetWindowSize(render->window(), &w, &h);
  EXPECT_EQ(w, usable.w);
  EXPECT_EQ(h, usable.h);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(WindowTest, PresentationInstallsEverythingFromTheAssetsFolder) {
  const std::string assets = testing::OutDir("presentation_assets");
  std::filesystem::create_directories(assets + "/sprites");
  SDL_Surface* s = testing::MakeSurface(8, 8, {{0, 0, 8, 8, kRed}});
  ASSERT_EQ(IMG_SavePNG(s, (assets + "/sprites/ui.png").c_str()), 0);
  SDL_FreeSurface(s);
  std::ofstream(assets + "/sprites/ui.json")
      << R"({"image": "ui.png", "pixelsPerUnit": 8, "frames": {"dot": {"rect": [0, 0, 8, 8]}}})";

  Engine e;  // a plain engine reading real files, as the game does
  e.SetAssetsDir(assets);
  register_engine_components();
  RenderOptions o;
  o.window = false;
  o.drawEachFrame = false;
  const Presentation p = InstallPresentation(e, o);
  ASSERT_NE(p.sprites, nullptr);
  EXPECT_NE(p.sprites->Find("dot"), nullptr);
  EXPECT_EQ(e.GetSystem<TweenSystem>(), p.tweens);
  EXPECT_EQ(e.GetSystem<UISystem>(), p.ui);
  ASSERT_NE(p.render, nullptr);
  e.LoadSceneJson(Json::parse(R"({"objects": [{"name": "Dot", "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": "dot"}}]}, {"name": "Cam", "components": [{"type": "Camera"}]}]})"),
                  "scenes/S.json");
  e.Frame(1.0 / 60.0);
  EXPECT_EQ(p.render->lastStats().spritesDrawn, 0) << "frames draw nothing when asked not to";
  const Picture pic = p.render->Capture();
  EXPECT_EQ(p.render->lastStats().spritesDrawn, 1);
  EXPECT_TRUE(Is(pic, pic.width / 2, pic.height / 2, kRed));

  const Presentation headless = InstallPresentation(*engine, std::nullopt);
  EXPECT_EQ(headless.render, nullptr);
  EXPECT_TRUE(LogHas("sprites folder not found"));
}

}  // namespace
}  // namespace td

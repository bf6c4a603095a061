#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"

namespace td::testing {

// A left mouse button event at window pixel (x, y), as SDL delivers it.
inline SDL_Event MouseButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

struct Rgb {
  Uint8 r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

// A picture made of solid blocks: each block is x, y, w, h and a colour.
struct Block {
  int x, y, w, h;
  Rgb c;
};
inline SDL_Surface* MakeSurface(int w, int h, const std::vector<Block>& blocks) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  for (const auto& b : blocks) {
    SDL_Rect r{b.x, b.y, b.w, b.h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, b.c.r, b.c.g, b.c.b, 255));
  }
  return s;
}

inline std::string OutDir(const std::string& name) {
  const std::string dir = std::string(THISTLEDOWN_BINARY_DIR) + "/test-out/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// An engine with a sprite library and, when asked, an offscreen software renderer of a small
// size, a camera at the origin (orthographic size 5) and a black background.
//
// The test sheet (10 pixels per unit):
//   "red"      10x10 red, pivot at its centre
//   "blue"     10x10 blue, pivot at its centre
//   "halves"   10x10, left half red, right half blue, pivot at the bottom-left corner
//   "stripe"   20x10, columns 0..4 red, 5..19 blue, pivot at the centre
//   "bands"    10x10, top half red, bottom half blue, pivot at the centre
class RenderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    lib = engine->AddSystem(std::make_unique<SpriteLibrary>());
    SDL_Surface* s = MakeSurface(64, 32,
                                 {{0, 0, 10, 10, kRed},
                                  {10, 0, 10, 10, kBlue},
                                  {20, 0, 5, 10, kRed},
                                  {25, 0, 5, 10, kBlue},
                                  {30, 0, 5, 10, kRed},
                                  {35, 0, 15, 10, kBlue},
                                  {50, 0, 10, 5, kRed},
                                  {50, 5, 10, 5, kBlue}});
    lib->AddSheet("test", s, 10,
                  {{"red", 0, 0, 10, 10},
                   {"blue", 10, 0, 10, 10},
                   {"halves", 20, 0, 10, 10, {0, 0}},
                   {"stripe", 30, 0, 20, 10},
                   {"bands", 50, 0, 10, 10}});
    SDL_FreeSurface(s);
    lib->InstallNameCheck();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Screen::Reset();
  }

  // 160 x 100 pixels: with the camera's orthographic size 5 one world unit is 10 pixels and
  // the world origin sits at pixel (80, 50).
  RenderSystem* OpenOffscreen(int w = 160, int h = 100) {
    RenderOptions o;
    o.window = false;
    o.width = w;
    o.height = h;
    render = RenderSystem::Install(*engine, o);
    return render;
  }
  Camera* AddCamera(Vec3 at = {0, 0, -10}) {
    GameObject* go = engine->CreateObject("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(at);
    Camera* c = go->AddComponent<Camera>();
    c->backgroundColor = {0, 0, 0, 1};
    return c;
  }
  SpriteRenderer* AddSprite(const std::string& sprite, Vec3 at, int order = 0) {
    GameObject* go = engine->CreateObject(sprite);
    go->transform()->SetPosition(at);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite.name = sprite;
    sr->sortingOrder = order;
    return sr;
  }
  static bool Is(const Picture& p, int x, int y, Rgb c) {
    const SDL_Color got = p.At(x, y);
    return got.r == c.r && got.g == c.g && got.b == c.b;
  }
  static std::string Describe(const Picture& p, int x, int y) {
    const SDL_Color c = p.At(x, y);
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) +
           ", " + std::to_string(c.b) + ")";
  }

  SpriteLibrary* lib = nullptr;
  RenderSystem* render = nullptr;
};

}  // namespace td::testing

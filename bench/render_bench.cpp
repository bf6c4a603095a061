// Frame drawing on the software renderer (800 x 480 offscreen), the renderer the game falls
// back to and the one tests use: 1000 sprites of 64 x 64 with transparent corners. At the
// game's 32 pixels a unit and a 10-unit-high view they are scaled to 96 x 96; at 48 pixels a
// unit they are drawn one texel to one pixel.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"

namespace td {
namespace {

struct Scene {
  std::unique_ptr<Engine> engine;
  RenderSystem* render = nullptr;

  // `spread` 1: every sprite inside the view; larger: spread over that many view widths.
  Scene(int sprites, float spread, bool rotated, float pixelsPerUnit = 32) {
    Log::SetEcho(false);
    engine = std::make_unique<Engine>();
    auto* lib = engine->AddSystem(std::make_unique<SpriteLibrary>());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x) {
        const int dx = x % 64 - 32, dy = y - 32;
        const bool in = dx * dx + dy * dy < 31 * 31;
        px[y * (s->pitch / 4) + x] = in ? SDL_MapRGBA(s->format, static_cast<Uint8>(x), static_cast<Uint8>(y * 4), 90, 255)
                                        : SDL_MapRGBA(s->format, 0, 0, 0, 0);
      }
    lib->AddSheet("bench", s, pixelsPerUnit,
                  {{"b0", 0, 0, 64, 64}, {"b1", 64, 0, 64, 64}, {"b2", 128, 0, 64, 64}, {"b3", 192, 0, 64, 64}});
    SDL_FreeSurface(s);

    RenderOptions o;
    o.window = false;
    o.width = 800;
    o.height = 480;
    render = RenderSystem::Install(*engine, o);
    GameObject* cam = engine->CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();  // 10 units high, 16.7 wide; a sprite is 2 x 2 units

    Random::Seed(7);
    const char* names[] = {"b0", "b1", "b2", "b3"};
    for (int i = 0; i < sprites; ++i) {
      GameObject* go = engine->CreateObject("S");
      go->transform()->SetPosition({Random::Range(-8.3f, 8.3f) * spread, Random::Range(-5.0f, 5.0f), 0});
      if (rotated) go->transform()->SetRotation(Random::Range(0.0f, 360.0f));
      auto* sr = go->AddComponent<SpriteRenderer>();
      sr->sprite.name = names[i % 4];
      sr->sortingOrder = i % 3;
    }
  }
};

void BM_Draw1000Sprites(benchmark::State& state) {
  Scene scene(1000, 1, false, static_cast<float>(state.range(0)));
  for (auto _ : state) scene.render->Draw();
  state.counters["drawn"] = scene.render->lastStats().spritesDrawn;
}
BENCHMARK(BM_Draw1000Sprites)->ArgName("pixelsPerUnit")->Arg(32)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_Draw1000SpritesMostlyOffScreen(benchmark::State& state) {
  Scene scene(1000, 10, false);
  for (auto _ : state) scene.render->Draw();
  state.counters["drawn"] = scene.render->lastStats().spritesDrawn;
  state.counters["culled"] = scene.render->lastStats().spritesCulled;
}
BENCHMARK(BM_Draw1000SpritesMostlyOffScreen)->Unit(benchmark::kMillisecond);

void BM_Draw1000RotatedSprites(benchmark::State& state) {
  Scene scene(1000, 1, true);
  for (auto _ : state) scene.render->Draw();
}
BENCHMARK(BM_Draw1000RotatedSprites)->Unit(benchmark::kMillisecond);

// A full-view background repeating a 64 x 64 frame, scrolled a little every frame as the
// parallax background is.
void BM_ScrollingBackground(benchmark::State& state) {
  Scene scene(0, 1, false);
  GameObject* bg = scene.engine->CreateObject("Background");
  auto* sr = bg->AddComponent<SpriteRenderer>();
  sr->sprite.name = "b1";
  sr->drawMode = SpriteDrawMode::Tiled;
  sr->size = {18, 10};
  float offset = 0;
  for (auto _ : state) {
    offset += 0.013f;
    sr->material().SetTextureOffset("_MainTex", {offset, 0});
    scene.render->Draw();
  }
  state.counters["cachedFrames"] = static_cast<double>(scene.render->painter().CachedScaledCount());
}
BENCHMARK(BM_ScrollingBackground)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace td

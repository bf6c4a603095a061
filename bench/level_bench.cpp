// A whole level, frame by frame: Level1 with its map, HUD and controllers, the player running
// right. Without drawing it measures game logic and physics; with drawing, the software
// renderer's full frame (tiles, sprites, HUD text) at 960x540. The same level repeated ten
// times side by side (bench/make_level_x10.py) shows what content off screen costs, and the
// reloads what a death costs.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Register.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Platform.h"
#include "engine/tiled/TiledMap.h"
#include "engine/ui/Presentation.h"
#include "game/Register.h"

namespace {

struct Level {
  std::unique_ptr<td::Engine> engine;
  td::Presentation presentation;
  td::InputSystem* input = nullptr;

  explicit Level(bool drawing, const std::string& assets = THISTLEDOWN_ASSETS_DIR, const std::string& scene = "Level1") {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    td::Log::SetEcho(false);
    const auto data = std::filesystem::temp_directory_path() / "thistledown-bench";
    std::filesystem::create_directories(data);
    std::filesystem::remove(data / "game.dat");
    td::platform::Configure({assets, data.string(), td::platform::DeviceType::Handheld});
    engine = std::make_unique<td::Engine>();
    engine->SetAssetsDir(assets);
    engine->LoadProject();
    td::PhysicsSystem::Install(*engine);
    input = td::InputSystem::Install(*engine, engine->project().input);
    td::register_engine_components();
    td::SceneLoader::SetMapImporter(td::ImportTiledMap);
    td::AudioSystem::Install(*engine, {assets, true});
    td::game::register_all();
    std::optional<td::RenderOptions> draw;
    if (drawing) {
      td::RenderOptions o;
      o.window = false;
      draw = o;
    }
    presentation = td::InstallPresentation(*engine, draw);
    engine->LoadSceneNow("Boot");
    engine->LoadSceneNow(scene);
    input->SetScripted("Horizontal", 1);
  }
};

// The player runs right and falls into the first pit now and then, so some frames reload the
// level: `steadyMs` is the mean of the frames without a load, `loads` how many there were.
// `medianUs` is the typical frame of those: the mean also carries the first frame after each
// load, whose physics step puts the whole new level into the world.
void RunFrames(benchmark::State& state, Level& level) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> steady;
  long long loads = 0;
  for (auto _ : state) {
    const int scene = level.engine->activeScene().id;
    const auto t0 = Clock::now();
    level.engine->Frame(1.0 / 60.0);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (level.engine->activeScene().id != scene)
      ++loads;
    else
      steady.push_back(s);
  }
  double sum = 0;
  for (double s : steady) sum += s;
  state.counters["objects"] = static_cast<double>(level.engine->ObjectCount());
  state.counters["steadyMs"] = steady.empty() ? 0 : sum / static_cast<double>(steady.size()) * 1e3;
  if (!steady.empty()) {
    std::nth_element(steady.begin(), steady.begin() + static_cast<std::ptrdiff_t>(steady.size() / 2), steady.end());
    state.counters["medianUs"] = steady[steady.size() / 2] * 1e6;
  }
  state.counters["loads"] = static_cast<double>(loads);
}

void BM_Level1Frame(benchmark::State& state) {
  Level level(state.range(0) != 0);
  RunFrames(state, level);
}
BENCHMARK(BM_Level1Frame)->ArgName("drawing")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

// Level1 ten times over, the player on the first copy's course: compare with BM_Level1Frame.
void BM_Level1x10Frame(benchmark::State& state) {
  Level level(state.range(0) != 0, THISTLEDOWN_X10_ASSETS_DIR, "Level1x10");
  RunFrames(state, level);
}
BENCHMARK(BM_Level1x10Frame)->ArgName("drawing")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

// A reload after a death: the running level torn down and loaded again (copies: 1 or 10).
void BM_LevelReload(benchmark::State& state) {
  const bool x10 = state.range(0) == 10;
  const std::string scene = x10 ? "Level1x10" : "Level1";
  Level level(false, x10 ? THISTLEDOWN_X10_ASSETS_DIR : THISTLEDOWN_ASSETS_DIR, scene);
  for (int i = 0; i < 30; ++i) level.engine->Frame(1.0 / 60.0);
  for (auto _ : state) level.engine->LoadSceneNow(scene);
  state.counters["objects"] = static_cast<double>(level.engine->ObjectCount());
}
BENCHMARK(BM_LevelReload)->ArgName("copies")->Arg(1)->Arg(10)->Iterations(20)->Unit(benchmark::kMillisecond);

// A level of many coins (bench/make_coin_maps.py: Level1 with COUNT named coins in its sky)
// loaded, stepped once and let go: each part should cost the same per coin at any size.
// `loadMs` is the scene load (map import, objects, starts), `firstFrameMs` the first step that
// puts the coins into the physics world, `unloadMs` the reload into Level1 that tears them down.
void BM_CoinLevelLoad(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string scene = "LevelCoins" + std::to_string(state.range(0));
  Level level(false, THISTLEDOWN_COINS_ASSETS_DIR, "Level1");
  double load = 0, first = 0, unload = 0;
  size_t objects = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    level.engine->LoadSceneNow(scene);
    const auto t1 = Clock::now();
    level.engine->Frame(1.0 / 60.0);
    const auto t2 = Clock::now();
    objects = level.engine->ObjectCount();
    level.engine->LoadSceneNow("Level1");
    const auto t3 = Clock::now();
    load += std::chrono::duration<double, std::milli>(t1 - t0).count();
    first += std::chrono::duration<double, std::milli>(t2 - t1).count();
    unload += std::chrono::duration<double, std::milli>(t3 - t2).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["loadMs"] = load / n;
  state.counters["firstFrameMs"] = first / n;
  state.counters["unloadMs"] = unload / n;
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["usPerCoin"] = (load + first + unload) / n * 1000.0 / static_cast<double>(state.range(0));
}
BENCHMARK(BM_CoinLevelLoad)
    ->ArgName("coins")
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The game's physics world copied body for body and fixture for fixture into a bare Box2D world
// (same gravity; sleeping as the game's, or off), with no listener, no filter and no objects to
// keep in step.
struct BareWorld {
  b2World world;
  BareWorld(const b2World& from, bool sleeping) : world(from.GetGravity()) {
    world.SetAllowSleeping(sleeping && from.GetAllowSleeping());
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
      b2BodyDef d;
      d.type = b->GetType();
      d.position = b->GetPosition();
      d.angle = b->GetAngle();
      d.linearVelocity = b->GetLinearVelocity();
      d.angularVelocity = b->GetAngularVelocity();
      d.linearDamping = b->GetLinearDamping();
      d.angularDamping = b->GetAngularDamping();
      d.allowSleep = sleeping && b->IsSleepingAllowed();
      d.awake = !sleeping || b->IsAwake();
      d.fixedRotation = b->IsFixedRotation();
      d.bullet = b->IsBullet();
      d.enabled = b->IsEnabled();
      d.gravityScale = b->GetGravityScale();
      b2Body* copy = world.CreateBody(&d);
      for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.density = f->GetDensity();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        copy->CreateFixture(&fd);
      }
      if (d.type == b2_dynamicBody) {
        b2MassData mass;
        b->GetMassData(&mass);
        copy->SetMassData(&mass);
      }
    }
  }
};

// The engine's whole headless frame against a bare step of the same world. Time per iteration is
// the game's frame; `frameUs` and `bareUs` are the two means in microseconds, `ratio` their ratio;
// `bareAwakeUs` is the bare world with sleeping off (every body stepped, as the game once did).
void BM_EngineOverhead(benchmark::State& state) {
  const bool x10 = state.range(0) == 10;
  Level level(false, x10 ? THISTLEDOWN_X10_ASSETS_DIR : THISTLEDOWN_ASSETS_DIR, x10 ? "Level1x10" : "Level1");
  level.input->SetScripted("Horizontal", 0);  // standing at the start: no death, no reload
  for (int i = 0; i < 30; ++i) level.engine->Frame(1.0 / 60.0);
  const b2World& game = level.engine->GetSystem<td::PhysicsSystem>()->world();
  BareWorld bare(game, true), awake(game, false);
  using Clock = std::chrono::steady_clock;
  double frameSeconds = 0, bareSeconds = 0, awakeSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    level.engine->Frame(1.0 / 60.0);
    const auto t1 = Clock::now();
    bare.world.Step(td::Engine::kFixedStep, 8, 3);  // the game's iterations
    const auto t2 = Clock::now();
    awake.world.Step(td::Engine::kFixedStep, 8, 3);
    awakeSeconds += std::chrono::duration<double>(Clock::now() - t2).count();
    frameSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frameUs"] = frameSeconds / n * 1e6;
  state.counters["bareUs"] = bareSeconds / n * 1e6;
  state.counters["ratio"] = bareSeconds > 0 ? frameSeconds / bareSeconds : 0;
  state.counters["bareAwakeUs"] = awakeSeconds / n * 1e6;
  state.counters["bodies"] = bare.world.GetBodyCount();
}
// copies:10 is the same for Level1 ten times over: its bare step, against copies:1's frame, is
// what the physics alone of the extra content costs.
BENCHMARK(BM_EngineOverhead)
    ->ArgName("copies")
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

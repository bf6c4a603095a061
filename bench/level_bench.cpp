// A whole level, frame by frame: Level1 with its map, HUD and controllers, the player running
// right. Without drawing it measures game logic and physics; with drawing, the software
// renderer's full frame (tiles, sprites, HUD text) at 960x540.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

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

  explicit Level(bool drawing) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    td::Log::SetEcho(false);
    const auto data = std::filesystem::temp_directory_path() / "thistledown-bench";
    std::filesystem::create_directories(data);
    std::filesystem::remove(data / "game.dat");
    td::platform::Configure({THISTLEDOWN_ASSETS_DIR, data.string(), td::platform::DeviceType::Handheld});
    engine = std::make_unique<td::Engine>();
    engine->SetAssetsDir(THISTLEDOWN_ASSETS_DIR);
    engine->LoadProject();
    td::PhysicsSystem::Install(*engine);
    input = td::InputSystem::Install(*engine, engine->project().input);
    td::register_engine_components();
    td::SceneLoader::SetMapImporter(td::ImportTiledMap);
    td::AudioSystem::Install(*engine, {THISTLEDOWN_ASSETS_DIR, true});
    td::game::register_all();
    std::optional<td::RenderOptions> draw;
    if (drawing) {
      td::RenderOptions o;
      o.window = false;
      draw = o;
    }
    presentation = td::InstallPresentation(*engine, draw);
    engine->LoadSceneNow("Boot");
    engine->LoadSceneNow("Level1");
    input->SetScripted("Horizontal", 1);
  }
};

void BM_Level1Frame(benchmark::State& state) {
  Level level(state.range(0) != 0);
  for (auto _ : state) level.engine->Frame(1.0 / 60.0);
  state.counters["objects"] = static_cast<double>(level.engine->ObjectCount());
}
BENCHMARK(BM_Level1Frame)->ArgName("drawing")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

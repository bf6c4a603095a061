// Tile layers. Loading: a map whose one tile layer is a filled square of `side` x `side` cells,
// written with the game's tileset into a temporary assets folder and loaded as a scene; each
// load runs in a child process so its time and peak RSS are its own. Drawing: Level1 at
// 1920x1080 on the software renderer (the phone-sized picture), the player running right.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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

namespace fs = std::filesystem;

// A copy of what a map scene needs (project, templates, sprites, tileset) plus the big map.
fs::path WriteBigMapAssets(int side) {
  const fs::path dir = fs::temp_directory_path() / ("thistledown-tiles-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path src = THISTLEDOWN_ASSETS_DIR;
  fs::create_directories(dir / "maps");
  fs::create_directories(dir / "scenes");
  {
    // The project with the big map's scene in its list.
    std::ifstream in(src / "project.json");
    nlohmann::json project = nlohmann::json::parse(in);
    project["scenes"].push_back("Big");
    std::ofstream(dir / "project.json") << project.dump();
  }
  fs::copy_file(src / "maps" / "tiles.tsj", dir / "maps" / "tiles.tsj");
  for (const char* sub : {"templates", "sprites", "animations"}) fs::copy(src / sub, dir / sub, fs::copy_options::recursive);
  std::ofstream map(dir / "maps" / "Big.tmj");
  map << "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"infinite\":false,\"width\":" << side << ",\"height\":" << side
      << ",\"tilewidth\":32,\"tileheight\":32,\"tilesets\":[{\"firstgid\":1,\"source\":\"tiles.tsj\"}],\"layers\":["
      << "{\"type\":\"tilelayer\",\"id\":1,\"name\":\"Ground\",\"x\":0,\"y\":0,\"width\":" << side << ",\"height\":" << side
      << ",\"opacity\":1,\"visible\":true,\"data\":[";
  for (long long i = 0; i < static_cast<long long>(side) * side; ++i)
    map << (i ? "," : "") << (i < side ? 2 : 6);  // a top row, then fill
  map << "]}]}";
  std::ofstream(dir / "scenes" / "Big.json") << "{\"map\":\"maps/Big.tmj\",\"objects\":[]}";
  return dir;
}

// In the child: loads the scene and writes the milliseconds it took, or -1 and the fault.
[[noreturn]] void LoadInChild(const fs::path& assets, int out) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  td::Log::SetEcho(false);
  double ms = -1;
  std::string fault;
  try {
    td::platform::Configure({assets.string(), (assets / "data").string(), td::platform::DeviceType::Desktop});
    auto engine = std::make_unique<td::Engine>();
    engine->SetAssetsDir(assets.string());
    engine->LoadProject();
    td::PhysicsSystem::Install(*engine);
    td::register_engine_components();
    td::SceneLoader::SetMapImporter(td::ImportTiledMap);
    td::game::register_all();
    td::InstallPresentation(*engine, std::nullopt);
    const auto t0 = std::chrono::steady_clock::now();
    engine->LoadSceneNow("Big");
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    engine->Frame(1.0 / 60.0);  // the loaded layer works: a frame of physics over it
  } catch (const std::exception& e) {
    fault = e.what();
  }
  const std::string msg = std::to_string(ms) + "\n" + fault.substr(0, 400);
  if (write(out, msg.data(), msg.size()) < 0) _exit(2);
  _exit(0);
}

void BM_LoadFilledTileLayer(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const fs::path assets = WriteBigMapAssets(side);
  double peakMb = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      LoadInChild(assets, fds[1]);
    }
    close(fds[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    const double ms = std::atof(got.c_str());
    if (ms < 0 || got.empty()) {
      state.SkipWithError(("not loaded: " + got.substr(got.find('\n') + 1)).c_str());
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    peakMb = std::max(peakMb, static_cast<double>(use.ru_maxrss) / 1024.0);  // kilobytes on Linux
  }
  state.counters["peakRssMB"] = peakMb;
  state.counters["cells"] = static_cast<double>(side) * side;
  fs::remove_all(assets);
}
BENCHMARK(BM_LoadFilledTileLayer)
    ->ArgName("side")
    ->Arg(256)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Level1 drawn at a phone's full-HD picture, frame by frame as the player runs right.
void BM_Level1Frame1080(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  td::Log::SetEcho(false);
  const auto data = fs::temp_directory_path() / ("thistledown-bench-1080-" + std::to_string(::getpid()));
  fs::create_directories(data);
  td::platform::Configure({THISTLEDOWN_ASSETS_DIR, data.string(), td::platform::DeviceType::Handheld});
  auto engine = std::make_unique<td::Engine>();
  engine->SetAssetsDir(THISTLEDOWN_ASSETS_DIR);
  engine->LoadProject();
  td::PhysicsSystem::Install(*engine);
  td::InputSystem* input = td::InputSystem::Install(*engine, engine->project().input);
  td::register_engine_components();
  td::SceneLoader::SetMapImporter(td::ImportTiledMap);  // alone (a filter) it must still read maps
  td::AudioSystem::Install(*engine, {THISTLEDOWN_ASSETS_DIR, true});
  td::game::register_all();
  td::RenderOptions o;
  o.window = false;
  o.width = 1920;
  o.height = 1080;
  const td::Presentation p = td::InstallPresentation(*engine, o);
  engine->LoadSceneNow("Boot");
  engine->LoadSceneNow("Level1");
  input->SetScripted("Horizontal", 1);
  for (auto _ : state) engine->Frame(1.0 / 60.0);
  if (p.render) {
    state.counters["spritesDrawn"] = p.render->lastStats().spritesDrawn;
    state.counters["objects"] = static_cast<double>(engine->ObjectCount());
  }
  engine.reset();
  fs::remove_all(data);
}
BENCHMARK(BM_Level1Frame1080)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

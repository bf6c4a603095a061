#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/Options.h"
#include "app/Report.h"
#include "engine/Register.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "game/Register.h"

namespace td::app {
namespace {

constexpr long long kDefaultHeadlessFrames = 600;

int Fail(int code, const std::string& message) {
  std::cerr << "thistledown: " << message << "\n";
  return code;
}

// The window until the drawing layer takes it over: a plain sky so a run is visible.
class PlainWindow {
 public:
  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    window_ = SDL_CreateWindow("Thistledown", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error_ = SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    return renderer_ != nullptr;
  }
  // False once the player closes the window.
  bool Pump(Engine& engine) {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) open = false;
      engine.HandleEvent(e);
    }
    return open;
  }
  void Present() {
    SDL_SetRenderDrawColor(renderer_, 142, 196, 222, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }
  ~PlainWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  const std::string& error() const { return error_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string error_;
};

}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseArgs(args);
  if (!parsed.error.empty()) {
    std::cerr << "thistledown: " << parsed.error << "\n\n" << UsageText();
    return 2;
  }
  const Options& opt = parsed.options;
  if (opt.help) {
    std::cout << UsageText();
    return 0;
  }
  if (opt.version) {
    std::cout << "thistledown " << THISTLEDOWN_VERSION << "\n";
    return 0;
  }

  try {
    platform::Configure({opt.assetsDir, opt.dataDir, opt.device});
  } catch (const platform::FileError& e) {
    return Fail(2, e.what());
  }
  platform::OpenLogFile();
  Random::Seed(opt.seed);

  Engine engine;
  engine.SetAssetsDir(platform::AssetsDir());
  engine.SetAssetReader([](const std::string& p) { return platform::ReadTextFile(p); },
                        [](const std::string& p) { return platform::FileExists(p); });
  try {
    engine.LoadProject();
  } catch (const std::exception& e) {
    return Fail(3, e.what());
  }
  PhysicsSystem::Install(engine);
  InputSystem* input = nullptr;
  try {
    input = InputSystem::Install(engine, engine.project().input, platform::DataDir());
  } catch (const std::exception& e) {
    return Fail(3, engine.AssetsDir() + "project.json: " + e.what());
  }
  if (!opt.headless) InputSystem::InitControllers(true);
  register_engine_components();
  AudioSystem::Install(engine, {platform::AssetsDir(), opt.headless});
  game::register_all();
  game::InstallReportSections(engine);

  const ProjectSettings& project = engine.project();
  if (!opt.scene.empty() && project.SceneIndex(opt.scene) < 0) {
    std::string known;
    for (const auto& s : project.scenes) known += (known.empty() ? "" : ", ") + s;
    return Fail(2, "unknown scene '" + opt.scene + "' (scenes: " + known + ")");
  }

  PlainWindow window;
  if (!opt.headless && !window.Open())
    return Fail(1, "cannot open a window (" + window.error() + "); use --headless where there is no display");

  // The boot scene always runs first: it creates the save store the other scenes rely on.
  try {
    engine.LoadSceneNow(project.scenes.front());
    if (!opt.scene.empty() && opt.scene != project.scenes.front()) engine.LoadSceneNow(opt.scene);
  } catch (const std::exception& e) {
    return Fail(3, e.what());
  }

  if (!opt.inputFile.empty()) {
    try {
      input->PlayScript(input->LoadScript(opt.inputFile));
    } catch (const std::exception& e) {
      return Fail(2, e.what());
    }
  }
  if (!opt.recordFile.empty()) input->StartRecording();

  RunStats stats;
  const long long limit = opt.frames >= 0 ? opt.frames : (opt.headless ? kDefaultHeadlessFrames : -1);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (limit < 0 || stats.frames < limit) {
    if (platform::QuitRequested()) break;
    double dt = 1.0 / 60.0;
    if (!opt.headless) {
      if (!window.Pump(engine)) break;
      const auto now = Clock::now();
      dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
      last = now;
    }
    const auto t0 = Clock::now();
    engine.Frame(dt);
    stats.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    ++stats.frames;
    if (!opt.headless) window.Present();
  }

  if (!opt.recordFile.empty()) {
    try {
      platform::WriteTextFileAtomic(opt.recordFile, input->RecordedScript());
    } catch (const std::exception& e) {
      return Fail(1, e.what());
    }
  }
  if (!opt.reportFile.empty()) {
    try {
      platform::WriteTextFileAtomic(opt.reportFile, BuildReport(engine, stats).dump(2) + "\n");
    } catch (const std::exception& e) {
      return Fail(1, e.what());
    }
  }
  return 0;
}

}  // namespace td::app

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
#include "engine/render/Camera.h"
#include "engine/render/Presentation.h"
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

// Pumps the window's events into the engine; false once the player closes the window.
bool PumpEvents(Engine& engine) {
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    engine.HandleEvent(e);
  }
  return open;
}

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
  AudioSystem* audio = AudioSystem::Install(engine, {platform::AssetsDir(), opt.headless});
  game::register_all();
  game::InstallReportSections(engine);

  const ProjectSettings& project = engine.project();
  if (!opt.scene.empty() && project.SceneIndex(opt.scene) < 0) {
    std::string known;
    for (const auto& s : project.scenes) known += (known.empty() ? "" : ", ") + s;
    return Fail(2, "unknown scene '" + opt.scene + "' (scenes: " + known + ")");
  }

  std::optional<RenderOptions> drawing;
  if (!opt.headless) {
    drawing = RenderOptions{};
  } else if (!opt.screenshotFile.empty()) {
    RenderOptions offscreen;
    offscreen.window = false;
    offscreen.drawEachFrame = false;  // only the last frame is wanted
    drawing = offscreen;
  }
  Presentation presentation = InstallPresentation(engine, drawing);
  if (drawing && !presentation.render)
    return Fail(1, "cannot draw (" + RenderSystem::LastError() + ")" +
                       (opt.headless ? "" : "; use --headless where there is no display"));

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
  const bool fixedStep = opt.headless || opt.frames >= 0 || !opt.inputFile.empty();
  const long long limit = opt.frames >= 0 ? opt.frames : (opt.headless ? kDefaultHeadlessFrames : -1);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (limit < 0 || stats.frames < limit) {
    if (platform::QuitRequested()) break;
    double dt = 1.0 / 60.0;
    if (!opt.headless) {
      if (!PumpEvents(engine)) break;
      const auto now = Clock::now();
      // Bounded and scripted runs keep the exact step, so a window gives the headless result.
      if (!fixedStep) dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
      last = now;
    }
    if (Camera* cam = Camera::MainOf(engine)) audio->SetListener(cam->transform()->position());
    const auto t0 = Clock::now();
    engine.Frame(dt);
    stats.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    ++stats.frames;
    stats.objectsMax = std::max<long long>(stats.objectsMax, static_cast<long long>(engine.ObjectCount()));
  }

  if (!opt.screenshotFile.empty() && !presentation.render->SaveScreenshot(opt.screenshotFile))
    return Fail(1, "screenshot not written: " + opt.screenshotFile);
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

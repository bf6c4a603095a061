#include "app/App.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/AppEvents.h"
#include "app/AutoPlay.h"
#include "app/Check.h"
#include "app/Options.h"
#include "app/Report.h"
#include "app/TiledTypes.h"
#include "app/UserSettings.h"
#include "engine/Register.h"
#include "engine/ads/HouseAds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/tiled/TiledMap.h"
#include "engine/ui/Presentation.h"
#include "game/Register.h"
#include "game/state/DataCtrl.h"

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
    if (const auto paused = ApplicationPauseFor(e)) engine.SendApplicationPause(*paused);
  }
  return open;
}

// What the controls screen offers to rebind; actions the project lacks are left out.
std::vector<ControlDef> RebindableControls(const InputActions& actions) {
  const ControlDef all[] = {{"move left", "Horizontal", -1},
                            {"move right", "Horizontal", 1},
                            {"jump", "Jump", 0},
                            {"fire", "Fire1", 0},
                            {"pause", "Pause", 0}};
  std::vector<ControlDef> out;
  for (const ControlDef& c : all)
    if (const InputAction* a = actions.Find(c.action); a && (a->kind == ActionKind::Axis) == (c.side != 0)) out.push_back(c);
  return out;
}

void SaveSettingsOrWarn(const std::string& path, const UserSettings& settings) {
  try {
    SaveSettings(path, settings);
  } catch (const std::exception& e) {
    Log::Warn(std::string("options not kept: ") + e.what());
  }
}

// SIGTERM and SIGINT end the run like closing the window: the frame loop stops at the next
// frame and the scene unloads and saves. A second signal (a quick double Ctrl+C) waits for that
// save; a third ends the process at once, for a run that no longer gets to its end.
std::atomic<int> quitSignals{0};
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need a lock-free counter");

extern "C" void OnQuitSignal(int sig) {
  if (quitSignals.fetch_add(1) >= 2) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  platform::RequestQuit();
}

void InstallQuitSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours, not SDL's, in windowed and headless runs
  std::signal(SIGTERM, OnQuitSignal);
  std::signal(SIGINT, OnQuitSignal);
}

}  // namespace

// Milliseconds since the process started: from the kernel's start time where /proc has it (10 ms
// steps), otherwise since `fallback`.
static double MsSinceProcessStart(std::chrono::steady_clock::time_point fallback) {
#ifdef __linux__
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  timespec now{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    for (int i = 3; i < 22 && fields >> f; ++i) {}
    unsigned long long ticks = 0;
    if (fields >> ticks) {
      const double started = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
      return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started) * 1e3;
    }
  }
#endif
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fallback).count();
}

int Main(int argc, char** argv) {
  const auto mainStarted = std::chrono::steady_clock::now();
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

  // Files the run writes at its end: a folder that is not there fails now, not after the run.
  for (const auto& [flag, file] : {std::pair<const char*, const std::string&>{"--report", opt.reportFile},
                                   {"--record", opt.recordFile},
                                   {"--screenshot", opt.screenshotFile}}) {
    if (file.empty()) continue;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return Fail(2, std::string(flag) + " " + file + ": no folder '" + folder.string() + "' to write it in");
  }
  try {
    platform::Configure({opt.assetsDir, opt.dataDir, opt.device, !opt.check && opt.tiledTypesFile.empty()});
  } catch (const platform::FileError& e) {
    return Fail(2, e.what());
  }
  platform::OpenLogFile();
  // Checking levels and writing project files look at the game and leave the player's files alone.
  const bool play = !opt.check && opt.tiledTypesFile.empty();
  if (!play) DataCtrl::SetSavesOff(opt.check ? "checking levels" : "writing the Tiled project file");
  // One copy of the game saves into a data folder; a second one plays on without saving, so
  // neither writes over what the other won.
  const bool folderOwned = !play || platform::LockDataDir();
  if (!folderOwned) {
    Log::Warn("another copy of the game is using the data folder " + platform::DataDir() + "; this one does not save");
    DataCtrl::SetSavesOff("another copy of the game is using the data folder",
                          "Another copy of the game is running: this one does not save.");
  }
  InstallQuitSignals();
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
  // Controllers are looked for once the first frame is up (SDL's search costs a few ms); those
  // plugged in already then arrive as they would when plugged in.
  const bool controllers = !opt.headless && !opt.check;
  // A controller steers this game only while its window has focus.
  if (controllers) input->IgnoreControllersWithoutFocus(true);

  // The player's options: read always, written only by windowed play (a run's own choices).
  const bool keepSettings = play && folderOwned && !opt.headless;
  const std::string settingsPath = platform::DataPath("settings.json");
  std::vector<std::string> settingsWarnings;
  UserSettings settings = LoadSettings(settingsPath, settingsWarnings);
  const UserSettings loadedSettings = settings;
  input->SetControls(RebindableControls(input->actions()));
  for (const std::string& w : input->bindings().Load(settings.bindings)) settingsWarnings.push_back(settingsPath + ": " + w);
  input->SetBindings(input->bindings().actions());
  for (const std::string& w : settingsWarnings) Log::Warn(w);
  if (keepSettings) {
    input->OnBindingsApplied([&settings, settingsPath](const Bindings& b) {
      settings.bindings = b.ToJson();
      SaveSettingsOrWarn(settingsPath, settings);
    });
  }
  register_engine_components();
  SceneLoader::SetMapImporter(ImportTiledMap);  // scenes name their levels' Tiled maps
  AudioOptions sound;
  sound.assetsDir = platform::AssetsDir();
  sound.silent = opt.headless || opt.check || !opt.tiledTypesFile.empty();
  sound.openInBackground = true;  // the first frame never waits for the device
  AudioSystem* audio = AudioSystem::Install(engine, sound);
  game::register_all();
  game::InstallReportSections(engine);

  const ProjectSettings& project = engine.project();
  if (!opt.scene.empty() && project.SceneIndex(opt.scene) < 0) {
    std::string known;
    for (const auto& s : project.scenes) known += (known.empty() ? "" : ", ") + s;
    return Fail(2, "unknown scene '" + opt.scene + "' (scenes: " + known + ")");
  }

  if (!opt.tiledTypesFile.empty()) {
    try {
      WriteTiledTypes(engine, opt.tiledTypesFile);
    } catch (const std::exception& e) {
      return Fail(3, e.what());
    }
    return 0;
  }
  for (const std::string& s : opt.checkScenes)
    if (project.SceneIndex(s) < 0) return Fail(2, "--check: unknown scene '" + s + "'");

  std::optional<RenderOptions> drawing;
  if (opt.check) {
  } else if (!opt.headless) {
    drawing = RenderOptions{};
    drawing->iconFile = platform::AssetPath("icons/thistledown-64.png");
    drawing->fullscreen = settings.fullscreen;
    // The player's last window size, else one fitted to the display; --window overrides both.
    drawing->fitToDisplay = opt.windowWidth == 0 && settings.windowWidth == 0;
    if (settings.windowWidth > 0) {
      drawing->width = settings.windowWidth;
      drawing->height = settings.windowHeight;
      drawing->withinDisplay = true;  // the display may have changed since
    }
  } else if (!opt.screenshotFile.empty()) {
    RenderOptions offscreen;
    offscreen.window = false;
    offscreen.drawEachFrame = false;  // only the last frame is wanted
    drawing = offscreen;
  }
  if (drawing && opt.windowWidth > 0) {
    drawing->width = opt.windowWidth;
    drawing->height = opt.windowHeight;
    drawing->withinDisplay = false;
  }
  Presentation presentation = InstallPresentation(engine, drawing);
  if (drawing && !presentation.render)
    return Fail(1, "cannot draw (" + RenderSystem::LastError() + ")" +
                       (opt.headless ? "" : "; use --headless where there is no display"));
  ads::HouseAds::Install(engine, presentation.render);  // the stand-in ad network

  if (opt.check) {
    std::string replays = opt.replaysDir;
    // Beside the assets (the source tree's), else below the folder the checker runs in (the
    // build gives the program its own assets copy, so a designer runs it from the source root).
    for (const std::filesystem::path& base :
         {std::filesystem::path(engine.AssetsDir()) / "..", std::filesystem::current_path()}) {
      if (!replays.empty()) break;
      std::error_code ec;
      const auto dir = std::filesystem::weakly_canonical(base / "tests" / "scenes" / "inputs", ec);
      if (!ec && std::filesystem::is_directory(dir)) replays = dir.string();
    }
    try {
      engine.LoadSceneNow(project.scenes.front());  // the save store the levels rely on
    } catch (const std::exception& e) {
      std::cout << e.what() << "\n";
      return 3;
    }
    return CheckScenes(engine, opt.checkScenes, replays, std::cout, std::cerr) == 0 ? 0 : 3;
  }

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
  std::optional<AutoPlayer> autoplayer;
  if (opt.autoplay) {
    autoplayer.emplace(*input);
    engine.AddReportSection("autoplay", [&autoplayer]() -> nlohmann::ordered_json { return autoplayer->Report(); });
  }

  RunStats stats;
  const bool fixedStep = opt.headless || opt.frames >= 0 || !opt.inputFile.empty() || opt.autoplay;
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
    if (autoplayer) {
      if (autoplayer->Done()) break;
      autoplayer->BeforeFrame(engine);
    }
    const auto t0 = Clock::now();
    engine.Frame(dt);
    stats.frameMs.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (stats.frames == 0 && presentation.render && presentation.render->window()) {
      std::ostringstream line;
      line << "first frame presented " << std::fixed << std::setprecision(1) << MsSinceProcessStart(mainStarted)
           << " ms after the process started";
      Log::Write(line.str());
    }
    if (stats.frames == 0 && controllers) InputSystem::InitControllers(true);
    ++stats.frames;
    stats.objectsMax = std::max<long long>(stats.objectsMax, static_cast<long long>(engine.ObjectCount()));
  }

  if (keepSettings && presentation.render && presentation.render->window()) {
    settings.fullscreen = presentation.render->IsFullscreen();
    if (!settings.fullscreen) SDL_GetWindowSize(presentation.render->window(), &settings.windowWidth, &settings.windowHeight);
    if (settings != loadedSettings) SaveSettingsOrWarn(settingsPath, settings);
  }

  // The report shows the scene as it was at the last frame; then the scene unloads as on a
  // scene change, so everything that saves on leaving saves, whatever ended the run.
  const bool screenshotOk = opt.screenshotFile.empty() || presentation.render->SaveScreenshot(opt.screenshotFile);
  std::string report;
  if (!opt.reportFile.empty()) report = BuildReport(engine, stats).dump(2) + "\n";
  engine.UnloadAll();

  if (!screenshotOk) return Fail(1, "screenshot not written: " + opt.screenshotFile);
  if (!opt.recordFile.empty()) {
    try {
      platform::WriteTextFileAtomic(opt.recordFile, input->RecordedScript());
    } catch (const std::exception& e) {
      return Fail(1, e.what());
    }
  }
  if (!opt.reportFile.empty()) {
    try {
      platform::WriteTextFileAtomic(opt.reportFile, report);
    } catch (const std::exception& e) {
      return Fail(1, e.what());
    }
  }
  // The quit save tried once more; a run whose progress is only in memory did not end well.
  if (!DataCtrl::LastSaveFault().empty()) return Fail(1, "the game could not be saved: " + DataCtrl::LastSaveFault());
  return 0;
}

}  // namespace td::app

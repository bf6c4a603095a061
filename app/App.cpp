#include "app/App.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "app/AppEvents.h"
#include "app/AutoPlay.h"
#include "app/Check.h"
#include "app/Language.h"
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
using Clock = std::chrono::steady_clock;

int Fail(int code, const std::string& message) {
  std::cerr << "thistledown: " << message << "\n";
  return code;
}

// Pumps the window's events into the engine, and acts on the keys the game keeps for itself;
// false once the player closes the window.
bool PumpEvents(Engine& engine, RenderSystem* render) {
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    engine.HandleEvent(e);
    if (const auto paused = ApplicationPauseFor(e)) engine.SendApplicationPause(*paused);
    switch (AppKeyFor(e)) {
      case AppKey::ToggleFullscreen:
        if (render) render->ToggleFullscreen();
        break;
      case AppKey::ToggleGuides: engine.drawGizmos = !engine.drawGizmos; break;
      case AppKey::None: break;
    }
  }
  return open;
}

// What the controls screen offers to rebind; actions the project lacks are left out.
std::vector<ControlDef> RebindableControls(const InputActions& actions) {
  // The labels are msgids: the controls screen shows them in the player's language.
  const ControlDef all[] = {{N_("move left"), "Horizontal", -1},
                            {N_("move right"), "Horizontal", 1},
                            {N_("jump"), "Jump", 0},
                            {N_("fire"), "Fire1", 0},
                            {N_("pause"), "Pause", 0}};
  std::vector<ControlDef> out;
  for (const ControlDef& c : all)
    if (const InputAction* a = actions.Find(c.action); a && (a->kind == ActionKind::Axis) == (c.side != 0)) out.push_back(c);
  return out;
}

// Desktops where a program places its own windows. Elsewhere (Wayland, phones, the web) the
// position SDL reports is not where the window is, so none is kept.
bool KeepsWindowPosition() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string_view d(driver);
  return d == "x11" || d == "windows" || d == "cocoa";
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

Run::Run(std::vector<std::string> args) : args_(std::move(args)), mainStarted_(std::chrono::steady_clock::now()) {}
Run::~Run() = default;

// A step of Start that lets the run go on.
constexpr int kGoOn = -1;

int Run::Start() {
  using Step = int (Run::*)();
  for (const Step step : {&Run::ReadCommandLine, &Run::StartPlatform, &Run::InstallEngine, &Run::LoadUserSettings,
                          &Run::InstallGame, &Run::SpeakLanguage, &Run::WriteProjectFiles, &Run::InstallDrawing,
                          &Run::CheckLevels, &Run::LoadFirstScenes, &Run::StartInput})
    if (const int code = (this->*step)(); code != kGoOn) return code;
  StartFrameLoop();
  return kGoOn;
}

// The command line, and the folders of the files the run writes at its end: a folder that is
// not there fails now, not after the run.
int Run::ReadCommandLine() {
  ParseResult parsed = ParseArgs(args_);
  if (!parsed.error.empty()) {
    std::cerr << "thistledown: " << parsed.error << "\n\n" << UsageText();
    return 2;
  }
  opt_ = parsed.options;
  const Options& opt = opt_;
  if (opt.help) {
    std::cout << UsageText();
    return 0;
  }
  if (opt.version) {
    std::cout << "thistledown " << THISTLEDOWN_VERSION << "\n";
    return 0;
  }
  for (const auto& [flag, file] : {std::pair<const char*, const std::string&>{"--report", opt.reportFile},
                                   {"--record", opt.recordFile},
                                   {"--screenshot", opt.screenshotFile}}) {
    if (file.empty()) continue;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return Fail(2, std::string(flag) + " " + file + ": no folder '" + folder.string() + "' to write it in");
  }
  return kGoOn;
}

// The folders, the log, who saves, the quit signals and the random numbers.
int Run::StartPlatform() {
  const Options& opt = opt_;
  try {
    platform::Configure({opt.assetsDir, opt.dataDir, opt.device, !opt.check && opt.tiledTypesFile.empty()});
  } catch (const platform::FileError& e) {
    return Fail(2, e.what());
  }
#ifdef THISTLEDOWN_APP_ID
  // The window's class is the desktop entry's name, so the desktop groups the window under its
  // entry and icon (a class set in the environment stays). SDL reads only the environment for
  // it, so it is set here, before any thread is started.
  ::setenv("SDL_VIDEO_X11_WMCLASS", THISTLEDOWN_APP_ID, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", THISTLEDOWN_APP_ID, 0);
#endif
  // A check's standard output is its findings alone; what the game logs meanwhile goes to the log.
  if (opt.check) Log::SetLineEcho(false);
  platform::OpenLogFile();
  // Checking levels and writing project files look at the game and leave the player's files alone.
  play_ = !opt.check && opt.tiledTypesFile.empty();
  if (!play_) DataCtrl::SetSavesOff(opt.check ? "checking levels" : "writing the Tiled project file");
  // One copy of the game saves into a data folder; a second one plays on without saving, so
  // neither writes over what the other won.
  folderOwned_ = !play_ || platform::LockDataDir();
  if (!folderOwned_) {
    Log::Warn("another copy of the game is using the data folder " + platform::DataDir() + "; this one does not save");
    DataCtrl::SetSavesOff("another copy of the game is using the data folder",
                          N_("Another copy of the game is running: this one does not save."));
  }
  InstallQuitSignals();
  SDL_SetHint(SDL_HINT_APP_NAME, "Thistledown");  // the sound server's name for the game's stream
  Random::Seed(opt.seed);
  return kGoOn;
}

// The engine with its project, physics and input.
int Run::InstallEngine() {
  engine_ = std::make_unique<Engine>();
  Engine& engine = *engine_;
  engine.SetAssetsDir(platform::AssetsDir());
  engine.SetAssetReader([](const std::string& p) { return platform::ReadTextFile(p); },
                        [](const std::string& p) { return platform::FileExists(p); });
  try {
    engine.LoadProject();
  } catch (const std::exception& e) {
    return Fail(3, e.what());
  }
  PhysicsSystem::Install(engine);
  try {
    input_ = InputSystem::Install(engine, engine.project().input, platform::DataDir());
  } catch (const std::exception& e) {
    return Fail(3, engine.AssetsDir() + "project.json: " + e.what());
  }
  // Controllers are looked for once the first frame is up (SDL's search costs a few ms); those
  // plugged in already then arrive as they would when plugged in.
  controllers_ = !opt_.headless && !opt_.check;
  // A controller steers this game only while its window has focus.
  if (controllers_) input_->IgnoreControllersWithoutFocus(true);
  return kGoOn;
}

// The player's options: read always, written only by windowed play (a run's own choices).
int Run::LoadUserSettings() {
  InputSystem* input = input_;
  keepSettings_ = play_ && folderOwned_ && !opt_.headless;
  settingsPath_ = platform::DataPath("settings.json");
  std::vector<std::string> settingsWarnings;
  settings_ = LoadSettings(settingsPath_, settingsWarnings);
  loadedSettings_ = settings_;
  input->SetControls(RebindableControls(input->actions()));
  for (const std::string& w : input->bindings().Load(settings_.bindings)) settingsWarnings.push_back(settingsPath_ + ": " + w);
  input->SetBindings(input->bindings().actions());
  for (const std::string& w : settingsWarnings) Log::Warn(w);
  if (keepSettings_) {
    input->OnBindingsApplied([this](const Bindings& b) {
      settings_.bindings = b.ToJson();
      SaveSettingsOrWarn(settingsPath_, settings_);
    });
  }
  return kGoOn;
}

// The components, the map importer, sound at the player's volumes, the game and its options.
int Run::InstallGame() {
  Engine& engine = *engine_;
  const Options& opt = opt_;
  register_engine_components();
  SceneLoader::SetMapImporter(ImportTiledMap);  // scenes name their levels' Tiled maps
  AudioOptions sound;
  sound.assetsDir = platform::AssetsDir();
  sound.silent = opt.headless || opt.check || !opt.tiledTypesFile.empty();
  sound.openInBackground = true;  // the first frame never waits for the device
  audio_ = AudioSystem::Install(engine, sound);
  audio_->SetMusicVolume(settings_.musicVolume);
  audio_->SetEffectsVolume(settings_.effectsVolume);
  game::register_all();
  game::InstallReportSections(engine);
  for (const std::string& w : engine.options().Load(settings_.options)) Log::Warn(settingsPath_ + ": " + w);
  return kGoOn;
}

// The player's language: this run's, else the Settings choice, else the system's. A headless
// or scripted run leaves the system out, so its reports read the same on every machine.
int Run::SpeakLanguage() {
  Engine& engine = *engine_;
  const Options& opt = opt_;
  const bool scripted = opt.headless || opt.frames >= 0 || !opt.inputFile.empty() || opt.autoplay;
  const auto speak = [&engine, scripted](const std::string& choice) {
    engine.SetLanguage(ChooseLanguage(choice, scripted ? std::vector<std::string>{} : SystemLanguages(), ShippedLanguages()));
  };
  speak(opt.language.empty() ? engine.options().Get("language") : opt.language);
  engine.AddReportSection("language", [&engine]() { return nlohmann::ordered_json(engine.language()); });
  // A language picked in Settings is spoken at once.
  engine.options().OnChange([this, &engine, speak] {
    speak(engine.options().Get("language"));
    if (!keepSettings_) return;
    KeptOptions();
    SaveSettingsOrWarn(settingsPath_, settings_);
  });
  return kGoOn;
}

// The scenes the command line names are the project's; --tiled-types writes its file and stops.
int Run::WriteProjectFiles() {
  Engine& engine = *engine_;
  const Options& opt = opt_;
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
  return kGoOn;
}

// How the run draws: a window, a picture off screen for --screenshot, or nothing.
std::optional<RenderOptions> Run::RenderOptionsOfRun() const {
  const Options& opt = opt_;
  std::optional<RenderOptions> drawing;
  if (opt.check) {
  } else if (!opt.headless) {
    drawing = RenderOptions{};
    drawing->title = std::string("Thistledown ") + THISTLEDOWN_VERSION;
    drawing->iconFile = platform::AssetPath("icons/thistledown-64.png");
    drawing->fullscreen = settings_.fullscreen;
    // The player's last window size and place, else a size fitted to the display, centred;
    // --window overrides the size for this run.
    drawing->fitToDisplay = opt.windowWidth == 0 && settings_.windowWidth == 0;
    if (settings_.windowWidth > 0) {
      drawing->width = settings_.windowWidth;
      drawing->height = settings_.windowHeight;
      drawing->withinDisplay = true;  // the display may have changed since
    }
    drawing->position = settings_.windowPosition;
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
  return drawing;
}

int Run::InstallDrawing() {
  Engine& engine = *engine_;
  const std::optional<RenderOptions> drawing = RenderOptionsOfRun();
  presentation_ = InstallPresentation(engine, drawing);
  if (drawing && !presentation_.render)
    return Fail(1, "cannot draw (" + RenderSystem::LastError() + ")" +
                       (opt_.headless ? "" : "; use --headless where there is no display"));
  ads::HouseAds::Install(engine, presentation_.render);  // the stand-in ad network
  return kGoOn;
}

// --check: the scenes are checked instead of played.
int Run::CheckLevels() {
  if (!opt_.check) return kGoOn;
  Engine& engine = *engine_;
  std::string replays = opt_.replaysDir;
  // Beside the assets (the source tree's), else below the folder the checker runs in (the
  // build gives the program its own assets copy, so a designer runs it from the source root).
  for (const std::filesystem::path& base : {std::filesystem::path(engine.AssetsDir()) / "..", std::filesystem::current_path()}) {
    if (!replays.empty()) break;
    std::error_code ec;
    const auto dir = std::filesystem::weakly_canonical(base / "tests" / "scenes" / "inputs", ec);
    if (!ec && std::filesystem::is_directory(dir)) replays = dir.string();
  }
  try {
    engine.LoadSceneNow(engine.project().scenes.front());  // the save store the levels rely on
  } catch (const std::exception& e) {
    std::cout << e.what() << "\n";
    return 3;
  }
  return CheckScenes(engine, opt_.checkScenes, replays, std::cout, std::cerr) == 0 ? 0 : 3;
}

// The boot scene always runs first: it creates the save store the other scenes rely on.
int Run::LoadFirstScenes() {
  Engine& engine = *engine_;
  const ProjectSettings& project = engine.project();
  try {
    engine.LoadSceneNow(project.scenes.front());
    if (!opt_.scene.empty() && opt_.scene != project.scenes.front()) engine.LoadSceneNow(opt_.scene);
  } catch (const std::exception& e) {
    return Fail(3, e.what());
  }
  return kGoOn;
}

// Scripted input, recording, or the rule-based player.
int Run::StartInput() {
  const Options& opt = opt_;
  if (!opt.inputFile.empty()) {
    try {
      input_->PlayScript(input_->LoadScript(opt.inputFile));
    } catch (const std::exception& e) {
      return Fail(2, e.what());
    }
  }
  if (!opt.recordFile.empty()) input_->StartRecording();
  if (opt.autoplay) {
    autoplayer_.emplace(*input_);
    engine_->AddReportSection("autoplay", [this]() -> nlohmann::ordered_json { return autoplayer_->Report(); });
  }
  return kGoOn;
}

// Bounded and scripted runs step exactly 1/60 s; a headless run without --frames is bounded.
void Run::StartFrameLoop() {
  const Options& opt = opt_;
  fixedStep_ = opt.headless || opt.frames >= 0 || !opt.inputFile.empty() || opt.autoplay;
  limit_ = opt.frames >= 0 ? opt.frames : (opt.headless ? kDefaultHeadlessFrames : -1);
  last_ = Clock::now();
}

bool Run::Frame() {
  Engine& engine = *engine_;
  if (limit_ >= 0 && stats_.frames >= limit_) return false;
  if (platform::QuitRequested()) return false;
  double dt = 1.0 / 60.0;
  if (!opt_.headless) {
    if (!PumpEvents(engine, presentation_.render)) return false;
    const auto now = Clock::now();
    // Bounded and scripted runs keep the exact step, so a window gives the headless result.
    if (!fixedStep_) dt = std::clamp(std::chrono::duration<double>(now - last_).count(), 0.0, 0.1);
    last_ = now;
  }
  if (Camera* cam = Camera::MainOf(engine)) audio_->SetListener(cam->transform()->position());
  if (autoplayer_) {
    if (autoplayer_->Done()) return false;
    autoplayer_->BeforeFrame(engine);
  }
  const auto t0 = Clock::now();
  engine.Frame(dt);
  stats_.frameMs.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  if (stats_.frames == 0 && presentation_.render && presentation_.render->window()) {
    std::ostringstream line;
    line << "first frame presented " << std::fixed << std::setprecision(1) << MsSinceProcessStart(mainStarted_)
         << " ms after the process started";
    Log::Write(line.str());
  }
  if (stats_.frames == 0 && controllers_) InputSystem::InitControllers(true);
  ++stats_.frames;
  stats_.objectsMax = std::max<long long>(stats_.objectsMax, static_cast<long long>(engine.ObjectCount()));
  return true;
}

bool Run::LastFrameDue() const { return limit_ >= 0 && stats_.frames + 1 >= limit_; }

std::string Run::Report() const { return engine_ ? BuildReport(*engine_, stats_).dump() : std::string("{}"); }

// The Options page's values into the settings; names this build does not know stay as they
// were read, so a file shared with another version keeps them.
void Run::KeptOptions() {
  nlohmann::json kept = nlohmann::json::object();
  if (settings_.options.is_object())
    for (const auto& item : settings_.options.items())
      if (!PlayerOptions::Find(item.key())) kept[item.key()] = item.value();
  kept.update(engine_->options().Changed());
  settings_.options = kept;
}

// The window's state and the player's volumes into settings.json, when they changed.
void Run::KeepSettings() {
  const Options& opt = opt_;
  if (keepSettings_ && presentation_.render && presentation_.render->window()) {
    SDL_Window* window = presentation_.render->window();
    settings_.fullscreen = presentation_.render->IsFullscreen();
    settings_.musicVolume = audio_->musicVolume();
    settings_.effectsVolume = audio_->effectsVolume();
    KeptOptions();
    // A size given with --window is for this run only: the player's own size stays kept,
    // unless they chose one from the Settings list since. Quitting in full screen keeps the
    // size the window had before it.
    if (opt.windowWidth == 0 || presentation_.render->sizeChosen())
      std::tie(settings_.windowWidth, settings_.windowHeight) = presentation_.render->windowedSize();
    if (!settings_.fullscreen) {
      if (KeepsWindowPosition()) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        settings_.windowPosition = std::make_pair(x, y);
      }
    }
    if (settings_ != loadedSettings_) {
      SaveSettingsOrWarn(settingsPath_, settings_);
      loadedSettings_ = settings_;
    }
  }
}

int Run::Finish() {
  Engine& engine = *engine_;
  const Options& opt = opt_;
  KeepSettings();

  // The report shows the scene as it was at the last frame; then the scene unloads as on a
  // scene change, so everything that saves on leaving saves, whatever ended the run.
  const bool screenshotOk = opt.screenshotFile.empty() || presentation_.render->SaveScreenshot(opt.screenshotFile);
  finalReport_ = BuildReport(engine, stats_);
  engine.UnloadAll();

  if (!screenshotOk) return Fail(1, "screenshot not written: " + opt.screenshotFile);
  if (!opt.recordFile.empty()) {
    try {
      platform::WriteTextFileAtomic(opt.recordFile, input_->RecordedScript());
    } catch (const std::exception& e) {
      return Fail(1, e.what());
    }
  }
  if (!opt.reportFile.empty()) {
    try {
      platform::WriteTextFileAtomic(opt.reportFile, finalReport_.dump(2) + "\n");
    } catch (const std::exception& e) {
      return Fail(1, e.what());
    }
  }
  // The quit save tried once more; a run whose progress is only in memory did not end well.
  if (!DataCtrl::LastSaveFault().empty()) return Fail(1, "the game could not be saved: " + DataCtrl::LastSaveFault());
  return 0;
}

#if !defined(__EMSCRIPTEN__)  // the web build's driver is in WebMain.cpp: the browser calls each frame
int Main(int argc, char** argv) {
  Run run(std::vector<std::string>(argv + 1, argv + argc));
  if (const int code = run.Start(); code >= 0) return code;
  while (run.Frame()) {}
  return run.Finish();
}
#endif

}  // namespace td::app

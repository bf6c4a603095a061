#pragma once
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "app/Options.h"
#include "app/Report.h"
#include "app/UserSettings.h"
#include "engine/ui/Presentation.h"

namespace td {
class Engine;
class InputSystem;
class AudioSystem;
}  // namespace td

namespace td::app {

// Runs the game with the command line; returns the process exit code.
int Main(int argc, char** argv);

// One run of the game: Start sets it up, then one Frame at a time (the desktop's loop, or the
// browser's animation frames), then Finish saves and writes what the run was asked to keep.
class Run {
 public:
  explicit Run(std::vector<std::string> args);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  int Start();   // -1: go on to the frames; otherwise the process's exit code
  bool Frame();  // one frame; false once the run is over (nothing done then)
  int Finish();  // the exit code
  // Writes the player's options as Finish does (a page being left may never get to Finish).
  void KeepSettings();

 private:
  // Start's steps, in order; each returns the process's exit code, or -1 to go on.
  int ReadCommandLine();
  int StartPlatform();
  int InstallEngine();
  int LoadUserSettings();
  int InstallGame();
  int SpeakLanguage();
  int WriteProjectFiles();
  int InstallDrawing();
  int CheckLevels();
  int LoadFirstScenes();
  int StartInput();
  void StartFrameLoop();
  std::optional<RenderOptions> RenderOptionsOfRun() const;
  void KeptOptions();

 public:
  const Options& options() const { return opt_; }
  Engine* engine() { return engine_.get(); }
  const Presentation& presentation() const { return presentation_; }
  bool fixedStep() const { return fixedStep_; }
  bool LastFrameDue() const;   // the next frame is the last of a bounded run
  std::string Report() const;  // the --report JSON of the run so far, on one line
  const nlohmann::ordered_json& finalReport() const { return finalReport_; }

 private:
  std::vector<std::string> args_;
  Options opt_;
  std::chrono::steady_clock::time_point mainStarted_, last_;
  std::unique_ptr<Engine> engine_;  // first in, last out: everything below points into it
  InputSystem* input_ = nullptr;
  AudioSystem* audio_ = nullptr;
  bool controllers_ = false;
  bool play_ = false;          // a game is played (not --check or --tiled-types)
  bool folderOwned_ = false;   // this copy saves into the data folder
  bool keepSettings_ = false;  // windowed play that owns its data folder writes settings.json
  std::string settingsPath_;
  UserSettings settings_, loadedSettings_;
  Presentation presentation_;
  std::optional<AutoPlayer> autoplayer_;
  RunStats stats_;
  bool fixedStep_ = false;
  long long limit_ = -1;
  nlohmann::ordered_json finalReport_;
};

}  // namespace td::app

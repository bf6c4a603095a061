/*
 * Checks the game program mostly from outside: a test fills a temporary folder with settings,
 * saves, scripts or altered assets, runs the built binary on it, then judges the exit code, the
 * printed text, the JSON report, the log and the files left behind. A few tests call the option
 * parser, the language choice and the event mapping directly, with tables of cases. RunGame covers
 * the runs that can go through a shell with dummy drivers; tests that need signals, other drivers
 * or a file size limit build their own command or fork. The expected exit codes are 0 for success,
 * 1 for a failed save, 2 for a bad command line and 3 for broken game files. Game time advances 60
 * frames to the second, which is how frame counts turn into the expected times.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppEvents.h"
#include "app/Language.h"
#include "app/Options.h"
#include "game/state/BinaryFormatter.h"

namespace td::app {
namespace {

namespace fs = std::filesystem;

// Result of one finished run, filled by RunGame and by the disk test's own runner.
struct RunResult {
  // Stays -1 when the command could not be started or did not exit normally, so it cannot be
  // mistaken for an exit code, which lies between 0 and 255.
  int code = -1;
  std::string out;  // stdout and stderr together
};

// Runs the game through the shell and waits for its end. The two variables in front give SDL
// drivers that need no screen or sound card, and 2>&1 joins the error stream to the output. The
// arguments are pasted in unquoted, so the shell splits them at spaces and a path given here must
// hold none.
RunResult RunGame(const std::string& args) {
  const std::string cmd =
      std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + THISTLEDOWN_BINARY_DIR + "/thistledown " + args + " 2>&1";
  RunResult r;
  // popen gives one readable pipe, which is why both streams are joined in the command itself.
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  // The output is read to its end before pclose: a child that fills the pipe would block while
  // nobody reads, and pclose would then wait for it forever. fread returns 0 at the end of the
  // output, which ends the loop.
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  // pclose gives a wait status, not an exit code. An exit with 3 has to be unpacked by WEXITSTATUS
  // to read as 3.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A folder of its own for one test, removed with all its contents when the object goes out of
// scope. Paths taken from it are good only while the object lives, so reports have to be read
// before that.
class TempDir {
 public:
  TempDir() {
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one process apart: process 4711 gets thistledown-app-4711-1, then
    // thistledown-app-4711-2.
    path_ = fs::temp_directory_path() / ("thistledown-app-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    // Process ids come round again, so a folder left by an earlier process may have this name. It
    // is cleared first, so that the test starts on an empty one.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string str() const { return path_.string(); }
  // Writes a file at a path relative to the folder, making the folders in between, and replaces
  // one that is there. The stream is a temporary that closes at the end of its statement, so the
  // text is on file before the next run starts.
  void Write(const std::string& rel, const std::string& text) const {
    fs::create_directories((path_ / rel).parent_path());
    std::ofstream(path_ / rel) << text;
  }

 private:
  fs::path path_;
  // Counted up before use, so the first folder of a process gets number 1.
  static inline int count_ = 0;
};

// Parses a whole file. A missing or malformed one makes parse throw, which gtest reports as a
// failure of the running test.
nlohmann::json ReadJsonFile(const fs::path& p) {
  std::ifstream f(p);
  return nlohmann::json::parse(f);
}

// Fills `assets` with a copy of the shipped assets whose project also lists `scene`, for runs on
// altered files.
void CopyAssetsListing(const TempDir& assets, const std::string& scene) {
  // TempDir has made the target folder already, so the recursive copy puts the contents straight
  // into it, and project.json ends up at its top.
  fs::copy(THISTLEDOWN_ASSETS_DIR, assets.str(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  nlohmann::json project = ReadJsonFile(fs::path(assets.str()) / "project.json");
  // Added at the end, so the scenes listed before keep their positions.
  project["scenes"].push_back(scene);
  // Only the list changes here. The caller still has to write the scene's own file before a run
  // can load it.
  assets.Write("project.json", project.dump());
}


// The Settings choice wins; "auto" takes the first of the system's languages that ships, by
// its language part, else English.
TEST(Language, ChosenFromTheSettingElseTheSystem) {
  // English stands first here, but the cases that fall back to it do so because nothing else
  // matched: with {"pt", "ja"} neither language ships.
  const std::vector<std::string> shipped{"en", "de", "fr"};
  // The table covers the ways a system writes a language: de_AT, DE-ch and de_DE.UTF-8 all come
  // down to "de", whatever the case, separator or encoding. {"pt_BR", "fr"} shows that the search
  // goes on past a language that does not ship, and "xx" shows that a setting that does not ship
  // is treated like "auto".
  struct Case {
    const char* setting;
    std::vector<std::string> preferred;
    const char* want;
  } cases[] = {{"auto", {"de_AT", "en_US"}, "de"},  {"auto", {"pt_BR", "fr"}, "fr"},   {"auto", {"DE-ch"}, "de"},
               {"auto", {"de_DE.UTF-8"}, "de"},     {"auto", {"C"}, "en"},           {"auto", {}, "en"},
               {"fr", {"de"}, "fr"},                {"xx", {"de"}, "de"},            {"auto", {"pt", "ja"}, "en"}};
  for (const Case& c : cases) {
    // front() on an empty list is undefined, and one case has no preferred languages, so the list
    // is tested first.
    SCOPED_TRACE(std::string(c.setting) + " " + (c.preferred.empty() ? "" : c.preferred.front()));
    EXPECT_EQ(ChooseLanguage(c.setting, c.preferred, shipped), c.want);
  }
}

// Bad command lines must come back as an error text, and good ones as filled options with an empty
// error. ParseArgs is called directly, so no game is started.
TEST(AppOptions, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    // A part the error must contain, usually the offending word itself, so the rest of the wording
    // may change without breaking the test.
    const char* mentions;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "ten"},
      {{"--frames", "-3"}, "-3"},
      {{"--device", "tablet"}, "tablet"},
      {{"--seed", "x1"}, "x1"},
      {{"--screenshot", "a.png"}, "--frames"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--frames="}, "--frames needs a value"},
      {{"--frames=ten"}, "ten"},
      {{"--window", "1280"}, "1280"},
      {{"--window", "100x100"}, "100x100"},
      {{"--window", "1280x-720"}, "1280x-720"},
      {{"--autoplay", "--input", "in.txt"}, "--autoplay and --input"},
      {{"--language", "xx"}, "en, de, fr, not 'xx'"},
      {{"--language", "../de"}, "'../de'"},
  };
  // Only the error is looked at; what the options hold after a refused line is left open.
  for (const auto& c : cases) {
    ParseResult r = ParseArgs(c.args);
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
  // One long command line sets many options together, so a value taken by the wrong option would
  // show up in the checks below.
  ParseResult ok = ParseArgs({"--headless", "--frames", "5", "--scene", "Level1", "--device", "handheld", "--seed", "42",
                              "--report", "r.json", "--data-dir", "d", "--assets", "a", "--window", "1024x768"});
  ASSERT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_TRUE(ok.options.headless);
  EXPECT_EQ(ok.options.frames, 5);
  EXPECT_EQ(ok.options.scene, "Level1");
  EXPECT_EQ(ok.options.device, platform::DeviceType::Handheld);
  EXPECT_EQ(ok.options.seed, 42u);
  // 1024x768 is split at the x into width and height.
  EXPECT_EQ(ok.options.windowWidth, 1024);
  EXPECT_EQ(ok.options.windowHeight, 768);

  // --name=value reads as --name value; a value may itself hold '='.
  ParseResult attached = ParseArgs({"--frames=7", "--scene=Level1", "--report=a=b.json", "-v"});
  ASSERT_TRUE(attached.error.empty()) << attached.error;
  EXPECT_EQ(attached.options.frames, 7);
  EXPECT_EQ(attached.options.scene, "Level1");
  // The split is at the first '=' only: --report=a=b.json gives the name --report and the value
  // a=b.json.
  EXPECT_EQ(attached.options.reportFile, "a=b.json");
  // The short form -v takes no value and sets the same flag that asks for the version.
  EXPECT_TRUE(attached.options.version);
}

// Starts at the boot scene and follows one whole headless run through its report. The report is
// read while the TempDir that holds it still exists.
TEST(AppRun, HeadlessBootRunReportsFramesAndGameTime) {
  TempDir data;
  const std::string report = data.str() + "/r.json";
  RunResult r = RunGame("--headless --scene Boot --frames 120 --data-dir " + data.str() + " --report " + report);
  // The run's output is attached to the failure, and the test stops here, since without a good run
  // there is no report to read.
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream in(report);
  ASSERT_TRUE(in) << "no report";
  nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j["frames"], 120);
  // 120 frames at 60 a second are exactly 2.0 s of game time, however long the run really took.
  EXPECT_DOUBLE_EQ(j["gameTime"].get<double>(), 2.0);
  // The boot scene goes on to the main menu by itself.
  EXPECT_EQ(j["scene"], "MainMenu");
  EXPECT_EQ(j["buildIndex"], 1);
  EXPECT_GE(j["objects"].get<int>(), 1);
  EXPECT_TRUE(j["log"].is_array());
  for (const char* k : {"mean", "p99", "max"}) EXPECT_TRUE(j["frameMs"][k].is_number()) << k;
  // Real times differ from machine to machine, so only relations that must hold are checked: a
  // mean cannot exceed its maximum.
  EXPECT_LE(j["frameMs"]["mean"].get<double>(), j["frameMs"]["max"].get<double>());
  // Two loads (the boot scene, then the menu): the last and the longest of them.
  EXPECT_GT(j["sceneLoadMs"]["last"].get<double>(), 0);
  // The last load is one of those the maximum is taken over, so it can equal it but not exceed it.
  EXPECT_LE(j["sceneLoadMs"]["last"].get<double>(), j["sceneLoadMs"]["max"].get<double>());
  EXPECT_TRUE(fs::exists(data.str() + "/thistledown.log"));
}

// Maps SDL events to pausing. The expected value has three states: true to pause, false to go on,
// and nullopt for an event that says nothing about it, such as a moved window or a key press.
TEST(AppEvents, LeavingAndComingBackAreTold) {
  const struct {
    Uint32 type;
    Uint8 window;
    std::optional<bool> paused;
  } cases[] = {
      {SDL_APP_WILLENTERBACKGROUND, 0, true},
      {SDL_APP_TERMINATING, 0, true},
      {SDL_APP_DIDENTERFOREGROUND, 0, false},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED, std::nullopt},
      {SDL_KEYDOWN, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SDL_Event e;
    // SDL_Event is a union with no initial value, so it is zeroed first; otherwise fields the case
    // does not set would hold leftovers.
    SDL_zero(e);
    e.type = c.type;
    // Events that are not window events carry 0 here, so writing through the window member changes
    // nothing in their zeroed union.
    e.window.event = c.window;
    EXPECT_EQ(ApplicationPauseFor(e), c.paused) << "event " << c.type << "/" << int(c.window);
  }
}

// Pins down which key presses the program takes for itself. Enter counts only together with Alt,
// with either Alt key and with the keypad's Enter too.
TEST(AppEvents, TheGamesOwnKeysSwitchFullScreenAndTheGuides) {
  const struct {
    SDL_Keycode key;
    Uint16 mod;
    Uint8 repeat;
    AppKey does;
  } cases[] = {
      {SDLK_F11, KMOD_NONE, 0, AppKey::ToggleFullscreen},
      {SDLK_RETURN, KMOD_LALT, 0, AppKey::ToggleFullscreen},
      {SDLK_KP_ENTER, KMOD_RALT, 0, AppKey::ToggleFullscreen},
      {SDLK_F3, KMOD_NONE, 0, AppKey::ToggleGuides},
      {SDLK_F11, KMOD_NONE, 1, AppKey::None},  // a held key repeats: no second toggle
      {SDLK_F3, KMOD_NONE, 1, AppKey::None},
      {SDLK_RETURN, KMOD_NONE, 0, AppKey::None},  // Enter alone presses the focused button
      {SDLK_F2, KMOD_NONE, 0, AppKey::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " mod " + std::to_string(c.mod) + " repeat " + std::to_string(c.repeat));
    SDL_Event e;
    SDL_zero(e);
    // The type is set before the key fields, and those belong to the union member that goes with
    // SDL_KEYDOWN and SDL_KEYUP.
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.key;
    e.key.keysym.mod = c.mod;
    e.key.repeat = c.repeat;
    EXPECT_EQ(AppKeyFor(e), c.does);
    // The same event is reused with only its type changed, so key and modifier stay as they were
    // and even F11 must give None on release.
    e.type = SDL_KEYUP;
    EXPECT_EQ(AppKeyFor(e), AppKey::None) << "only a key going down";
  }
}

// Options never stop the game: damaged ones give a warning in the log, and a headless run
// never writes the settings file.
TEST(AppRun, DamagedSettingsFileWarnsAndPlayGoesOn) {
  TempDir dir;
  // The text is valid JSON with two faults of different kinds: a key name that does not exist
  // inside the bindings, and an unknown name at the top level. Both must be reported, so reading
  // cannot stop at the first.
  const std::string before = R"({"bindings": {"buttons": {"Jump": {"keys": ["Nope"]}}}, "zoom": 2})";
  dir.Write("data/settings.json", before);
  RunResult r = RunGame("--headless --frames 5 --data-dir " + dir.str() + "/data --report " + dir.str() + "/r.json");
  ASSERT_EQ(r.code, 0) << r.out;
  const auto report = nlohmann::json::parse(std::ifstream(dir.str() + "/r.json"));
  // Only log lines that mention settings.json are gathered, so the checks below also prove that
  // both warnings name the file.
  std::string warnings;
  for (const auto& line : report["log"])
    if (line.get<std::string>().find("settings.json") != std::string::npos) warnings += line.get<std::string>() + "\n";
  EXPECT_NE(warnings.find("unknown option \"zoom\""), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("Nope"), std::string::npos) << warnings;
  std::ifstream kept(dir.str() + "/data/settings.json");
  // Compared byte for byte as text, so even the same settings written out again in another layout
  // would fail.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), before);
}

// A switch pressed on the Options page is kept in settings.json, a bad value read back is named
// and replaced by the default, and a name this build does not know stays in the file for the
// version that does.
TEST(AppRun, OptionsPagePicksAreKeptInTheSettingsFile) {
  TempDir dir;
  // Starts with one known option that has a bad value and one name the game does not know; the two
  // must fare differently in the file written at the end.
  dir.Write("data/settings.json", R"({"options": {"infiniteLives": "sometimes", "fromANewerVersion": "x"}})");
  // Lines read as frame, input name, value. A press goes back to 0 one frame later, so that the
  // next press of the same input is a new change. The script's last entry is at frame 61, which
  // leaves the 80-frame run time to act on it.
  dir.Write("press.input", "5 Vertical -1\n6 Vertical 0\n10 Submit 1\n11 Submit 0\n20 Vertical -1\n21 Vertical 0\n"
                           "25 Vertical -1\n26 Vertical 0\n30 Vertical -1\n31 Vertical 0\n35 Horizontal 1\n"
                           "36 Horizontal 0\n40 Submit 1\n41 Submit 0\n60 Submit 1\n61 Submit 0\n");
  // No --headless here, because a headless run does not write the settings file. The dummy video
  // driver set by RunGame still keeps a real window away.
  RunResult r = RunGame("--scene MainMenu --frames 80 --input " + dir.str() + "/press.input --data-dir " + dir.str() +
                        "/data --report " + dir.str() + "/r.json");
  ASSERT_EQ(r.code, 0) << r.out;
  std::string warnings;
  const nlohmann::json report = nlohmann::json::parse(std::ifstream(dir.str() + "/r.json"));
  for (const auto& line : report["log"])
    if (line.get<std::string>().find("settings.json") != std::string::npos) warnings += line.get<std::string>() + "\n";
  EXPECT_NE(warnings.find("option \"infiniteLives\" must be one of off, on; \"off\" is used"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("unknown option \"fromANewerVersion\" ignored"), std::string::npos) << warnings;
  const nlohmann::json kept = ReadJsonFile(fs::path(dir.str()) / "data" / "settings.json");
  // The options are compared as a whole: the changed gameSpeed is written, the unknown name is
  // kept, and the bad infiniteLives is gone because the default took its place. One more key would
  // fail the test.
  EXPECT_EQ(kept["options"], nlohmann::json({{"gameSpeed", "90"}, {"fromANewerVersion", "x"}})) << kept.dump();
}

// SIGTERM or SIGINT mid-level ends the run as closing the window does: the level unloads and
// saves. A second signal close behind the first (a quick double Ctrl+C) waits for that save.
TEST(AppRun, QuitSignalsMidLevelSaveTheLevelsRecord) {
  TempDir dir;
  // The copy is needed because the level is changed below, and the shipped assets must stay as
  // they are for the other tests.
  const std::string assets = dir.str() + "/assets";
  fs::copy(THISTLEDOWN_ASSETS_DIR, assets, fs::copy_options::recursive);
  {  // a countdown long enough that no death saves before the signal
    std::ifstream in(assets + "/scenes/Level1.json");
    std::string scene((std::istreambuf_iterator<char>(in)), {});
    const std::string from = "\"maxTime\": 150";
    const size_t at = scene.find(from);
    // If the level no longer holds this exact text the test stops here; replace would throw on a
    // position of npos.
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, from.size(), "\"maxTime\": 90000");
    std::ofstream(assets + "/scenes/Level1.json") << scene;
  }
  // The script holds the run for 170 frames, a little under 3 s of game time, and nothing moves
  // the player after that.
  dir.Write("run.input", "0 Horizontal 1\n170 Horizontal 0\n");  // runs over the first coins, then stands
  struct Case {
    const char* name;
    std::vector<int> signals;
    useconds_t gap;  // between the signals
  } cases[] = {
      {"SIGTERM", {SIGTERM}, 0},
      {"two SIGINT 5 ms apart", {SIGINT, SIGINT}, 5000},
      {"two SIGTERM at once", {SIGTERM, SIGTERM}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is built from the number of signals and the gap, giving data-1-0, data-2-5000 and
    // data-2-0. The cases therefore share no save, lock or log, and a log text found below comes
    // from the case's own run.
    const std::string data = dir.str() + "/data-" + std::to_string(c.signals.size()) + "-" + std::to_string(c.gap);
    const std::string report = data + "-r.json";
    // Forked and replaced by the game directly rather than started through a shell, so that pid is
    // the game's own and the signals reach it and nothing in between.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      const std::string game = std::string(THISTLEDOWN_BINARY_DIR) + "/thistledown";
      // Only standard output is dropped. Errors still show up among the test's own output.
      std::freopen("/dev/null", "w", stdout);
      // The frame count is set so high that the signal, not the count, is what ends the run. The
      // list of arguments has to end with a null pointer of type char*, since execl reads its
      // arguments until it meets one.
      execl(game.c_str(), game.c_str(), "--headless", "--scene", "Level1", "--frames", "100000000", "--assets", assets.c_str(),
            "--data-dir", data.c_str(), "--input", (dir.str() + "/run.input").c_str(), "--report", report.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves at once, without running the exit handlers or
      // flushing the buffers copied from the test process, and the parent then sees 127 instead of
      // 0.
      _exit(127);
    }
    // Level1 has started once its controller logs; then give it well over 170 frames.
    int status = 0;
    // waitpid with WNOHANG gives 0 while the child runs and its pid once it has ended. The loop
    // stops on either that or the log text, and after 600 tries of 50 ms, about 30 s, it gives up.
    pid_t ended = 0;
    for (int i = 0; i < 600 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) {
      // Opened anew on each try, as the file may not exist yet and grows while the game runs.
      std::ifstream log(data + "/thistledown.log");
      std::string text((std::istreambuf_iterator<char>(log)), {});
      if (text.find("Data Loaded") != std::string::npos) break;
      usleep(50 * 1000);
    }
    // If the child has already ended, the loop has collected its status and its pid may belong to
    // another process by now, so no signal is sent.
    if (ended == 0) {
      // The coins have to be collected before the signal comes, or there would be nothing new to
      // save.
      usleep(1500 * 1000);
      for (size_t i = 0; i < c.signals.size(); ++i) {
        // The gap is in microseconds and lies only between signals, so 5000 means 5 ms and 0 sends
        // the second right behind the first.
        if (i > 0 && c.gap > 0) usleep(c.gap);
        // The child has not been waited for yet, so its pid stays reserved even if the first
        // signal has already ended it, and the second cannot hit a stranger.
        kill(pid, c.signals[i]);
      }
      waitpid(pid, &status, 0);
    }
    // A signal the game does not handle would end it without an exit code, so this tells a handled
    // quit from a killed process.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(report);
    ASSERT_TRUE(in) << "no report";
    const nlohmann::json j = nlohmann::json::parse(in);
    // Must come before the comparison with the save: with no coins collected, two records of zeros
    // would match and prove nothing.
    ASSERT_GT(j["record"]["coinCount"].get<int>(), 0);
    EXPECT_EQ(j["scene"], "Level1");
    // The save is read back by the separate save tool, which prints it as JSON, so the check
    // covers what is really in the file.
    const std::string show = std::string(THISTLEDOWN_BINARY_DIR) + "/tools/save/thistledown-save show " + data + "/game.dat";
    FILE* p = popen(show.c_str(), "r");
    ASSERT_TRUE(p);
    std::string saved;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) saved.append(buf, n);
    // A damaged save would make the tool fail, so its exit status is checked before its output is
    // parsed.
    ASSERT_EQ(pclose(p), 0) << saved;
    const nlohmann::json onDisk = nlohmann::json::parse(saved);
    EXPECT_EQ(onDisk["coinCount"], j["record"]["coinCount"]);
    EXPECT_EQ(onDisk["score"], j["record"]["score"]);
  }
}

// A windowed start opens the sound device on a thread of its own; a run that ends after its
// first frame quits while the device may still be opening (ALSA on a machine without a sound
// card takes about 100 ms to give up), and must neither hang nor lose the device's outcome.
TEST(AppRun, WindowedStartQuitsCleanlyWhileTheSoundDeviceOpens) {
  for (const char* driver : {"alsa", "dummy"}) {
    SCOPED_TRACE(driver);
    TempDir data;
    // The command is written out because RunGame fixes the sound driver to dummy, while this test
    // has to vary it. The software renderer stands in for a graphics card.
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=") + driver + " " +
                            THISTLEDOWN_BINARY_DIR + "/thistledown --frames 1 --data-dir " + data.str() + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // The test has no time limit of its own: if the game hung on quitting, system would not
    // return.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream log(data.str() + "/thistledown.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("first frame presented"), std::string::npos) << text;
    const bool opened = text.find("audio: sound device open") != std::string::npos;
    const bool silent = text.find("running silent") != std::string::npos;
    // For two bools, not equal means exactly one is true. A log with neither line, where the
    // outcome was lost, fails just as one with both does.
    EXPECT_NE(opened, silent) << "the device's outcome, once:\n" << text;
  }
}

// A size given with --window is for that run only: the size the player left stays in
// settings.json, and none is written when there was none.
TEST(AppRun, WindowSizeFromTheCommandLineIsForThatRunOnly) {
  const struct {
    const char* name;
    const char* saved;  // settings.json before the run; "": none
  } cases[] = {{"a size kept before", R"({"window": {"width": 1000, "height": 600}})"}, {"nothing kept before", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    // Only the case with a size kept before gets a file; the other starts in an empty folder.
    if (*c.saved) data.Write("settings.json", c.saved);
    // A windowed run under the dummy driver, because the question is what gets written to
    // settings.json and a headless run writes none.
    RunResult r = RunGame("--frames 3 --window 800x450 --data-dir " + data.str());
    ASSERT_EQ(r.code, 0) << r.out;
    const fs::path file = fs::path(data.str()) / "settings.json";
    if (*c.saved) {
      // Compared as parsed JSON, so layout and key order do not matter. The file must still say
      // 1000 by 600 after a run at 800 by 450.
      EXPECT_EQ(ReadJsonFile(file), nlohmann::json::parse(c.saved));
    } else if (fs::exists(file)) {
      // The run may write the file for other reasons, so only the width must be absent. If there
      // is no window entry at all, [] gives null and contains answers false, which passes too.
      EXPECT_FALSE(ReadJsonFile(file)["window"].contains("width")) << ReadJsonFile(file).dump();
    }
  }
}

// On a desktop where the program places its window (X11 here, through xvfb-run), the window
// opens where the player left it and that place is kept; a place on no display any more gives
// a centred window instead.
TEST(AppRun, TheWindowOpensWhereItWasLeftWhileThatIsOnADisplay) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // The virtual screen is 1280 by 720. A window at x 5000 lies beyond it, so it must come out
  // centred: (1280 - 640) / 2 = 320 and (720 - 360) / 2 = 180. At 50, 60 it lies on the screen and
  // stays.
  const struct {
    const char* name;
    int x, y, keptX, keptY;
  } cases[] = {{"on the screen", 50, 60, 50, 60}, {"off every display", 5000, 60, (1280 - 640) / 2, (720 - 360) / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    data.Write("settings.json", nlohmann::json({{"window", {{"width", 640}, {"height", 360}, {"x", c.x}, {"y", c.y}}}}).dump());
    // The driver variables are removed from the environment so that SDL opens a real X11 window on
    // the virtual screen. The -a option picks a free display number, and detect_leaks=0 keeps a
    // leak report from an AddressSanitizer build from changing the exit status tested below.
    const std::string cmd =
        std::string("env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") +
        "xvfb-run -a -s '-screen 0 1280x720x24' " + THISTLEDOWN_BINARY_DIR + "/thistledown --frames 10 --data-dir " + data.str() +
        " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file is read after the run, so these are the values the game wrote on its way out, not
    // the ones the test put in.
    const nlohmann::json kept = ReadJsonFile(fs::path(data.str()) / "settings.json")["window"];
    EXPECT_EQ(kept["x"], c.keptX) << kept.dump();
    EXPECT_EQ(kept["y"], c.keptY) << kept.dump();
    // Moving the window to the centre must not change its size.
    EXPECT_EQ(kept["width"], 640) << kept.dump();
  }
}

// A scene name that does not exist and a frame count that is no number both exit with 2, while
// asking for help is a success and exits with 0.
TEST(AppRun, UnknownSceneAndBadFlagsExitWithUsageErrors) {
  TempDir data;
  RunResult r = RunGame("--headless --scene NoSuchScene --data-dir " + data.str());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("NoSuchScene"), std::string::npos) << r.out;
  r = RunGame("--frames soon");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("usage:"), std::string::npos) << r.out;
  r = RunGame("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("--headless"), std::string::npos);
}

TEST(AppRun, BrokenSceneGivesOneLineAndExitCodeThree) {
  TempDir assets, data;
  // The assets hold just this list and one scene, and the scene has a component type nobody knows,
  // so the load has to fail at that component.
  assets.Write("project.json", R"({"scenes": ["Boot"]})");
  assets.Write("scenes/Boot.json", R"({"objects": [{"name": "Hud", "components": [{"type": "NoSuchThing"}]}]})");
  RunResult r = RunGame("--headless --frames 1 --assets " + assets.str() + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 3) << r.out;
  // One line says it all: file, object and component.
  const size_t at = r.out.find("thistledown: ");
  // Stops here if the line is missing, since substr with npos would throw.
  ASSERT_NE(at, std::string::npos) << r.out;
  // Cuts out the text from the program's name to the end of its line. Should the output end
  // without a newline, find gives npos, the length becomes huge, and substr takes the rest.
  const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
  EXPECT_NE(line.find("scenes/Boot.json"), std::string::npos) << line;
  EXPECT_NE(line.find("'Hud'"), std::string::npos) << line;
  EXPECT_NE(line.find("NoSuchThing"), std::string::npos) << line;
  // Searching on from one place past the first hit finds a second such line if there is one.
  EXPECT_EQ(r.out.find("thistledown: ", at + 1), std::string::npos) << r.out;

  // A number that would break the physics world is refused the same way.
  assets.Write("project.json", R"({"scenes": ["Boot"]})");
  // 1e300 is valid JSON and fits a double, so parsing accepts it; it is far above the largest
  // float, about 3.4e38. The refusal has to name the object and the field.
  assets.Write("scenes/Boot.json", R"({"objects": [{"name": "Far", "position": [1e300, 0], "components": [
      {"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}]}]})");
  r = RunGame("--headless --frames 1 --assets " + assets.str() + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 3) << r.out;
  EXPECT_NE(r.out.find("'Far'"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("position"), std::string::npos) << r.out;

  // Now the project file itself cannot be parsed, so the message has to name that file instead of
  // a scene.
  assets.Write("project.json", "{ not json");
  r = RunGame("--headless --frames 1 --assets " + assets.str() + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 3) << r.out;
  EXPECT_NE(r.out.find("project.json"), std::string::npos) << r.out;
}

TEST(AppRun, LevelOnEmptyDataDirReportsRecordHudAndLogInOrder) {
  TempDir data;
  const std::string report = data.str() + "/r.json";
  RunResult r = RunGame("--headless --scene Level1 --frames 60 --data-dir " + data.str() + " --report " + report);
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
  EXPECT_EQ(j["scene"], "Level1");
  const std::string save = data.str() + "/game.dat";
  // The whole log is compared as one array, so a missing line, an extra line or another order
  // fails. Two of its five entries are the path of the save itself.
  EXPECT_EQ(j["log"], nlohmann::json({save, "Data Refreshed", save, "Data Loaded", "Data Refreshed"}));
  const auto& rec = j["record"];
  EXPECT_EQ(rec["lives"], 3);
  EXPECT_EQ(rec["isFirstBoot"], false);  // the level start has reset the counters
  EXPECT_EQ(rec["keyFound"], nlohmann::json({false, false, false}));
  // The size is asserted first because indexing a const JSON array past its end is undefined. In
  // entry 1 the index and the level number agree.
  ASSERT_EQ(rec["levelData"].size(), 14u);
  EXPECT_EQ(rec["levelData"][1], nlohmann::json({{"levelNumber", 1}, {"isUnlocked", true}, {"starsAwarded", 0}}));
  EXPECT_EQ(j["hud"]["coins"], " x 0");
  EXPECT_EQ(j["hud"]["score"], "Score: 0");
  // The level counts down from 150, and 60 frames are one second, which leaves 149.
  EXPECT_EQ(j["hud"]["timer"], "Timer: 149");
  EXPECT_EQ(j["timeScale"], 1.0);
  EXPECT_TRUE(fs::exists(save));
}

// A short course in Tiled form: flat ground with a two-tile step, a three-tile pit, spikes on the
// ground and the exit, painted with the given tileset (every look has the same tile ids).
nlohmann::json CourseMap(const std::string& tileset) {
  // The map is 40 tiles wide and 10 high. Its cells are stored row by row from the top, so the
  // tile at row r and column c is at r * w + c.
  const int w = 40, h = 10;
  // 0 means an empty cell, so the pit needs no tiles of its own: its columns are just skipped.
  std::vector<int> ground(w * h, 0);
  for (int c = 0; c < w; ++c) {
    if (c >= 20 && c <= 22) continue;                         // the pit
    // Rows count downwards, so a top at row 5 stands two tiles above the ground at row 7. The step
    // covers columns 10 to 14.
    const int top = c >= 10 && c <= 14 ? 5 : 7;               // the step
    ground[top * w + c] = 2;                                  // ground_top
    for (int r = top + 1; r < h; ++r) ground[r * w + c] = 6;  // ground_fill
  }
  // Row 6 is the cell right above the ground's top row 7, and column 28 lies well past the pit.
  ground[6 * w + 28] = 17;  // spikes standing on the ground
  // Takes a place in tiles with y upwards from the map's bottom and turns it into Tiled's pixels
  // with y downwards from the top. The player at 2.5, 4.2 gets x = 80 and y = (10 - 4.2) * 32 =
  // 185.6.
  auto point = [](int id, const char* type, double x, double y) {
    return nlohmann::json{{"id", id},   {"name", type}, {"type", type},  {"x", x * 32},   {"y", (10 - y) * 32},
                          {"width", 0}, {"height", 0},  {"point", true}, {"rotation", 0}, {"visible", true}};
  };
  // Takes the centre and size in tiles, while Tiled wants the top left corner, hence half the size
  // is taken off. The box at 20, -3 of 60 by 2 starts at x = -320, y = 384, which is 64 pixels
  // below the map's 320. The size is also given as a collider property, as the text "[60, 2]".
  auto box = [](int id, double x, double y, int bw, int bh) {
    return nlohmann::json{{"id", id},
                          {"name", "Kill" + std::to_string(id)},
                          {"type", "KillZone"},
                          {"x", (x - bw / 2.0) * 32},
                          {"y", (10 - y - bh / 2.0) * 32},
                          {"width", bw * 32},
                          {"height", bh * 32},
                          {"rotation", 0},
                          {"visible", true},
                          {"properties",
                           {{{"name", "BoxCollider2D.size"},
                             {"type", "string"},
                             {"value", "[" + std::to_string(bw) + ", " + std::to_string(bh) + "]"}}}}};
  };
  // Puts the grid and the objects together. The three kill zones enclose the course: one below it
  // from x -10 to 50, and one beyond each side, so a player who falls or runs out meets a kill
  // zone instead of falling on forever.
  return {{"type", "map"},
          {"version", "1.8"},
          {"orientation", "orthogonal"},
          {"renderorder", "right-down"},
          {"infinite", false},
          {"width", w},
          {"height", h},
          {"tilewidth", 32},
          {"tileheight", 32},
          {"nextlayerid", 3},
          {"nextobjectid", 10},
          {"tilesets", {{{"firstgid", 1}, {"source", tileset}}}},
          {"layers",
           {{{"id", 1},
             {"name", "Ground"},
             {"type", "tilelayer"},
             {"x", 0},
             {"y", 0},
             {"width", w},
             {"height", h},
             {"opacity", 1},
             {"visible", true},
             {"data", ground}},
            {{"id", 2},
             {"name", "Objects"},
             {"type", "objectgroup"},
             {"x", 0},
             {"y", 0},
             {"opacity", 1},
             {"visible", true},
             {"draworder", "topdown"},
             {"objects",
              {point(1, "Player", 2.5, 4.2), point(2, "Exit", 35.5, 3.5), box(3, 20, -3, 60, 2), box(4, 48, 5, 2, 30),
               box(5, -8, 5, 2, 30)}}}}}};
}

// The simple-rules player gets over a step, a pit and spikes to the exit, the same way in every
// look (a look changes no collision); without --autoplay nobody moves and the report has no part of it.
TEST(AppRun, AutoplayFinishesACourseAlikeInEveryLookAndIsOffUnlessAsked) {
  TempDir assets;
  CopyAssetsListing(assets, "Course");
  // The course borrows Level1's scene with its controller and display, and only the map it points
  // to is exchanged.
  nlohmann::json scene = ReadJsonFile(fs::path(assets.str()) / "scenes/Level1.json");
  scene["map"] = "maps/Course.tmj";
  scene.erase("generated");
  assets.Write("scenes/Course.json", scene.dump());

  // Makes a run on a fresh data folder, so no save from an earlier look can affect the next, and
  // reads the report before that folder is removed. EXPECT is used because ASSERT cannot stand in
  // a function that returns a value; without a report the result is null.
  auto run = [&](const std::string& flags) {
    TempDir data;
    const std::string report = data.str() + "/r.json";
    RunResult r = RunGame("--headless --scene Course --assets " + assets.str() + " --data-dir " + data.str() + " --report " +
                          report + " " + flags);
    EXPECT_EQ(r.code, 0) << r.out;
    std::ifstream in(report);
    return in ? nlohmann::json::parse(in) : nlohmann::json();
  };
  nlohmann::json first;
  for (const char* tileset : {"tiles.tsj", "tiles_forest.tsj", "tiles_dusk.tsj"}) {
    SCOPED_TRACE(tileset);
    // The same map file is overwritten for each look, and only its tileset differs.
    assets.Write("maps/Course.tmj", CourseMap(tileset).dump());
    const nlohmann::json j = run("--autoplay --frames 3000");
    // The report is const, and [] on a const JSON value needs the key to be there, so it is tested
    // first.
    ASSERT_TRUE(j.contains("autoplay")) << j.dump();
    const nlohmann::json& a = j["autoplay"];
    EXPECT_EQ(a["finished"], true) << j["player"].dump();
    EXPECT_EQ(j["levelCompleted"], true);
    EXPECT_EQ(j["deaths"], 0);
    EXPECT_GE(a["jumps"].get<int>(), 3) << "the step, the pit and the spikes each take a jump";
    // The course is 33 tiles at a run of 6 a second: about six seconds; the run stops soon after.
    EXPECT_GT(a["seconds"].get<double>(), 5.0);
    EXPECT_LT(a["seconds"].get<double>(), 9.0);
    // 3000 frames would be 50 s of game time, so a smaller count shows that the run ended by
    // itself after the finish.
    EXPECT_LT(j["frames"].get<int>(), 3000);
    // The first look's result becomes the measure for the others. The whole object is compared, so
    // jumps and seconds must match exactly and not just fall within the limits above.
    if (first.is_null()) {
      first = a;
    } else {
      EXPECT_EQ(a, first) << "a look changed how the course plays";
    }
  }

  // Runs on the map the loop wrote last. In 240 frames, or 4 s, a moving player would have come
  // far, so a place within 0.05 of the start at 2.5 shows that nothing drove it.
  const nlohmann::json idle = run("--frames 240");
  EXPECT_FALSE(idle.contains("autoplay"));
  ASSERT_TRUE(idle["player"].is_object()) << idle.dump();
  EXPECT_NEAR(idle["player"]["position"][0].get<double>(), 2.5, 0.05);
  EXPECT_EQ(idle["frames"], 240);
}

TEST(AppRun, ScriptedInputIsPlayedAndRecordedInTheSameFormat) {
  TempDir data;
  // The script opens with a comment line, which the player of scripts must skip and which cannot
  // turn up in the recording.
  data.Write("in.txt", "# walk right, then a short jump\n0 Horizontal 1\n30 Jump 1\n31 Jump 0\n");
  RunResult r = RunGame("--headless --frames 40 --input " + data.str() + "/in.txt --record " + data.str() +
                        "/rec.txt --data-dir " + data.str());
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream in(data.str() + "/rec.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  // The recording has one line for each change, with the frame it came in, so it matches the
  // script without its comment and could be played again.
  EXPECT_EQ(ss.str(), "0 Horizontal 1\n30 Jump 1\n31 Jump 0\n");

  data.Write("bad.txt", "5 Jmp 1\n");
  // Handheld: on a desktop the store would copy the save the first run left over the shipped seed.
  r = RunGame("--headless --device handheld --frames 5 --input " + data.str() + "/bad.txt --data-dir " + data.str());
  // An unknown input name counts as a bad command line, not as broken assets, and the message
  // gives the script's file and line as bad.txt:1.
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("bad.txt:1"), std::string::npos) << r.out;
}

TEST(AppRun, TheBootScenesAdsLiveOnIntoALevelWithTheBannerHiddenThere) {
  TempDir data;
  const std::string report = data.str() + "/r.json";
  RunResult r = RunGame("--headless --scene Level1 --frames 60 --data-dir " + data.str() + " --report " + report);
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json ads = nlohmann::json::parse(std::ifstream(report))["ads"];
  EXPECT_EQ(ads["bannerCreated"], true) << ads;
  // Loaded but not visible tells a banner that was hidden from one that failed to load.
  EXPECT_EQ(ads["bannerLoaded"], true) << ads;
  EXPECT_EQ(ads["bannerVisible"], false) << ads;
  // An empty list means the banner was not seen in any scene of this run, not even briefly on the
  // way to the level.
  EXPECT_EQ(ads["bannerSeenIn"], nlohmann::json::array()) << ads;
  // The full-screen ad is ready, yet merely starting a level must neither show nor close one.
  EXPECT_EQ(ads["interstitialLoaded"], true) << ads;
  EXPECT_EQ(ads["interstitialsShown"], 0) << ads;
  EXPECT_EQ(ads["interstitialsClosed"], 0) << ads;
}

// What is in the data folder, file by file (the log aside: every run appends to it).
std::map<std::string, std::string> FolderBytes(const std::string& dir) {
  // Maps file names to contents, so comparing two snapshots finds added, removed and changed files
  // alike.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename() == "thistledown.log") continue;
    // Binary mode, since the save is not text and has to be compared byte by byte.
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// Runs that do not play (the checker on one, several or every scene, project file output, help
// and version) never touch the save or the settings: a real save, a damaged one or none at all.
TEST(AppRun, RunsThatDoNotPlayLeaveTheSaveAndSettingsAsTheyAre) {
  // Fresh data is altered in a few places, so a run that wrote a new save over it would leave
  // different bytes.
  GameData progress = MakeFreshGameData();
  progress.coinCount = 37;
  progress.score = 4100;
  (*progress.levelData)[0]->starsAwarded = 3;
  (*progress.levelData)[2]->isUnlocked = true;
  const std::vector<uint8_t> saved = BinaryFormatter::Serialize(progress);
  const std::string good(saved.begin(), saved.end());
  // Half a save is certainly not a whole one. A program that repaired or replaced it while
  // checking would be caught.
  const std::string damaged = good.substr(0, good.size() / 2);
  struct Case {
    const char* args;
    const std::string* save;  // nullptr: no save in the folder
  } cases[] = {
      {"--check --device handheld", &good},
      {"--check Level1 Level2 --device handheld", &good},
      {"--check Level1 Level2 --device handheld", &damaged},
      {"--check Level1", nullptr},
      {"--tiled-types TYPES/t.tiled-project", &good},
      {"--help", &good},
      {"--version", &good},
  };
  for (const Case& c : cases) {
    // The pointer tells which save a case uses, so the damaged one is recognised by its address
    // and not by its bytes.
    SCOPED_TRACE(std::string(c.args) + (c.save == &damaged ? " (damaged save)" : c.save ? "" : " (no save)"));
    TempDir dir;
    if (c.save) dir.Write("data/game.dat", *c.save);
    dir.Write("data/settings.json", R"({"fullscreen": true, "window": {"width": 640, "height": 400}})");
    // Writing an empty file is what creates the types folder, where the --tiled-types case puts
    // its output. It lies beside the data folder, so that output does not count as a change there.
    dir.Write("types/.keep", "");
    const auto before = FolderBytes(dir.str() + "/data");
    std::string args = c.args;
    // The table is built before the case's folder exists, so TYPES holds its place and is replaced
    // here; 5 is its length.
    if (const size_t at = args.find("TYPES"); at != std::string::npos) args.replace(at, 5, dir.str() + "/types");
    RunResult r = RunGame(args + " --data-dir " + dir.str() + "/data");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(FolderBytes(dir.str() + "/data"), before) << r.out;
  }
}

// A disk that takes no more bytes (a file size limit of 0, which binds root as a full disk
// does): the old save stays whole, the error reaches standard error, and the run exits 1.
TEST(AppRun, ADiskThatTakesNothingKeepsTheOldSaveAndTheRunFails) {
  TempDir dir;
  // The old save has a score of its own, so its bytes differ from those of a fresh one.
  GameData progress = MakeFreshGameData();
  progress.score = 900;
  const std::vector<uint8_t> saved = BinaryFormatter::Serialize(progress);
  // Written by the test process, which the limit does not touch, as it is set only inside the
  // shell started below.
  dir.Write("data/game.dat", std::string(saved.begin(), saved.end()));
  // One stream at a time through a pipe (the limit binds regular files only).
  const auto run = [&](const char* streams) {
    // A write beyond the limit raises SIGXFSZ, which ends a process by default. The empty trap
    // ignores it, and an ignored signal stays ignored across exec, so the game gets the error
    // "File too large" instead. exec also makes the shell become the game, so the status read
    // below is the game's own.
    const std::string cmd = std::string("trap '' XFSZ; ulimit -f 0; SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec ") +
                            THISTLEDOWN_BINARY_DIR + "/thistledown --headless --scene Level1 --frames 30 --data-dir " +
                            dir.str() + "/data " + streams;
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  };
  // The order matters: standard error is first pointed at the pipe, and only then is standard
  // output sent away. The other way round both would vanish.
  const RunResult err = run("2>&1 >/dev/null");
  EXPECT_EQ(err.code, 1) << err.out;
  EXPECT_NE(err.out.find("error: game not saved: cannot write '" + dir.str() + "/data/game.dat': File too large"),
            std::string::npos)
      << err.out;
  EXPECT_NE(err.out.find("thistledown: the game could not be saved"), std::string::npos) << err.out;
  // The second run keeps standard output only. The save is still the old one, since the first run
  // could write nothing.
  const RunResult out = run("2>/dev/null");
  EXPECT_EQ(out.code, 1);
  EXPECT_NE(out.out.find("Data Loaded"), std::string::npos) << out.out;
  EXPECT_EQ(out.out.find("error: "), std::string::npos) << "errors go to standard error:\n" << out.out;
  // After two failed runs the file must hold the very bytes put there at the start, neither
  // emptied nor cut short.
  EXPECT_EQ(FolderBytes(dir.str() + "/data")["game.dat"], std::string(saved.begin(), saved.end()));
}

// Two copies on one data folder: the first holds it; the second says so, plays on and writes
// nothing (its death in a pit would have saved its older record); the first still saves on quit.
TEST(AppRun, ASecondCopyOnTheSameDataFolderPlaysWithoutSaving) {
  TempDir dir;
  const std::string assets = dir.str() + "/assets", data = dir.str() + "/data";
  fs::copy(THISTLEDOWN_ASSETS_DIR, assets, fs::copy_options::recursive);
  {  // a countdown long enough that the first copy saves only when it quits
    std::ifstream in(assets + "/scenes/Level1.json");
    std::string scene((std::istreambuf_iterator<char>(in)), {});
    const size_t at = scene.find("\"maxTime\": 150");
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of the text searched for, quotes and colon included, so exactly that text
    // is replaced.
    scene.replace(at, 14, "\"maxTime\": 90000");
    std::ofstream(assets + "/scenes/Level1.json") << scene;
  }
  dir.Write("run.input", "0 Horizontal 1\n170 Horizontal 0\n");
  // The first copy has to stay alive while the second runs, so it is forked and not started with
  // RunGame, which waits for the end.
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string game = std::string(THISTLEDOWN_BINARY_DIR) + "/thistledown";
    std::freopen("/dev/null", "w", stdout);
    execl(game.c_str(), game.c_str(), "--headless", "--scene", "Level1", "--frames", "100000000", "--assets", assets.c_str(),
          "--data-dir", data.c_str(), "--input", (dir.str() + "/run.input").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Waits up to about 30 s for the first copy to have its data loaded, so that it holds the folder
  // before the second starts.
  for (int i = 0; i < 600; ++i) {
    std::ifstream log(data + "/thistledown.log");
    if (std::string((std::istreambuf_iterator<char>(log)), {}).find("Data Loaded") != std::string::npos) break;
    usleep(50 * 1000);
  }
  // Taken while the first copy runs. With the long countdown it does not save again until it
  // quits, so a change seen after the second run is the second one's doing.
  const auto before = FolderBytes(data);
  // Also catches a first copy that never got going, for which the wait above simply runs out.
  ASSERT_TRUE(before.count("game.dat"));
  const std::string report = dir.str() + "/second.json";
  RunResult second = RunGame("--headless --scene Level1 --frames 600 --input " + std::string(THISTLEDOWN_SOURCE_DIR) +
                             "/tests/scenes/inputs/Level1-pit.input --data-dir " + data + " --report " + report);
  EXPECT_EQ(second.code, 0) << second.out;
  EXPECT_NE(second.out.find("warning: another copy of the game is using the data folder"), std::string::npos) << second.out;
  const nlohmann::json j = ReadJsonFile(report);
  // Makes the next check mean something: a death is a moment at which the game saves, so the
  // second copy had a reason to write and still did not.
  EXPECT_LT(j["record"]["lives"].get<int>(), 3) << "the second copy died in the pit";
  EXPECT_EQ(FolderBytes(data), before);

  // Asks the first copy to quit in the normal way, which is when it writes its record.
  kill(first, SIGTERM);
  int status = 0;
  waitpid(first, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // at() is used because before is const and [] on a map may insert. The bytes must differ now, as
  // the coins were collected after the snapshot's save.
  EXPECT_NE(FolderBytes(data)["game.dat"], before.at("game.dat")) << "the first copy saves its coins on quitting";
}

// Messages say what is wrong as it stands in the file (and name it), and output paths in
// missing folders are refused before the run rather than after it.
TEST(AppRun, MessagesNameTheFaultAsItStands) {
  TempDir assets, data;
  CopyAssetsListing(assets, "Broken");
  const fs::path dir(assets.str());
  nlohmann::json level = ReadJsonFile(dir / "scenes/Level1.json");
  // The altered scenes below are all made from this one parsed copy, so they differ from Level1
  // only in the fault named.
  level.erase("generated");
  nlohmann::json noMap = level;
  noMap.erase("map");
  // Level1 with its GameCtrl's components taken away, and with its player reference unset.
  nlohmann::json bareGame = level, noPlayer = level;
  for (auto& o : bareGame["objects"])
    if (o.value("name", "") == "GameCtrl") o["components"] = nlohmann::json::array();
  for (auto& o : noPlayer["objects"])
    if (o.value("name", "") == "GameCtrl")
      for (auto& c : o["components"])
        if (c["type"] == "GameCtrl") c["fields"].erase("player");
  // The first cell of the first tile layer gets a number with all 32 bits set. The top four are
  // flip bits, and without them 2^28 - 1 = 268435455 remains, which no tileset has.
  nlohmann::json flagged = ReadJsonFile(dir / "maps/TestLevel.tmj");
  for (auto& layer : flagged["layers"])
    if (layer["type"] == "tilelayer") {
      layer["data"][0] = 4294967295u;  // every flip bit over tile 268435455
      break;
    }
  // Nested as deep as crashed the loaders on their stacks.
  std::string deepScene;
  // The nesting is put together as text: 13000 openings, then as many closings, wrapped into one
  // list of objects.
  for (int i = 0; i < 13000; ++i) deepScene += R"({"name": "n", "children": [)";
  for (int i = 0; i < 13000; ++i) deepScene += "]}";
  deepScene = R"({"objects": [)" + deepScene + "]}";
  // Here a real map is the base, so the nested groups are the one thing wrong with it.
  nlohmann::json deepMap = ReadJsonFile(dir / "maps/TestLevel.tmj");
  std::string groups;
  for (int i = 0; i < 100000; ++i) groups += R"({"type": "group", "name": "g", "layers": [)";
  for (int i = 0; i < 100000; ++i) groups += "]}";
  std::string deepMapText = deepMap.dump();
  // dump writes no spaces, so the text looked for matches; it is 10 characters long, and the
  // groups go in right behind the bracket as the first layer.
  deepMapText.insert(deepMapText.find("\"layers\":[") + 10, groups + ",");
  // Outlines with many points in a small area, in the map's object layer.
  const auto outlines = [&](int shapes, int points) {
    // Returns the map's text with the outlines added to its first object layer, and that layer's
    // name for the expected message. Ids count up from 9000. The points repeat after 35, as 7 and
    // 5 share no factor, so even 2000 points lie on 35 spots.
    nlohmann::json m = ReadJsonFile(dir / "maps/TestLevel.tmj");
    for (auto& layer : m["layers"])
      if (layer["type"] == "objectgroup") {
        for (int k = 0; k < shapes; ++k) {
          nlohmann::json poly = nlohmann::json::array();
          for (int i = 0; i < points; ++i) poly.push_back({{"x", i % 7}, {"y", (i * 13) % 5}});
          layer["objects"].push_back({{"id", 9000 + k}, {"name", "Outline"}, {"x", 64}, {"y", 64}, {"polygon", poly}});
        }
        return std::make_pair(m.dump(), layer["name"].get<std::string>());
      }
    // Reached only if the map has no object layer.
    return std::make_pair(std::string(), std::string());
  };
  const auto [bigOutline, objectLayer] = outlines(1, 2000);
  // 1000 points are below the limit of 1024 a shape, so no single outline is refused; it is the
  // sum, up to 70000, that goes too far.
  const std::string manyOutlines = outlines(70, 1000).first;
  // The cases run in order on the same assets, and what one writes stays for the next, so they
  // cannot be shuffled freely. The second writes a map and relies on the first one's scene, a case
  // with an empty make replays the files of the one before, and the empty PNG case first puts the
  // whole Level1 back.
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string args;
    int code;
    std::string message;
  } cases[] = {
      {"a polygon of 2000 points",
       [&] {
         assets.Write("maps/Broken.tmj", bigOutline);
         assets.Write("scenes/Broken.json", R"({"map": "maps/Broken.tmj"})");
       },
       "--check Broken", 3,
       "maps/Broken.tmj: layer '" + objectLayer +
           "', object 9000 ('Outline'): a polygon has 2000 points, more than 1024 a shape"},
      {"70 polygons of 1000 points", [&] { assets.Write("maps/Broken.tmj", manyOutlines); }, "--check Broken", 3,
       "('Outline'): a polygon brings the map's outlines to "},
      {"objects nested 13000 deep", [&] { assets.Write("scenes/Broken.json", deepScene); }, "--check Broken", 3,
       "objects nested more than 100 deep in 'children'"},
      {"groups nested 100000 deep",
       [&] {
         assets.Write("maps/Broken.tmj", deepMapText);
         assets.Write("scenes/Broken.json", R"({"map": "maps/Broken.tmj"})");
       },
       "--check Broken", 3, "layer 'g': groups nested more than 100 deep"},
      {"groups nested 100000 deep, played", [] {}, "--headless --frames 1 --scene Broken", 3,
       "layer 'g': groups nested more than 100 deep"},
      {"objects nested 13000 deep, played", [&] { assets.Write("scenes/Broken.json", deepScene); },
       "--headless --frames 1 --scene Broken", 3, "objects nested more than 100 deep in 'children'"},
      {"a level scene without its map", [&] { assets.Write("scenes/Broken.json", noMap.dump()); }, "--check Broken", 3,
       "no object at path 'Player' (the scene has no \"map\" key, so nothing a map places is in it)"},
      {"a tile id with flip bits",
       [&] {
         assets.Write("maps/Broken.tmj", flagged.dump());
         assets.Write("scenes/Broken.json", R"({"map": "maps/Broken.tmj"})");
       },
       "--check Broken", 3, "tile 4294967295 (268435455 without its flip bits) belongs to no tileset"},
      {"a level whose GameCtrl has no components", [&] { assets.Write("scenes/Level1.json", bareGame.dump()); }, "--check Level1",
       3, "scenes/Level1.json: 'GameCtrl': has no GameCtrl component, so the level cannot be played"},
      {"a level whose GameCtrl has no player", [&] { assets.Write("scenes/Level1.json", noPlayer.dump()); }, "--check Level1", 3,
       "scenes/Level1.json: 'GameCtrl': GameCtrl.player is not set"},
      {"an empty PNG",
       [&] {
         assets.Write("scenes/Level1.json", level.dump());
         assets.Write("sprites/player.png", "");
       },
       "--check Level1", 3, "sprites/player.json: image 'player.png' is an empty file"},
      {"a report in a missing folder", [] {}, "--headless --frames 600 --report " + data.str() + "/no/such/r.json", 2,
       "--report " + data.str() + "/no/such/r.json: no folder '" + data.str() + "/no/such' to write it in"},
      {"a recording in a missing folder", [] {}, "--headless --frames 600 --record " + data.str() + "/gone/in.txt", 2,
       "no folder '" + data.str() + "/gone' to write it in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Prepares the files just before the run that reads them.
    c.make();
    // The common flags are added behind the case's own, so --check takes its scene names up to the
    // next option.
    const RunResult r = RunGame(c.args + " --device handheld --assets " + assets.str() + " --data-dir " + data.str());
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // Such a text speaks of a function's parameter and names no file a level maker could mend, so
    // it must not get through in any case.
    EXPECT_EQ(r.out.find("Parameter 'mem'"), std::string::npos) << r.out;
  }
}

// The level checker on the shipped scenes, and on a copy of TestLevel whose clean-up volumes
// were taken out (so its pits and its left edge are endless falls) and whose player is doubled.
TEST(AppCheck, ShippedScenesPassAndAPitWithoutAKillVolumeIsNamed) {
  TempDir data;
  // Without scene names the check covers the shipped scenes together, so one of them going wrong
  // fails here.
  RunResult r = RunGame("--check --device handheld --data-dir " + data.str());
  EXPECT_EQ(r.code, 0) << r.out;

  TempDir assets;
  CopyAssetsListing(assets, "Pit");
  nlohmann::json map = ReadJsonFile(fs::path(assets.str()) / "maps/TestLevel.tmj");
  for (auto& layer : map["layers"]) {
    // Tile layers have no objects and are left as they are.
    if (!layer.contains("objects")) continue;
    // The kept objects go into a new list, since removing from a list while walking over it would
    // upset the loop.
    nlohmann::json kept = nlohmann::json::array();
    for (auto& o : layer["objects"])
      if (o.value("type", "") != "KillZone") kept.push_back(o);
    nlohmann::json twin = layer["objects"][0];  // the player
    // The twin gets an id of its own but keeps its name, which is why the message tells the two
    // apart as Player and Player_99.
    twin["id"] = 99;
    kept.push_back(twin);
    layer["objects"] = kept;
  }
  assets.Write("maps/Pit.tmj", map.dump());
  nlohmann::json scene = ReadJsonFile(fs::path(assets.str()) / "scenes/TestLevel.json");
  scene["map"] = "maps/Pit.tmj";
  scene.erase("generated");
  assets.Write("scenes/Pit.json", scene.dump());

  r = RunGame("--check Pit --device handheld --assets " + assets.str() + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 3) << r.out;
  // The ranges count map columns from 0, so -1 is the column just left of the map, and the other
  // three are pits. The faults must all be reported in one run, not only the first.
  for (const char* m : {"scenes/Pit.json: a body falls forever at map columns -1 to -1", "map columns 38 to 40",
                        "map columns 53 to 58", "map columns 80 to 87", "has 2 player (Player, Player_99)"})
    EXPECT_NE(r.out.find(m), std::string::npos) << "'" << m << "' not in:\n" << r.out;
  EXPECT_EQ(r.out.find("TestLevel.json"), std::string::npos) << "only the named scene is checked";

  // A countdown shorter than the completion replay with its margin.
  nlohmann::json level = ReadJsonFile(fs::path(assets.str()) / "scenes/Level1.json");
  // Walks through the whole scene, so the countdown is found however deep it is nested. It is a
  // std::function because a lambda that calls itself needs a name of a known type.
  std::function<void(nlohmann::json&)> shorten = [&](nlohmann::json& j) {
    if (j.is_object() && j.contains("maxTime")) j["maxTime"] = 20;
    if (j.is_object() || j.is_array())
      for (auto& v : j) shorten(v);
  };
  shorten(level);
  assets.Write("scenes/Level1.json", level.dump());
  // The checker compares the countdown with a recorded run of the level, so it has to be told
  // where the recordings are.
  const std::string replays = std::string(THISTLEDOWN_SOURCE_DIR) + "/tests/scenes/inputs";
  r = RunGame("--check Level1 --replays " + replays + " --device handheld --assets " + assets.str() + " --data-dir " +
              data.str());
  // 20 s is a valid number in itself; it is the comparison with the replay that makes it an error,
  // with the same code 3 as other faults in the game files.
  EXPECT_EQ(r.code, 3) << r.out;
  EXPECT_NE(r.out.find("scenes/Level1.json: 'GameCtrl': GameCtrl.maxTime is 20 s, but the completion replay"), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace td::app

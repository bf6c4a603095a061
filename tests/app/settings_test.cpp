/*
 * Exercises LoadSettings and SaveSettings against a real file on disk, with one fresh directory
 * per test. The tests write a text, load it and compare both the returned UserSettings and the
 * collected warnings. Together they pin down the contract: a missing file is silent, a faulty part
 * costs only itself and gives one warning, and whatever was accepted survives a save and a second
 * load unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/UserSettings.h"
#include "engine/platform/Platform.h"

namespace td::app {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directory.
    // The settings file itself is not created here, so each test starts with it missing.
    dir_ = fs::temp_directory_path() / ("td-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = (dir_ / "settings.json").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a load can read it. Older content is truncated.
  void Write(const std::string& text) { std::ofstream(path_) << text; }

  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsFile, MissingGivesDefaultsQuietlyAndSavedOptionsComeBack) {
  std::vector<std::string> warnings;
  EXPECT_EQ(LoadSettings(path_, warnings), UserSettings{});
  EXPECT_TRUE(warnings.empty());

  UserSettings s;
  s.fullscreen = true;
  s.windowWidth = 1280;
  s.windowHeight = 720;
  s.windowPosition = std::make_pair(-1900, 40);  // a display left of the main one
  s.musicVolume = 0.3f;
  // Zero is a real choice here, not an absent value: the default is 1, so a zero lost on the way
  // would come back as full volume.
  s.effectsVolume = 0;
  s.bindings = nlohmann::json::parse(R"({"buttons": {"Jump": {"keys": ["K"], "controller": ["a"]}}})");
  s.options = nlohmann::json::parse(R"({"screenShake": "off"})");
  SaveSettings(path_, s);
  EXPECT_EQ(LoadSettings(path_, warnings), s);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsFile, DamagedOrUnknownContentGivesDefaultsAndAWarningNamingTheFile) {
  // `text` is the whole file and `says` a piece the warning must contain. `keepsFullscreen` is
  // true in the rows that hold a valid `"fullscreen": true` beside the faulty part, which shows
  // that one bad entry does not discard the good ones.
  const struct {
    const char* name;
    const char* text;
    const char* says;
    bool keepsFullscreen;
  } cases[] = {
      {"not JSON", "{\"fullscreen\": tr", "unreadable", false},
      {"empty file", "", "unreadable", false},
      {"a list", "[1, 2]", "not an object", false},
      {"unknown option", R"({"fullscreen": true, "volume": 3})", "unknown option \"volume\"", true},
      {"wrong type", R"({"fullscreen": "yes"})", "\"fullscreen\" must be true or false", false},
      {"options not an object", R"({"fullscreen": true, "options": ["on"]})", "\"options\" must be an object", true},
      {"window too big", R"({"fullscreen": true, "window": {"width": 99999, "height": 10}})", "\"window\"", true},
      {"window negative", R"({"window": {"width": -5, "height": 10}})", "\"window\"", false},
      {"window over --window's limit", R"({"window": {"width": 16384, "height": 16384}})", "sides from 160 to 8192", false},
      {"window under --window's limit", R"({"window": {"width": 100, "height": 1000}})", "sides from 160 to 8192", false},
      {"bindings not an object", R"({"bindings": 3})", "\"bindings\"", false},
      {"music too loud", R"({"fullscreen": true, "musicVolume": 1.5})", "\"musicVolume\" must be a number from 0 to 1", true},
      {"effects below silence", R"({"effectsVolume": -0.1})", "\"effectsVolume\"", false},
      {"volume not a number", R"({"musicVolume": "loud"})", "\"musicVolume\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.text);
    std::vector<std::string> warnings;
    const UserSettings s = LoadSettings(path_, warnings);
    // Asserted rather than expected, because the next lines index the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path_), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
    EXPECT_EQ(s.fullscreen, c.keepsFullscreen) << "what can be used is kept";
    // No row holds a usable window, volume or bindings, so these must all be at their defaults. A
    // width of 0 is what a load without a usable size gives.
    EXPECT_EQ(s.windowWidth, 0);
    EXPECT_EQ(s.musicVolume, 1);
    EXPECT_EQ(s.effectsVolume, 1);
    EXPECT_EQ(s.bindings, nlohmann::json::object());
  }
}

// The window's size and place are used or refused each on its own, so a bad place never costs
// the size (and a run at a size given on the command line may keep a place without one).
TEST_F(SettingsFile, TheWindowsSizeAndPlaceAreEachUsedOrRefusedOnTheirOwn) {
  using Place = std::optional<std::pair<int, int>>;
  const struct {
    const char* name;
    const char* text;
    int width;
    Place place;
    const char* says;  // "": no warning
  } cases[] = {
      {"size and place", R"({"window": {"width": 800, "height": 450, "x": 10, "y": -20}})", 800, std::make_pair(10, -20), ""},
      {"place only", R"({"window": {"x": 300, "y": 200}})", 0, std::make_pair(300, 200), ""},
      {"size only", R"({"window": {"width": 800, "height": 450}})", 800, std::nullopt, ""},
      {"x without y", R"({"window": {"width": 800, "height": 450, "x": 10}})", 800, std::nullopt, "\"x\" and \"y\""},
      {"place not whole", R"({"window": {"width": 800, "height": 450, "x": 1.5, "y": 2}})", 800, std::nullopt, "\"x\""},
      {"place far out", R"({"window": {"width": 800, "height": 450, "x": 99999999, "y": 0}})", 800, std::nullopt, "\"x\""},
      {"bad size, good place", R"({"window": {"width": 0, "height": 450, "x": 5, "y": 6}})", 0, std::make_pair(5, 6),
       "\"width\""},
      {"empty", R"({"window": {}})", 0, std::nullopt, "\"width\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.text);
    std::vector<std::string> warnings;
    const UserSettings s = LoadSettings(path_, warnings);
    EXPECT_EQ(s.windowWidth, c.width);
    EXPECT_EQ(s.windowPosition, c.place);
    if (*c.says == 0) {
      // The streamed message is evaluated only when the expectation fails, so front() is never
      // called on an empty vector.
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
    }
    // Saving replaces the faulty text with only what was accepted. In the row "x without y" that
    // is 800 by 450 with no place, so the second load must be silent. "place only" shows that a
    // missing size is saved without later causing a warning.
    SaveSettings(path_, s);  // what was used comes back as it was
    warnings.clear();
    EXPECT_EQ(LoadSettings(path_, warnings), s);
    EXPECT_TRUE(warnings.empty());
  }
}

// Something else under the settings' name never stalls the start: a FIFO is not waited on, a
// huge file is not read; both give the defaults and a warning.
TEST_F(SettingsFile, AFifoOrAHugeFileGivesTheDefaultsWithoutStallingTheStart) {
  // `make` puts the obstacle at path_. A failed assertion inside it leaves only the lambda; the
  // load then finds no file and gives no warning, so the count below fails as well.
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* says;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }, "not a regular file"},
      {"3 GB",
       [&] {
         // resize_file needs an existing file, so one byte is written first. The unsigned 64-bit
         // literal keeps the shift from overflowing an int: 3 << 30 is 3221225472 bytes, far above
         // the 1048576 allowed.
         Write("{");
         fs::resize_file(path_, 3ull << 30);  // sparse
       },
       "larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // mkfifo fails if the name is taken, and writing to a FIFO left by the row before would block
    // with no reader at the other end.
    fs::remove(path_);
    c.make();
    std::vector<std::string> warnings;
    EXPECT_EQ(LoadSettings(path_, warnings), UserSettings{});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
  }
}

}  // namespace
}  // namespace td::app

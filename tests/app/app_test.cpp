#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Options.h"

namespace td::app {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string out;  // stdout and stderr together
};

RunResult RunGame(const std::string& args) {
  const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + THISTLEDOWN_BINARY_DIR +
                          "/thistledown " + args + " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("thistledown-app-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string str() const { return path_.string(); }
  void Write(const std::string& rel, const std::string& text) const {
    fs::create_directories((path_ / rel).parent_path());
    std::ofstream(path_ / rel) << text;
  }

 private:
  fs::path path_;
  static inline int count_ = 0;
};

TEST(AppOptions, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "ten"},
      {{"--frames", "-3"}, "-3"},
      {{"--device", "tablet"}, "tablet"},
      {{"--seed", "x1"}, "x1"},
      {{"--screenshot", "a.png"}, "--frames"},
  };
  for (const auto& c : cases) {
    ParseResult r = ParseArgs(c.args);
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
  ParseResult ok = ParseArgs({"--headless", "--frames", "5", "--scene", "Level1", "--device", "handheld", "--seed",
                              "42", "--report", "r.json", "--data-dir", "d", "--assets", "a"});
  ASSERT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_TRUE(ok.options.headless);
  EXPECT_EQ(ok.options.frames, 5);
  EXPECT_EQ(ok.options.scene, "Level1");
  EXPECT_EQ(ok.options.device, platform::DeviceType::Handheld);
  EXPECT_EQ(ok.options.seed, 42u);
}

TEST(AppRun, HeadlessBootRunReportsFramesAndGameTime) {
  TempDir data;
  const std::string report = data.str() + "/r.json";
  RunResult r = RunGame("--headless --scene Boot --frames 120 --data-dir " + data.str() + " --report " + report);
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream in(report);
  ASSERT_TRUE(in) << "no report";
  nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j["frames"], 120);
  EXPECT_DOUBLE_EQ(j["gameTime"].get<double>(), 2.0);
  EXPECT_EQ(j["scene"], "Boot");
  EXPECT_EQ(j["buildIndex"], 0);
  EXPECT_GE(j["objects"].get<int>(), 1);
  EXPECT_TRUE(j["log"].is_array());
  for (const char* k : {"mean", "p99", "max"}) EXPECT_TRUE(j["frameMs"][k].is_number()) << k;
  EXPECT_LE(j["frameMs"]["mean"].get<double>(), j["frameMs"]["max"].get<double>());
  EXPECT_TRUE(fs::exists(data.str() + "/thistledown.log"));
}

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
  assets.Write("project.json", R"({"scenes": ["Boot"]})");
  assets.Write("scenes/Boot.json", R"({"objects": [{"name": "Hud", "components": [{"type": "NoSuchThing"}]}]})");
  RunResult r = RunGame("--headless --frames 1 --assets " + assets.str() + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 3) << r.out;
  // One line says it all: file, object and component.
  const size_t at = r.out.find("thistledown: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
  EXPECT_NE(line.find("scenes/Boot.json"), std::string::npos) << line;
  EXPECT_NE(line.find("'Hud'"), std::string::npos) << line;
  EXPECT_NE(line.find("NoSuchThing"), std::string::npos) << line;
  EXPECT_EQ(r.out.find("thistledown: ", at + 1), std::string::npos) << r.out;

  assets.Write("project.json", "{ not json");
  r = RunGame("--headless --frames 1 --assets " + assets.str() + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 3) << r.out;
  EXPECT_NE(r.out.find("project.json"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace td::app

namespace td::app {
namespace {

TEST(AppRun, LevelOnEmptyDataDirReportsRecordHudAndLogInOrder) {
  TempDir data;
  const std::string report = data.str() + "/r.json";
  RunResult r = RunGame("--headless --scene Level1 --frames 60 --data-dir " + data.str() + " --report " + report);
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
  EXPECT_EQ(j["scene"], "Level1");
  const std::string save = data.str() + "/game.dat";
  EXPECT_EQ(j["log"], nlohmann::json({save, "Data Refreshed", save, "Data Loaded", "Data Refreshed"}));
  const auto& rec = j["record"];
  EXPECT_EQ(rec["lives"], 3);
  EXPECT_EQ(rec["isFirstBoot"], false);  // the level start has reset the counters
  EXPECT_EQ(rec["keyFound"], nlohmann::json({false, false, false}));
  ASSERT_EQ(rec["levelData"].size(), 14u);
  EXPECT_EQ(rec["levelData"][1], nlohmann::json({{"levelNumber", 1}, {"isUnlocked", true}, {"starsAwarded", 0}}));
  EXPECT_EQ(j["hud"]["coins"], " x 0");
  EXPECT_EQ(j["hud"]["score"], "Score: 0");
  EXPECT_EQ(j["hud"]["timer"], "Timer: 149");
  EXPECT_EQ(j["timeScale"], 1.0);
  EXPECT_TRUE(fs::exists(save));
}

}  // namespace
}  // namespace td::app

namespace td::app {
namespace {

TEST(AppRun, ScriptedInputIsPlayedAndRecordedInTheSameFormat) {
  TempDir data;
  data.Write("in.txt", "# walk right, then a short jump\n0 Horizontal 1\n30 Jump 1\n31 Jump 0\n");
  RunResult r = RunGame("--headless --frames 40 --input " + data.str() + "/in.txt --record " + data.str() +
                        "/rec.txt --data-dir " + data.str());
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream in(data.str() + "/rec.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "0 Horizontal 1\n30 Jump 1\n31 Jump 0\n");

  data.Write("bad.txt", "5 Jmp 1\n");
  r = RunGame("--headless --frames 5 --input " + data.str() + "/bad.txt --data-dir " + data.str());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("bad.txt:1"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace td::app

namespace td::app {
namespace {

// The level checker on the shipped scenes, and on a copy of TestLevel whose clean-up volumes
// were taken out (so its pits and its left edge are endless falls) and whose player is doubled.
TEST(AppCheck, ShippedScenesPassAndAPitWithoutAKillVolumeIsNamed) {
  TempDir data;
  RunResult r = RunGame("--check --device handheld --data-dir " + data.str());
  EXPECT_EQ(r.code, 0) << r.out;

  TempDir assets;
  fs::copy(THISTLEDOWN_ASSETS_DIR, assets.str(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto read = [](const fs::path& p) {
    std::ifstream f(p);
    return nlohmann::json::parse(f);
  };
  nlohmann::json project = read(fs::path(assets.str()) / "project.json");
  project["scenes"].push_back("Pit");
  assets.Write("project.json", project.dump());
  nlohmann::json map = read(fs::path(assets.str()) / "maps/TestLevel.tmj");
  for (auto& layer : map["layers"]) {
    if (!layer.contains("objects")) continue;
    nlohmann::json kept = nlohmann::json::array();
    for (auto& o : layer["objects"])
      if (o.value("type", "") != "KillZone") kept.push_back(o);
    nlohmann::json twin = layer["objects"][0];  // the player
    twin["id"] = 99;
    kept.push_back(twin);
    layer["objects"] = kept;
  }
  assets.Write("maps/Pit.tmj", map.dump());
  nlohmann::json scene = read(fs::path(assets.str()) / "scenes/TestLevel.json");
  scene["map"] = "maps/Pit.tmj";
  scene.erase("generated");
  assets.Write("scenes/Pit.json", scene.dump());

  r = RunGame("--check Pit --device handheld --assets " + assets.str() + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 3) << r.out;
  for (const char* m : {"scenes/Pit.json: a body falls forever at map columns -1 to -1", "map columns 38 to 40",
                        "map columns 53 to 58", "map columns 80 to 87", "has 2 player (Player, Player_99)"})
    EXPECT_NE(r.out.find(m), std::string::npos) << "'" << m << "' not in:\n" << r.out;
  EXPECT_EQ(r.out.find("TestLevel.json"), std::string::npos) << "only the named scene is checked";

  // A countdown shorter than the completion replay with its margin.
  nlohmann::json level = read(fs::path(assets.str()) / "scenes/Level1.json");
  std::function<void(nlohmann::json&)> shorten = [&](nlohmann::json& j) {
    if (j.is_object() && j.contains("maxTime")) j["maxTime"] = 20;
    if (j.is_object() || j.is_array())
      for (auto& v : j) shorten(v);
  };
  shorten(level);
  assets.Write("scenes/Level1.json", level.dump());
  const std::string replays = std::string(THISTLEDOWN_SOURCE_DIR) + "/tests/scenes/inputs";
  r = RunGame("--check Level1 --replays " + replays + " --device handheld --assets " + assets.str() + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 3) << r.out;
  EXPECT_NE(r.out.find("scenes/Level1.json: 'GameCtrl': GameCtrl.maxTime is 20 s, but the completion replay"), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace td::app

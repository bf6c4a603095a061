#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Files put in a run's data folder before it starts (name, content), and the times file it left.
struct Folder {
  std::vector<std::pair<std::string, std::string>> put;
  std::string bestJson;
};

// Plays a scene headless with a committed input file in a fresh data folder; returns the report.
// No scene: the game starts at its front door. With `saved`, the save file as the save tool
// shows it is put there; with `size` (WxH) the screen has that size; `extra` is more options.
json Play(const std::string& scene, int frames, const std::string& input, const std::string& window = "", json* saved = nullptr,
          const std::string& size = "", Folder* folder = nullptr, const std::string& extra = "") {
  static int n = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("thistledown-scene-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (folder)
    for (const auto& [name, content] : folder->put) std::ofstream(dir / name, std::ios::binary) << content;
  const std::string report = (dir / "r.json").string();
  // A window run goes through xvfb-run; the X and GL libraries' own leaks are not ours.
  std::string cmd =
      window.empty()
          ? std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + THISTLEDOWN_BINARY_DIR + "/thistledown --headless"
          : std::string(
                "env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a ") +
                THISTLEDOWN_BINARY_DIR + "/thistledown --screenshot " + window;
  if (!scene.empty()) cmd += " --scene " + scene;
  // A headless run lays the screen out at that size when it draws a picture.
  if (!size.empty()) cmd += " --window " + size + " --screenshot " + (dir / "shot.png").string();
  cmd += " --frames " + std::to_string(frames) + " --data-dir " + dir.string() + " --report " + report;
  if (!input.empty()) cmd += std::string(" --input ") + THISTLEDOWN_SOURCE_DIR + "/tests/scenes/inputs/" + input;
  if (!extra.empty()) cmd += " " + extra;
  cmd += " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  json r;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) r = json::parse(std::ifstream(report));
  if (saved) {
    const std::string shown = (dir / "save.json").string();
    const std::string show = std::string(THISTLEDOWN_BINARY_DIR) + "/tools/save/thistledown-save show " +
                             (dir / "game.dat").string() + " > " + shown + " 2>&1";
    const int st = std::system(show.c_str());
    *saved = WIFEXITED(st) && WEXITSTATUS(st) == 0 ? json::parse(std::ifstream(shown)) : json();
  }
  if (folder) {
    std::ifstream in(dir / "best.json", std::ios::binary);
    folder->bestJson.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove_all(dir);
  return r;
}

// What each level's committed replay picks up in one attempt: the coins its stars rate (the
// count is emptied where the player starts) and the points it adds to the running score.
struct Figures {
  int coins, score;
};
const std::map<std::string, Figures> kReplayFigures = {
    {"Level1", {25, 250}},  {"Level2", {40, 1040}}, {"Level3", {38, 960}}, {"Level4", {41, 750}}, {"Level5", {39, 470}},
    {"Level6", {48, 660}},  {"Level7", {55, 790}},  {"Level8", {49, 870}}, {"Level9", {61, 750}}, {"Level10", {37, 450}},
    {"Level11", {46, 540}}, {"Level12", {60, 760}}, {"Level13", {26, 420}}};

TEST(SceneRuns, Level1PlaysFromStartToExit) {
  json r = Play("Level1", 1600, "Level1-complete.input");
  ASSERT_TRUE(r.is_object()) << "the run failed";
  EXPECT_EQ(r["scene"], "Level1");
  EXPECT_TRUE(r["levelCompleted"].get<bool>());
  EXPECT_EQ(r["deaths"], 0);
  const int coins = r["record"]["coinCount"];
  EXPECT_EQ(coins, kReplayFigures.at("Level1").coins);
  EXPECT_EQ(r["record"]["score"], coins * 10);
  EXPECT_EQ(r["hud"]["coins"], " x " + std::to_string(coins));
  EXPECT_EQ(r["hud"]["score"], "Score: " + std::to_string(coins * 10));
  EXPECT_EQ(r["record"]["lives"], 3);
}

// Each level after the first, finished by its committed replay: no deaths, three stars, the HUD
// showing the record's coins and score, its stars kept in entry N - 1 and the score opening the
// level after it (entry N + 1, as Level1 opens entry 2).
struct LevelRun {
  const char* scene;
  int number;
  int frames;
};
void PrintTo(const LevelRun& c, std::ostream* os) { *os << c.scene; }

class LevelReplay : public ::testing::TestWithParam<LevelRun> {};

TEST_P(LevelReplay, FinishesWithNoDeathsAndThreeStars) {
  const LevelRun& c = GetParam();
  json r = Play(c.scene, c.frames, std::string(c.scene) + "-complete.input");
  ASSERT_TRUE(r.is_object()) << "the run failed";
  EXPECT_EQ(r["scene"], c.scene);
  EXPECT_TRUE(r["levelCompleted"].get<bool>());
  EXPECT_EQ(r["deaths"], 0);
  EXPECT_EQ(r["record"]["lives"], 3);
  int rated = 0;
  for (const auto& line : r["log"]) rated += line == "Number of Stars Awarded = 3" ? 1 : 0;
  EXPECT_EQ(rated, 1) << "rated once, with three stars";
  const int coins = r["record"]["coinCount"];
  const int score = r["record"]["score"];
  EXPECT_EQ(coins, kReplayFigures.at(c.scene).coins);
  EXPECT_EQ(score, kReplayFigures.at(c.scene).score);
  EXPECT_GE(score, coins * 10);
  EXPECT_EQ(r["hud"]["coins"], " x " + std::to_string(coins));
  EXPECT_EQ(r["hud"]["score"], "Score: " + std::to_string(score));
  const json& table = r["record"]["levelData"];
  ASSERT_TRUE(table.is_array());
  EXPECT_EQ(table[c.number - 1]["starsAwarded"], 3);
  EXPECT_TRUE(table[c.number + 1]["isUnlocked"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay,
                         ::testing::Values(LevelRun{"Level2", 2, 1700}, LevelRun{"Level3", 3, 2000}, LevelRun{"Level4", 4, 2600},
                                           LevelRun{"Level5", 5, 1900}, LevelRun{"Level6", 6, 2300}, LevelRun{"Level7", 7, 2100},
                                           LevelRun{"Level8", 8, 2100}, LevelRun{"Level9", 9, 1800},
                                           LevelRun{"Level10", 10, 3100}, LevelRun{"Level11", 11, 1800},
                                           LevelRun{"Level12", 12, 2250}),
                         [](const ::testing::TestParamInfo<LevelRun>& i) { return std::string(i.param.scene); });

TEST(SceneRuns, Level1PitCostsOneLifeAndReloads) {
  json r = Play("Level1", 400, "Level1-pit.input");
  ASSERT_TRUE(r.is_object()) << "the run failed";
  EXPECT_EQ(r["deaths"], 1);
  EXPECT_EQ(r["record"]["lives"], 2);
  EXPECT_EQ(r["scene"], "Level1");
  EXPECT_LT(r["player"]["position"][0].get<double>(), 20);  // back at the start after the reload
  EXPECT_FALSE(r["levelCompleted"].get<bool>());
  // The restart empties the count: the six coins run through before the pit are gone, the two
  // picked up since are this attempt's.
  EXPECT_EQ(r["record"]["coinCount"], 2);
  EXPECT_EQ(r["hud"]["coins"], " x 2");
  int loaded = 0;
  for (const auto& line : r["log"]) loaded += line == "Data Loaded" ? 1 : 0;
  EXPECT_EQ(loaded, 2);
}

TEST(SceneRuns, TestLevelReachesTheFarEndWithJumpsAndDoubleJumps) {
  json r = Play("TestLevel", 1250, "TestLevel-run.input");
  ASSERT_TRUE(r.is_object()) << "the run failed";
  EXPECT_GT(r["player"]["position"][0].get<double>(), 115);
  EXPECT_TRUE(r["player"]["isGrounded"].get<bool>());
  EXPECT_EQ(r["deaths"], 0);
  // Eight jumps and three double jumps, each with its sound; the crate was broken from below.
  EXPECT_EQ(r["audio"]["playedByClip"]["playerJump"], 11);
  EXPECT_EQ(r["audio"]["playedByClip"]["breakCrates"], 1);
  EXPECT_EQ(r["objectsByTag"].value("Breakable", 0), 0);
}

TEST(SceneRuns, Level13PlaysFromStartToTheLever) {
  json r = Play("Level13", 1500, "Level13-boss.input");
  ASSERT_TRUE(r.is_object()) << "the run failed";
  EXPECT_EQ(r["scene"], "Level13");
  EXPECT_EQ(r["record"]["keyFound"], json::array({true, true, true}));
  EXPECT_NE(r["camera"]["position"][0], r["player"]["position"][0]);  // the sign stopped the camera
  EXPECT_TRUE(r["boss"].is_null());                                   // destroyed
  EXPECT_TRUE(r["levelCompleted"].get<bool>());
  EXPECT_EQ(r["deaths"], 0);
  EXPECT_EQ(r["record"]["lives"], 3);
  EXPECT_EQ(r["record"]["coinCount"], kReplayFigures.at("Level13").coins);
  EXPECT_EQ(r["record"]["score"], kReplayFigures.at("Level13").score);
}

// Half an hour of game time on the sign platform with the spawner on and the boss firing: every
// copy ends, so the live objects stay about what the level starts with.
TEST(SceneRuns, Level13KeepsItsObjectsBoundedWhileThePlayerWaits) {
  json r = Play("Level13", 700 + 30 * 60 * 60, "Level13-stand.input");
  ASSERT_TRUE(r.is_object()) << "the run failed";
  EXPECT_GE(r["gameTime"].get<double>(), 30 * 60);
  EXPECT_EQ(r["deaths"], 0);
  EXPECT_EQ(r["boss"]["alive"], true);
  EXPECT_LE(r["objectsMax"].get<int>(), 720);
  EXPECT_LE(r["objects"].get<int>(), 720);
  EXPECT_GE(r["objectsByTag"].value("Enemy", 0), 1);  // the spawner is still at work
}

// The logs go on dropping beetles while the player stands at the start: every beetle ends in a
// pit, so once the first have got there the count stays level instead of growing with each drop.
struct LevelLogs {
  const char* scene;
  int settleSeconds;  // until the first beetles reach their pits
};

class LevelsWithLogs : public ::testing::TestWithParam<LevelLogs> {};

TEST_P(LevelsWithLogs, SpawnedBeetlesEndWhileThePlayerWaits) {
  const LevelLogs& p = GetParam();
  json early = Play(p.scene, p.settleSeconds * 60, "");
  json late = Play(p.scene, (p.settleSeconds + 30) * 60, "");
  ASSERT_TRUE(early.is_object() && late.is_object()) << "a run failed";
  ASSERT_EQ(late["deaths"], 0);  // still inside the countdown: no reload has cleared the level
  const int before = early["objectsByTag"].value("Enemy", 0);
  const int after = late["objectsByTag"].value("Enemy", 0);
  EXPECT_GE(before, 2);  // the logs are at work
  EXPECT_LE(after, before + 2);
}

INSTANTIATE_TEST_SUITE_P(TimedSpawners, LevelsWithLogs, ::testing::Values(LevelLogs{"Level8", 15}, LevelLogs{"Level9", 15}),
                         [](const ::testing::TestParamInfo<LevelLogs>& i) { return std::string(i.param.scene); });

TEST(SceneRuns, SameInputGivesTheSameRun) {
  json a = Play("TestLevel", 700, "TestLevel-run.input");
  json b = Play("TestLevel", 700, "TestLevel-run.input");
  ASSERT_TRUE(a.is_object() && b.is_object());
  a.erase("frameMs");
  b.erase("frameMs");
  a.erase("sceneLoadMs");
  b.erase("sceneLoadMs");
  a.erase("log");  // names the temporary data folder
  b.erase("log");
  EXPECT_EQ(a, b);
}

TEST(SceneRuns, SandboxInAWindowLooksLikeTheHeadlessRun) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string shot = (fs::temp_directory_path() / ("thistledown-sandbox-" + std::to_string(::getpid()) + ".png")).string();
  json windowed = Play("Sandbox", 90, "", shot);
  json headless = Play("Sandbox", 90, "");
  ASSERT_TRUE(windowed.is_object() && headless.is_object()) << "a run failed";
  for (json* r : {&windowed, &headless}) {
    r->erase("frameMs");
    r->erase("sceneLoadMs");
    r->erase("log");
    (*r)["audio"].erase("silent");
    // Where things are on the screen follows its size (and the letters' place and size are
    // told only where they are drawn); what is there does not.
    (*r)["ui"].erase("size");
    for (const char* list : {"buttons", "texts"})
      for (auto& e : (*r)["ui"][list])
        for (const char* key : {"rect", "ink", "px"}) e.erase(key);
  }
  EXPECT_EQ(windowed, headless);
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 20000u);  // a real picture, not a blank one
  fs::remove(shot);
}

// The front door: no scene named, an empty data folder. The menu, the level select, Level1 to its
// exit, the stars and back, by touch and by keyboard alone.
class FirstLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(FirstLevel, FromTheMainMenuThroughLevel1AndBackToTheLevelSelect) {
  json saved;
  json r = Play("", 1960, GetParam(), "", &saved);
  ASSERT_TRUE(r.is_object()) << "the run failed";
  EXPECT_EQ(r["scene"], "World_1");
  EXPECT_EQ(r["deaths"], 0);
  int rated = 0;
  for (const auto& line : r["log"]) rated += line == "Number of Stars Awarded = 3" ? 1 : 0;
  EXPECT_EQ(rated, 1) << "Level1 rated once, with three stars";
  // Level1 keeps its stars in entry 0; the level after it is unlocked in entry 2.
  const json& table = r["record"]["levelData"];
  ASSERT_TRUE(table.is_array());
  EXPECT_EQ(table[0]["starsAwarded"], 3);
  EXPECT_TRUE(table[2]["isUnlocked"].get<bool>());
  EXPECT_FALSE(table[3]["isUnlocked"].get<bool>());
  EXPECT_EQ(saved["levelData"], table) << "the save file agrees with the record";
  EXPECT_EQ(saved["firstTimePlaying"], 7);
  // The level select: Level1 open; Level2, just opened, open and focused; Level3 still locked.
  EXPECT_EQ(r["ui"]["screen"], "Canvas/Levels");
  std::map<std::string, json> buttons;
  for (const auto& b : r["ui"]["buttons"]) buttons[b["path"]] = b;
  EXPECT_EQ(buttons["Canvas/Levels/1"]["label"], "1");
  EXPECT_FALSE(buttons["Canvas/Levels/1"]["focused"].get<bool>());
  EXPECT_EQ(buttons["Canvas/Levels/2"]["label"], "2");
  EXPECT_TRUE(buttons["Canvas/Levels/2"]["focused"].get<bool>());
  EXPECT_EQ(buttons["Canvas/Levels/3"]["label"], "");
  EXPECT_EQ(buttons["Canvas/Levels/btn_Back"]["label"], "Back");
  // The banner shows in the menus only; leaving the finished level shows one interstitial.
  const json& ads = r["ads"];
  EXPECT_EQ(ads["bannerSeenIn"], json::array({"MainMenu", "World_1"}));
  EXPECT_TRUE(ads["bannerVisible"].get<bool>());
  EXPECT_EQ(ads["interstitialsShown"], 1);
  EXPECT_EQ(ads["interstitialsClosed"], 1);
}

// Ads come between levels only: the banner in the menus, none while Level1 is played, and one
// interstitial when the finished level's Next button is pressed, closed by Cancel; then Level2
// loads and starts from its beginning.
TEST(SceneRuns, TheNextButtonShowsOneInterstitialBetweenLevels) {
  json r = Play("", 1960, "Game-first-level-next.input");
  ASSERT_TRUE(r.is_object()) << "the run failed";
  int rated = 0;
  for (const auto& line : r["log"]) rated += line == "Number of Stars Awarded = 3" ? 1 : 0;
  EXPECT_EQ(rated, 1) << "Level1 finished and rated once, with three stars";
  EXPECT_EQ(r["scene"], "Level2");
  EXPECT_FALSE(r["levelCompleted"].get<bool>());
  ASSERT_TRUE(r["player"].is_object());
  EXPECT_LT(r["player"]["position"][0].get<double>(), 5);
  EXPECT_EQ(r["deaths"], 0);
  const json& ads = r["ads"];
  EXPECT_EQ(ads["bannerSeenIn"], json::array({"MainMenu", "World_1"}));
  EXPECT_EQ(ads["interstitialsShown"], 1);
  EXPECT_EQ(ads["interstitialsClosed"], 1);
  EXPECT_FALSE(ads["interstitialShowing"].get<bool>());
}

// The whole game on a fresh data folder: the main menu, every level by its own replay with Next
// between them, back to the level select. Every level is rated with three stars and open, the
// save file agrees, and the player never died.
TEST(SceneRuns, TheWholeGamePlaysThroughFromTheMainMenu) {
  std::ifstream in(std::string(THISTLEDOWN_SOURCE_DIR) + "/tests/scenes/inputs/Game-all-levels.input");
  ASSERT_TRUE(in) << "Game-all-levels.input is missing (tools/scenes/make_game_input.py writes it)";
  int frames = 0;
  for (std::string line; std::getline(in, line);)
    if (const auto at = line.find("play it for "); at != std::string::npos) frames = std::stoi(line.substr(at + 12));
  ASSERT_GT(frames, 0) << "the input file does not say how long it plays";
  json saved;
  json r = Play("", frames, "Game-all-levels.input", "", &saved);
  ASSERT_TRUE(r.is_object()) << "the run failed";
  EXPECT_EQ(r["scene"], "World_1");
  EXPECT_EQ(r["deaths"], 0);
  int rated = 0;
  for (const auto& line : r["log"]) rated += line == "Number of Stars Awarded = 3" ? 1 : 0;
  EXPECT_EQ(rated, 13) << "every level rated once, with three stars";
  const json& table = r["record"]["levelData"];
  ASSERT_TRUE(table.is_array());
  ASSERT_GE(table.size(), 14u);
  // Level k keeps its stars in entry k - 1; its button reads entry k for the lock.
  for (int level = 1; level <= 13; ++level) {
    SCOPED_TRACE("Level" + std::to_string(level));
    EXPECT_EQ(table[level - 1]["starsAwarded"], 3);
    EXPECT_TRUE(table[level]["isUnlocked"].get<bool>());
  }
  EXPECT_EQ(saved["levelData"], table) << "the save file agrees with the record";
  // Each level counted its own coins (the last one's are left), while the score ran on.
  int score = 0;
  for (const auto& [scene, figures] : kReplayFigures) score += figures.score;
  EXPECT_EQ(r["record"]["coinCount"], kReplayFigures.at("Level13").coins);
  EXPECT_EQ(r["record"]["score"], score);
  std::map<std::string, json> buttons;
  for (const auto& b : r["ui"]["buttons"]) buttons[b["path"]] = b;
  for (int level = 1; level <= 13; ++level)
    EXPECT_EQ(buttons["Canvas/Levels/" + std::to_string(level)]["label"], std::to_string(level)) << "open on the level select";
  EXPECT_EQ(r["ads"]["interstitialsShown"], 13);
  EXPECT_EQ(r["ads"]["interstitialsClosed"], 13);
}

// Every menu screen from 4:3 to 21:9: no button or text leaves the screen or overlaps another
// (a button's own label aside), nor the banner over the menus. Texts under no screen count only
// where no panel of its own covers them.
struct MenuScreen {
  const char* name;
  const char* scene;
  int frames;  // long enough for the banner to load and any panel to slide in
  const char* input;
  const char* screen;      // the focus group that shows
  bool allPlayed = false;  // every level open and a long best time under each
};
void PrintTo(const MenuScreen& s, std::ostream* os) { *os << s.name; }

// A data folder where every level is open and has a best time of the widest kind.
Folder AllLevelsPlayed() {
  const fs::path dir = fs::temp_directory_path() / ("thistledown-open-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string tool = std::string(THISTLEDOWN_BINARY_DIR) + "/tools/save/thistledown-save";
  const std::string shown = (dir / "seed.json").string(), open = (dir / "open.json").string(), save = (dir / "game.dat").string();
  EXPECT_EQ(std::system((tool + " show " + THISTLEDOWN_SOURCE_DIR + "/assets/data/game.dat > " + shown).c_str()), 0);
  json record = json::parse(std::ifstream(shown));
  for (auto& entry : record["levelData"]) entry["isUnlocked"] = true;
  std::ofstream(open) << record.dump();
  EXPECT_EQ(std::system((tool + " write " + save + " < " + open).c_str()), 0);
  std::ifstream in(save, std::ios::binary);
  Folder f;
  f.put.emplace_back("game.dat", std::string(std::istreambuf_iterator<char>(in), {}));
  json times = {{"version", 1}, {"levels", json::object()}};
  for (int n = 1; n <= 13; ++n) times["levels"]["Level" + std::to_string(n)] = {{"ms", 599999 - n}};  // "9:59.9"
  f.put.emplace_back("best.json", times.dump());
  fs::remove_all(dir);
  return f;
}

class MenuLayout : public ::testing::TestWithParam<MenuScreen> {};

// In every language the game speaks: a longer translation must still fit its button.
TEST_P(MenuLayout, NothingLeavesTheScreenOrOverlaps) {
  const MenuScreen& s = GetParam();
  for (const char* language : {"en", "de", "fr"})
  for (const char* size : {"640x480", "960x540", "1600x600"}) {
    SCOPED_TRACE(std::string(language) + " " + size);
    Folder played = s.allPlayed ? AllLevelsPlayed() : Folder{};
    json r = Play(s.scene, s.frames, s.input, "", nullptr, size, &played, std::string("--language ") + language);
    ASSERT_TRUE(r.is_object()) << "the run failed";
    EXPECT_EQ(r["language"], language);
    if (s.allPlayed) {
      int times = 0;
      for (const auto& t : r["ui"]["texts"]) times += t["text"] == "9:59.9" ? 1 : 0;
      EXPECT_EQ(times, 13) << "a best time under every level";
    }
    const json& ui = r["ui"];
    ASSERT_EQ(ui["screen"], s.screen);
    const double w = ui["size"][0], h = ui["size"][1];
    EXPECT_EQ(std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)), size);
    struct Item {
      std::string path;
      double x, y, w, h;
    };
    std::vector<Item> items;
    auto add = [&](const std::string& path, const json& rect) {
      items.push_back({path, rect[0].get<double>(), rect[1].get<double>(), rect[2].get<double>(), rect[3].get<double>()});
    };
    for (const auto& b : ui["buttons"])
      if (!b["covered"].get<bool>()) add(b["path"], b["rect"]);
    for (const auto& t : ui["texts"])
      if (t["grouped"].get<bool>() || !ui["overlay"].get<bool>()) add(t["path"], t["rect"]);
    if (r["ads"]["bannerRect"].is_array()) add("the banner", r["ads"]["bannerRect"]);
    EXPECT_GE(items.size(), 3u);
    constexpr double kPx = 0.5;  // rounding
      // Each label's letters, as drawn, inside its button (and every text's on the screen).
    int inked = 0;
    for (const auto& t : ui["texts"]) {
      if (!t.contains("ink")) continue;
      ++inked;
      const json& k = t["ink"];
      const double kx = k[0], ky = k[1], kw = k[2], kh = k[3];
      EXPECT_TRUE(kx >= -kPx && ky >= -kPx && kx + kw <= w + kPx && ky + kh <= h + kPx)
          << t["path"] << " \"" << t["text"].get<std::string>() << "\" leaves the screen";
      for (const auto& b : ui["buttons"]) {
        const std::string path = t["path"], button = b["path"];
        if (path.rfind(button + "/", 0) != 0 || b["covered"].get<bool>()) continue;
        const json& br = b["rect"];
        const double bx = br[0], by = br[1], bw = br[2], bh = br[3];
        // A caption placed beside its icon button is not inside it.
        const json& tr = t["rect"];
        const double tx = tr[0], ty = tr[1], tw = tr[2], th = tr[3];
        if (!(tx >= bx - kPx && ty >= by - kPx && tx + tw <= bx + bw + kPx && ty + th <= by + bh + kPx)) continue;
        EXPECT_TRUE(kx >= bx - kPx && ky >= by - kPx && kx + kw <= bx + bw + kPx && ky + kh <= by + bh + kPx)
            << "\"" << t["text"].get<std::string>() << "\" (" << kw << " x " << kh << ") does not fit its button " << button << " ("
            << bw << " x " << bh << ")";
      }
    }
    EXPECT_GT(inked, 0) << "a run that draws measures its texts";
    for (const Item& a : items)
      EXPECT_TRUE(a.x >= -kPx && a.y >= -kPx && a.x + a.w <= w + kPx && a.y + a.h <= h + kPx)
          << a.path << " leaves the screen: " << a.x << ", " << a.y << ", " << a.w << " x " << a.h;
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        const Item &a = items[i], &b = items[j];
        if (b.path.rfind(a.path + "/", 0) == 0 || a.path.rfind(b.path + "/", 0) == 0) continue;  // a label in its button
        const bool overlap = a.x < b.x + b.w - kPx && b.x < a.x + a.w - kPx && a.y < b.y + b.h - kPx && b.y < a.y + a.h - kPx;
        EXPECT_FALSE(overlap) << a.path << " overlaps " << b.path;
      }
  }
}

// The best run's ghost: recorded by a finished attempt, kept with its time, played back in the
// next attempt, and never a change to what that attempt does.
TEST(SceneRuns, GhostOfTheBestRunPlaysBackAndChangesNothing) {
  Folder first;
  json r1 = Play("Level1", 1600, "Level1-complete.input", "", nullptr, "", &first);
  ASSERT_TRUE(r1.is_object()) << "the run failed";
  ASSERT_TRUE(r1["levelCompleted"].get<bool>());
  const long long ms = r1["bestTimes"]["Level1"].get<long long>();
  const long long frames = r1["levelCompletedFrame"].get<long long>() - r1["sceneFirstFrame"].get<long long>();
  EXPECT_NEAR(ms, frames * 1000 / 60, 100) << "the run's time is the game time to the exit";
  const long long recorded = r1["ghost"]["recorded"].get<long long>();
  EXPECT_NEAR(recorded, ms * 60 / 1000, 3) << "a sample each 1/60 s up to the exit";
  EXPECT_EQ(r1["ghost"]["bestFrames"], 0);
  EXPECT_EQ(r1["ghost"]["shownFrames"], 0);
  const json kept = json::parse(first.bestJson);
  ASSERT_TRUE(kept["levels"]["Level1"]["ghost"].is_string());
  EXPECT_LT(kept["levels"]["Level1"]["ghost"].get<std::string>().size(), static_cast<size_t>(recorded * 5))
      << "about three bytes a frame, in base64";
  auto texts = [](const json& r) {
    std::map<std::string, std::string> out;
    for (const auto& t : r["ui"]["texts"]) out[t["path"]] = t["text"];
    return out;
  };
  EXPECT_EQ(texts(r1)["HUD/PanelLevelComplete/txt_Best"], "New best!");

  // Again with that file: the ghost runs beside the player; and with the same time but no ghost.
  Folder withGhost{{{"best.json", first.bestJson}}, ""};
  json noGhostTimes = kept;
  noGhostTimes["levels"]["Level1"].erase("ghost");
  Folder withoutGhost{{{"best.json", noGhostTimes.dump()}}, ""};
  json r2 = Play("Level1", 1600, "Level1-complete.input", "", nullptr, "", &withGhost);
  json r3 = Play("Level1", 1600, "Level1-complete.input", "", nullptr, "", &withoutGhost);
  // The player's switch: the ghost is kept but not shown.
  Folder switchedOff{{{"best.json", first.bestJson}, {"settings.json", R"({"options": {"ghost": "off"}})"}}, ""};
  json r4 = Play("Level1", 1600, "Level1-complete.input", "", nullptr, "", &switchedOff);
  ASSERT_TRUE(r2.is_object() && r3.is_object() && r4.is_object()) << "a run failed";
  EXPECT_EQ(r2["ghost"]["bestFrames"], recorded);
  EXPECT_GE(r2["ghost"]["shownFrames"].get<long long>(), recorded - 2) << "shown through the whole attempt";
  EXPECT_EQ(r3["ghost"]["shownFrames"], 0);
  EXPECT_EQ(r4["ghost"]["bestFrames"], recorded);
  EXPECT_EQ(r4["ghost"]["shownFrames"], 0);
  const std::string best = texts(r2)["HUD/PanelLevelComplete/txt_Best"];
  EXPECT_EQ(best.rfind("Best 0:", 0), 0u) << best;
  EXPECT_EQ(texts(r2)["HUD/PanelLevelComplete/txt_Time"], "Time " + best.substr(5)) << "as fast is not a new best";
  for (json* r : {&r2, &r3, &r4}) {
    for (const char* timing : {"frameMs", "sceneLoadMs", "ghost"}) r->erase(timing);
    for (auto& line : (*r)["log"])  // each run has a data folder of its own
      if (const std::string l = line; l.rfind(fs::temp_directory_path().string(), 0) == 0) line = l.substr(l.rfind('/'));
  }
  EXPECT_EQ(r2, r3) << "the ghost changed the run: " << json::diff(r2, r3).dump();
  EXPECT_EQ(r2, r4) << "the switch changed the run: " << json::diff(r2, r4).dump();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MenuLayout,
    ::testing::Values(MenuScreen{"MainMenu", "MainMenu", 120, "", "Canvas/Menu"},
                      MenuScreen{"Settings", "MainMenu", 120, "Menu-settings.input", "Canvas/PanelSettings"},
                      MenuScreen{"Controls", "MainMenu", 120, "Menu-controls.input", "Canvas/PanelControls"},
                      MenuScreen{"Options", "MainMenu", 120, "Menu-options.input", "Canvas/PanelOptions"},
                      MenuScreen{"ResetQuestion", "MainMenu", 120, "Menu-confirm.input", "Canvas/PanelConfirm"},
                      MenuScreen{"QuitQuestion", "MainMenu", 120, "Menu-quit.input", "Canvas/PanelQuit"},
                      MenuScreen{"LevelSelect", "World_1", 120, "", "Canvas/Levels"},
                      MenuScreen{"LevelSelectAllPlayed", "World_1", 120, "", "Canvas/Levels", true},
                      MenuScreen{"Ending", "Ending", 120, "", "Canvas/Window"},
                      MenuScreen{"Pause", "Level1", 80, "Level1-pause.input", "HUD/PanelPause"},
                      MenuScreen{"LevelComplete", "Level1", 1500, "Level1-complete.input", "HUD/PanelLevelComplete"}),
    [](const ::testing::TestParamInfo<MenuScreen>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(ByTouchAndByKeys, FirstLevel,
                         ::testing::Values("Game-first-level.input", "Game-first-level-keys.input"));

}  // namespace

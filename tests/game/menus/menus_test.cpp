#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UISystem.h"
#include "game/LevelFixture.h"
#include "game/menus/BtnCtrl.h"
#include "game/menus/Ending.h"
#include "game/menus/LevelCompleteCtrl.h"
#include "game/menus/Navigation.h"
#include "game/menus/Settings.h"
#include "game/state/BestTimes.h"

namespace td {
namespace {

class Menus : public testing::LevelTest {
 protected:
  // The store's record in memory. While a level runs, the level works on GameCtrl's data instead.
  GameData& Record() { return *DataCtrl::instance->data; }
  // No range check: the index has to be one of the record's entries, which these tests take as 0
  // to 13.
  static LevelData& Entry(GameData& d, int i) { return *(*d.levelData)[static_cast<size_t>(i)]; }
  static const LevelData& Entry(const GameData& d, int i) { return *(*d.levelData)[static_cast<size_t>(i)]; }
  // Reads the file again on each call, so it shows what was really written and not what is in
  // memory.
  GameData Saved() { return BinaryFormatter::Deserialize(ReadBytes(SavePath())); }
  // The start is clamped to the length of the log, so a log that has become shorter gives an empty
  // list instead of an iterator past the end.
  std::vector<std::string> LogFrom(size_t first) {
    const auto& l = Log::Lines();
    return {l.begin() + static_cast<long>(std::min(first, l.size())), l.end()};
  }
  template <class T>
  T* Find(const std::string& path) {
    GameObject* go = engine->Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // The real assets, less one file: a listed level whose scene is not made yet.
  void WithoutAsset(const std::string& relative) {
    const std::string gone = engine->AssetsDir() + relative;
    // Both callbacks leave the file out: the reader throws as for any file that cannot be opened,
    // and the other one says it does not exist. Everything else still comes from disk.
    engine->SetAssetReader(
        [gone](const std::string& path) {
          std::ifstream in(path, std::ios::binary);
          if (path == gone || !in) throw std::runtime_error(path + ": cannot open file");
          std::ostringstream ss;
          ss << in.rdbuf();
          return ss.str();
        },
        [gone](const std::string& path) { return path != gone && static_cast<bool>(std::ifstream(path)); });
  }
};

// ---- first run and reset ---------------------------------------------------------------------

TEST_F(Menus, FirstRunSetsUpTheRecordAndLaterRunsOnlyMarkAndSave) {
  // 0 marks a record that has never been used. The values set next are leftovers that the setup
  // has to overwrite, except for the stars of entry 13.
  Record().firstTimePlaying = 0;
  Entry(Record(), 3).isUnlocked = true;
  Entry(Record(), 4).starsAwarded = 2;
  Entry(Record(), 13).starsAwarded = 2;
  Record().lives = 1;
  size_t mark = Log::Lines().size();
  engine->LoadSceneNow("MainMenu");
  Frames(1);
  // One line for each of the entries 0 to 12 as its stars are cleared, then the save and the
  // reading back, in this order.
  std::vector<std::string> expected(13, "Number of Stars Awarded = 0");
  expected.push_back("Data Saved");
  expected.push_back("Data Refreshed");
  EXPECT_EQ(LogFrom(mark), expected);
  GameData saved = Saved();
  EXPECT_EQ(saved.firstTimePlaying, 7);
  EXPECT_EQ(saved.lives, 9);
  EXPECT_TRUE(Entry(saved, 1).isUnlocked);
  for (int k = 2; k <= 13; ++k) EXPECT_FALSE(Entry(saved, k).isUnlocked) << k;
  for (int k = 0; k <= 12; ++k) EXPECT_EQ(Entry(saved, k).starsAwarded, 0) << k;
  EXPECT_EQ(Entry(saved, 13).starsAwarded, 2) << "entry 13's stars are not the setup's";
  EXPECT_EQ(Record(), saved) << "the store holds the record read back";

  // A later start: marked 12, saved and re-read; stars and flags stay.
  Entry(Record(), 0).starsAwarded = 3;
  // Progress made after the first run. The mark is now 7 and no longer 0, so the next start has to
  // leave this alone.
  Entry(Record(), 2).isUnlocked = true;
  mark = Log::Lines().size();
  engine->LoadSceneNow("MainMenu");
  Frames(1);
  EXPECT_EQ(LogFrom(mark), (std::vector<std::string>{"Data Saved", "Data Refreshed"}));
  saved = Saved();
  EXPECT_EQ(saved.firstTimePlaying, 12);
  EXPECT_EQ(Entry(saved, 0).starsAwarded, 3);
  EXPECT_TRUE(Entry(saved, 2).isUnlocked);
}

// Entries 0 and 1 keep their flags, 2 to 13 are locked, the stars of 0 to 12 cleared; then the
// level select opens. From a level the controller's save on leaving writes it; from the menu
// the store's record is written at once.
TEST_F(Menus, ResetProgressFromTheMenuAndFromALevel) {
  for (const char* from : {"MainMenu", "Sandbox"}) {
    SCOPED_TRACE(from);
    engine->LoadSceneNow(from);
    Frames(1);
    GameData& rec = GameCtrl::instance ? *GameCtrl::instance->data : Record();
    for (int k = 0; k <= 13; ++k) {
      Entry(rec, k).isUnlocked = true;
      Entry(rec, k).starsAwarded = 3;
    }
    GameCtrl::RecordFinish(4, 40, 30);
    GameObject* holder = engine->CreateObject("Reset");
    auto* changer = holder->AddComponent<SceneChanger>();
    changer->ResetProgress();
    EXPECT_TRUE(GameCtrl::RunFinishes().empty()) << "the ending's totals go with the stars";
    if (std::string(from) == "MainMenu") {
      const GameData now = Saved();
      EXPECT_EQ(Entry(now, 5).starsAwarded, 0) << "saved before the scene changes";
    }
    Frames(1);
    EXPECT_EQ(engine->activeScene().name, "World_1");
    const GameData saved = Saved();
    EXPECT_TRUE(Entry(saved, 0).isUnlocked);
    EXPECT_TRUE(Entry(saved, 1).isUnlocked);
    for (int k = 2; k <= 13; ++k) EXPECT_FALSE(Entry(saved, k).isUnlocked) << k;
    for (int k = 0; k <= 12; ++k) EXPECT_EQ(Entry(saved, k).starsAwarded, 0) << k;
    EXPECT_EQ(Entry(saved, 13).starsAwarded, 3);
  }
}

// The main menu's own buttons: Settings opens its panel, Reset progress asks first (the focus on
// Keep), Keep closes the question and changes nothing, Reset clears and opens the level select.
TEST_F(Menus, MainMenuResetAsksFirst) {
  engine->LoadSceneNow("MainMenu");
  Frames(1);
  // Set after the menu has loaded, because the first run's setup would clear it.
  Entry(Record(), 0).starsAwarded = 3;
  Entry(Record(), 2).isUnlocked = true;
  UISystem& ui = *engine->GetSystem<UISystem>();
  // A failed ASSERT returns from this lambda only, but it does prevent the click on a null button.
  auto click = [&](const std::string& path) {
    Button* b = Find<Button>(path);
    ASSERT_NE(b, nullptr) << path;
    b->Click();
    Frames(1);
  };
  EXPECT_EQ(ui.Focused()->gameObject()->name, "btn_Play");
  click("Canvas/Menu/btn_Settings");
  EXPECT_EQ(ui.Focused()->gameObject()->name, "btn_Sound");
  click("Canvas/PanelSettings/Window/btn_Reset");
  EXPECT_EQ(ui.Focused()->gameObject()->name, "btn_No");
  click("Canvas/PanelConfirm/Window/btn_No");
  // Find passes over inactive objects, so a closed panel comes back as null.
  EXPECT_FALSE(engine->Find("Canvas/PanelConfirm"));
  EXPECT_EQ(Entry(Saved(), 0).starsAwarded, 0) << "the first run's setup saved a clean record";
  // The 3 was put in memory and never saved, so memory says 3 while the file says 0. Had Keep
  // cleared or saved anything, one of the two would differ.
  EXPECT_EQ(Entry(Record(), 0).starsAwarded, 3) << "Keep changes nothing";
  click("Canvas/PanelSettings/Window/btn_Reset");
  click("Canvas/PanelConfirm/Window/btn_Yes");
  EXPECT_EQ(engine->activeScene().name, "World_1");
  const GameData saved = Saved();
  EXPECT_EQ(Entry(saved, 0).starsAwarded, 0);
  EXPECT_FALSE(Entry(saved, 2).isUnlocked);
}

// Sound and music switches of the menu are kept at once: a player who quits from the menu
// keeps them.
TEST_F(Menus, MenuSwitchesAreSavedAtOnce) {
  engine->LoadSceneNow("MainMenu");
  Frames(1);
  Find<Button>("Canvas/Menu/btn_Settings")->Click();
  Frames(1);
  Find<Button>("Canvas/PanelSettings/Window/btn_Music")->Click();
  // The file is read straight after the click, with no frame in between, so the click itself has
  // to do the saving.
  EXPECT_FALSE(Saved().playMusic);
  EXPECT_FALSE(engine->Find("BGMusic"));
  Find<Button>("Canvas/PanelSettings/Window/btn_Sound")->Click();
  EXPECT_FALSE(Saved().playSound);
  EXPECT_EQ(Find<Image>("Canvas/PanelSettings/Window/btn_Sound")->sprite.name, "btn_sound_off");
}

// The volume buttons step the player's levels by a tenth, on the steps' grid, between silence
// and full, and the bars and percentages show them; full screen shows off where there is no
// window and its switch does nothing there.
TEST_F(Menus, SettingsVolumeButtonsStepTheLevelsAndShowThem) {
  engine->LoadSceneNow("MainMenu");
  Frames(1);
  Find<Button>("Canvas/Menu/btn_Settings")->Click();
  Frames(1);
  ASSERT_NE(audio, nullptr);
  const std::string W = "Canvas/PanelSettings/Window/";
  const struct {
    const char* button;
    int presses;
    float effectsBefore;  // <0: as it is
    float music, effects;
    const char* musicShown;
    const char* effectsShown;
  } steps[] = {
      {"btn_MusicQuieter", 1, -1, 0.9f, 1, "90%", "100%"},
      {"btn_MusicLouder", 3, -1, 1, 1, "100%", "100%"},        // no louder than full
      {"btn_MusicQuieter", 12, -1, 0, 1, "0%", "100%"},        // nor quieter than silence
      {"btn_EffectsQuieter", 1, 0.35f, 0, 0.3f, "0%", "30%"},  // back onto the grid
      {"btn_EffectsLouder", 2, -1, 0, 0.5f, "0%", "50%"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.button) + " x" + std::to_string(s.presses));
    if (s.effectsBefore >= 0) audio->SetEffectsVolume(s.effectsBefore);
    for (int i = 0; i < s.presses; ++i) Find<Button>(W + s.button)->Click();
    Frames(1);
    EXPECT_NEAR(audio->musicVolume(), s.music, 1e-6);
    EXPECT_NEAR(audio->effectsVolume(), s.effects, 1e-6);
    EXPECT_NEAR(Find<Slider>(W + "MusicBar")->value, s.music, 1e-6);
    EXPECT_NEAR(Find<Slider>(W + "EffectsBar")->value, s.effects, 1e-6);
    EXPECT_EQ(Find<Text>(W + "MusicValue")->text, s.musicShown);
    EXPECT_EQ(Find<Text>(W + "EffectsValue")->text, s.effectsShown);
  }
  EXPECT_EQ(Find<Text>(W + "btn_Fullscreen/Label")->text, "Full screen: Off");
  Find<Button>(W + "btn_Fullscreen")->Click();
  Frames(1);
  EXPECT_EQ(Find<Text>(W + "btn_Fullscreen/Label")->text, "Full screen: Off");
}

// The window sizes offered are the list's that fit the display; each press goes to the next
// larger, round to the smallest, and a size of the player's own goes on to the next larger.
TEST(WindowSizes, TheListFitsTheDisplayAndStepsRound) {
  using Size = std::pair<int, int>;
  const struct {
    Size display;
    size_t offered;
  } fits[] = {{{1920, 1080}, 4}, {{1920, 1050}, 3}, {{1366, 768}, 2}, {{1280, 720}, 2}, {{800, 600}, 0}};
  for (const auto& f : fits) {
    SCOPED_TRACE(std::to_string(f.display.first) + "x" + std::to_string(f.display.second));
    const auto sizes = OptionsCtrl::SizesThatFit(f.display);
    ASSERT_EQ(sizes.size(), f.offered);
    for (const Size& s : sizes) EXPECT_TRUE(s.first <= f.display.first && s.second <= f.display.second);
  }
  const auto sizes = OptionsCtrl::SizesThatFit({1600, 900});
  const struct {
    Size now, next;
  } steps[] = {{{960, 540}, {1280, 720}},  {{1280, 720}, {1600, 900}}, {{1600, 900}, {960, 540}},
               {{1100, 700}, {1280, 720}}, {{3000, 2000}, {960, 540}}, {{640, 360}, {960, 540}}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.now.first) + "x" + std::to_string(s.now.second));
    EXPECT_EQ(OptionsCtrl::SizeAfter(sizes, s.now), s.next);
  }
  EXPECT_EQ(OptionsCtrl::SizeAfter({}, {700, 400}), Size(700, 400)) << "nothing fits: the size stays";
}

// Without a window (headless) the button shows the picture's size and changes nothing.
TEST_F(Menus, TheWindowSizeButtonDoesNothingWithoutAWindow) {
  engine->LoadSceneNow("MainMenu");
  Frames(1);
  Find<Button>("Canvas/Menu/btn_Settings")->Click();
  Frames(1);
  const std::string label = "Canvas/PanelSettings/Window/btn_WindowSize/Label";
  const std::string before = Find<Text>(label)->text;
  EXPECT_EQ(before.rfind("Window: ", 0), 0u) << before;
  Find<Button>("Canvas/PanelSettings/Window/btn_WindowSize")->Click();
  Frames(1);
  EXPECT_EQ(Find<Text>(label)->text, before);
}

// An Options page button shows its option and steps it; another view of the same option (a
// value loaded from settings.json) shows at the next frame; a scene naming an option the game
// never declared is refused with the field named.
TEST_F(Menus, OptionButtonsShowAndStepTheirOption) {
  PlayerOptions::Declare("testFeel", {"off", "soft", "on"}, "on");
  Load(R"({"name": "Opt", "components": [{"type": "OptionButton", "fields": {
      "option": "testFeel", "caption": "Feel", "label": "Opt/Label:Text", "names": ["Off", "Soft", "Full"]}}],
      "children": [{"name": "Label", "components": [{"type": "Text"}]}]})");
  Frames(1);
  auto* button = Find<OptionButton>("Opt");
  ASSERT_NE(button, nullptr);
  const auto label = [&] { return Find<Text>("Opt/Label")->Shown(); };
  EXPECT_EQ(label(), "Feel: Full");
  button->Next();
  EXPECT_EQ(engine->options().Get("testFeel"), "off");
  EXPECT_EQ(label(), "Feel: Off");
  button->Previous();
  EXPECT_EQ(label(), "Feel: Full");
  engine->options().Load(Json{{"testFeel", "soft"}});
  Frames(1);
  EXPECT_EQ(label(), "Feel: Soft");

  // In the player's language: the caption, the value and the colon as the catalog spaces it.
  Load(R"({"name": "Lang", "components": [{"type": "OptionButton", "fields": {
      "option": "language", "caption": "Language", "label": "Lang/Label:Text",
      "names": ["Automatic", "English", "Deutsch", "Français"]}}],
      "children": [{"name": "Label", "components": [{"type": "Text"}]}]})");
  Frames(1);
  ASSERT_TRUE(engine->SetLanguage("fr"));
  EXPECT_EQ(Find<Text>("Lang/Label")->Shown(), "Langue : Automatique");
  Find<OptionButton>("Lang")->Next();
  EXPECT_EQ(Find<Text>("Lang/Label")->Shown(), "Langue : English");
  EXPECT_EQ(engine->options().Get("language"), "en");
  ASSERT_TRUE(engine->SetLanguage("en"));
  EXPECT_EQ(Find<Text>("Lang/Label")->Shown(), "Language: English");

  try {
    Load(R"({"name": "Bad", "components": [{"type": "OptionButton", "fields": {"option": "testFeeling"}}]})");
    ADD_FAILURE() << "an undeclared option was taken";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("no option named 'testFeeling'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("option"), std::string::npos) << e.what();
  }
}

// ---- the level-complete panel ------------------------------------------------------------------

struct StarCase {
  const char* name;
  // Coins collected, then the coin counts set for three, two and one star.
  int coins, three, two, one;
  int stars;    // stored afterwards (-1: left as it was)
  int golden;   // star slots turned golden
  bool checks;  // CheckLevelStatus runs
};

// The parameter interface adds a StarCase for the TEST_P cases; the plain TEST_F further down
// shares the setup but has no parameter to ask for.
class LevelComplete : public Menus, public ::testing::WithParamInterface<StarCase> {
 protected:
  void SetUp() override {
    Menus::SetUp();
    engine->LoadSceneNow("Sandbox");
    Frames(1);
    // The panel does not start until the level is completed, so the settings made here are in
    // place when it reads them.
    panel = GameCtrl::instance->ui.levelCompleteMenu->GetComponent<LevelCompleteCtrl>();
    panel->levelNumber = 4;
    panel->animStartDelay = 0.5f;  // 30 frames
    panel->animDelay = 0.25f;      // 15 frames
    panel->ScoreForNextLevel = 100;
    // Three stars are stored beforehand so that every outcome can be told apart: 1 or 2 shows that
    // a worse visit overwrites a better one, and a remaining 3 that nothing was written.
    Entry(level(), 4).starsAwarded = 3;  // an earlier, better visit
    Entry(level(), 6).isUnlocked = false;
  }
  // The running level's record, not the store's.
  GameData& level() { return *GameCtrl::instance->data; }
  std::string Slot(int i) {
    const Image* img = (i == 1 ? panel->Star1 : i == 2 ? panel->Star2 : panel->Star3).Get();
    return img->sprite.name;
  }
  int Golden() {
    int n = 0;
    for (int i = 1; i <= 3; ++i) n += Slot(i) == "star_full" ? 1 : 0;
    return n;
  }
  LevelCompleteCtrl* panel = nullptr;
};

TEST_P(LevelComplete, StarsFromTheCoinCountAndTheTimeline) {
  const StarCase& c = GetParam();
  panel->ScoreForThreeStars = c.three;
  panel->ScoreForTwoStars = c.two;
  panel->ScoreForOneStar = c.one;
  level().coinCount = c.coins;
  level().score = 100;  // exactly enough for the next level
  panel->btnNext->interactable = false;
  GameCtrl::instance->LevelComplete();
  Frames(1);  // the panel starts
  EXPECT_EQ(panel->txtScore->text, std::to_string(c.coins));
  EXPECT_EQ(Entry(level(), 4).starsAwarded, c.stars < 0 ? 3 : c.stars);
  // Written at once, and again once the next level opens: nothing waits for the level to be left.
  EXPECT_EQ(Entry(Saved(), 4).starsAwarded, c.stars < 0 ? 3 : c.stars);
  // T = 0.5 s, D = 0.25 s: slot k turns golden at T + (k-1)D; the check 1.2 s after the last.
  const int T = 30, D = 15;
  int elapsed = 1;
  auto until = [&](int frame) {
    Frames(frame - elapsed);
    elapsed = frame;
  };
  until(T - 1);
  EXPECT_EQ(Golden(), 0);
  for (int k = 1; k <= c.golden; ++k) {
    until(T + (k - 1) * D + 1);
    EXPECT_EQ(Golden(), k) << "at T + " << (k - 1) << "D";
  }
  const int check = T + c.golden * D + 72;
  until(check - 1);
  EXPECT_FALSE(panel->btnNext->interactable);
  until(check + 1);
  EXPECT_EQ(Golden(), c.golden);
  EXPECT_EQ(panel->btnNext->interactable, c.checks);
  EXPECT_EQ(Entry(level(), 6).isUnlocked, c.checks) << "the entry after the next one opens";
  EXPECT_EQ(Entry(Saved(), 6).isUnlocked, c.checks);
}

// The rows are chosen at the edges of the bounds. Two and three stars start at their bound: 6
// gives two, 9 still two, 10 three. One star works the other way and takes a count above zero up
// to its bound: 3 with a bound of 3 gets it, 4 does not and falls in the gap before 6, and 10 with
// a bound of 12 gets it on top of the three-star rule.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, LevelComplete,
    ::testing::Values(StarCase{"NoCoins", 0, 10, 6, 5, -1, 0, false}, StarCase{"BetweenOneAndTwo", 4, 10, 6, 3, -1, 0, false},
                      StarCase{"ExactlyOne", 3, 10, 6, 3, 1, 1, true}, StarCase{"ExactlyTwo", 6, 10, 6, 5, 2, 2, true},
                      StarCase{"BelowThree", 9, 10, 6, 5, 2, 2, true}, StarCase{"ExactlyThree", 10, 10, 6, 5, 3, 3, true},
                      // One-star bound over the three-star one: both rules hold, the record ends
                      // with 1 and the animation is started twice over the three-star flags.
                      StarCase{"OverlappingSettings", 10, 10, 6, 12, 1, 3, true}),
    [](const auto& test) { return std::string(test.param.name); });

// The ending adds up the time each level's exit was reached (the time its panel shows), not the
// time the panel came up after it.
TEST_F(LevelComplete, TheEndingCountsTheTimeTheExitWasReached) {
  GameCtrl::ClearRunFinishes();
  GameCtrl& level = *GameCtrl::instance;
  Frames(90);
  level.LevelComplete();
  const double reached = level.CompletedSeconds();
  Frames(30);
  ASSERT_EQ(GameCtrl::RunFinishes().count(4), 1u);
  EXPECT_GT(level.LevelSeconds(), reached + 0.4);
  EXPECT_EQ(GameCtrl::RunFinishes().at(4).seconds, reached);
  EXPECT_EQ(panel->txtTime->Shown(), "Time " + FormatRunTime(std::llround(reached * 1000)));
  GameCtrl::ClearRunFinishes();
}

TEST_F(LevelComplete, ScoreBelowTheNextLevelsKeepsItShutAndTestModeKeepsTheEditorScore) {
  panel->ScoreForThreeStars = 3;
  panel->ScoreForTwoStars = 2;
  panel->ScoreForOneStar = 1;
  // In test mode the panel keeps its own score of 99, one short of the 100 needed. Had it taken
  // the level's 5000, the next level would open.
  panel->testMode = true;
  panel->score = 99;
  level().score = 5000;
  level().coinCount = 1;
  // Open beforehand, so that finding it shut shows the check ran and closed it.
  panel->btnNext->interactable = true;
  GameCtrl::instance->LevelComplete();
  // One star: the check is due at 30 + 15 + 72 = 117, and this stops one frame after it.
  Frames(30 + 15 + 73);
  EXPECT_EQ(panel->score, 99);
  EXPECT_EQ(Entry(level(), 4).starsAwarded, 1);
  EXPECT_FALSE(panel->btnNext->interactable);
  EXPECT_FALSE(Entry(level(), 6).isUnlocked);
}

// Level N keeps its stars in entry N - 1 whatever N is (a designer's Level14 in entry 13 of a
// table grown to the project's levels); a practice panel (-1) rates the run and keeps nothing.
TEST_F(LevelComplete, StarsGoToTheLevelsOwnEntryAndAPracticePanelKeepsNone) {
  for (const int entry : {13, -1}) {
    SCOPED_TRACE("levelNumber " + std::to_string(entry));
    engine->LoadSceneNow("Sandbox");
    Frames(1);
    panel = GameCtrl::instance->ui.levelCompleteMenu->GetComponent<LevelCompleteCtrl>();
    auto& table = *level().levelData;
    while (table.size() < 15) table.push_back(LevelData{.levelNumber = static_cast<int>(table.size())});
    for (auto& e : table) e->starsAwarded = 0;
    GameCtrl::ClearRunFinishes();
    panel->levelNumber = entry;
    panel->ScoreForThreeStars = 3;
    panel->ScoreForTwoStars = 2;
    panel->ScoreForOneStar = 1;
    level().coinCount = 5;
    GameCtrl::instance->LevelComplete();
    Frames(30 + 15 * 3 + 73);
    int kept = 0;
    for (const auto& e : table) kept += e->starsAwarded;
    EXPECT_EQ(Golden(), 3) << "the panel rates the run either way";
    EXPECT_EQ(kept, entry < 0 ? 0 : 3);
    if (entry >= 0) {
      EXPECT_EQ(Entry(level(), entry).starsAwarded, 3);
    }
    EXPECT_EQ(GameCtrl::RunFinishes().count(entry), entry < 0 ? 0u : 1u);
  }
}

// ---- the level select -----------------------------------------------------------------------

TEST_F(Menus, LevelButtonsShowEntryNMinusOnesStarsAndEntryNsFlag) {
  // Button N shows the stars of entry N-1 and the flag of entry N. Level2 has no scene file.
  WithoutAsset("scenes/Level2.json");
  for (int k = 0; k <= 13; ++k) Entry(Record(), k) = LevelData{k, false, 0};
  Record().firstTimePlaying = 12;
  Entry(Record(), 1).isUnlocked = true;
  Entry(Record(), 0).starsAwarded = 2;
  Entry(Record(), 2).isUnlocked = true;  // button 2: unlocked, but no scene
  Entry(Record(), 1).starsAwarded = 3;
  Entry(Record(), 3).starsAwarded = 3;  // button 4: stars stored but locked
  engine->LoadSceneNow("World_1");
  Frames(1);
  // Earned "*", an outline for one not yet earned "o", none ".".
  auto stars = [&](const std::string& b) {
    std::string s;
    for (int i = 1; i <= 3; ++i) {
      const Image* star = Find<Image>("Canvas/Levels/" + b + "/Star" + std::to_string(i));
      s += !star ? "." : star->sprite.name == "star_small_empty" ? "o" : "*";
    }
    return s;
  };
  auto image = [&](const std::string& b) { return Find<Image>("Canvas/Levels/" + b)->overrideSprite.name; };
  auto label = [&](const std::string& b) { return Find<Text>("Canvas/Levels/" + b + "/Label")->text; };
  EXPECT_EQ(stars("1"), "**o");
  EXPECT_EQ(image("1"), "");
  EXPECT_EQ(label("1"), "1");
  EXPECT_TRUE(engine->Find("Canvas/Levels/13/BossMark")) << "the boss level is marked";
  for (const char* b : {"2", "4"}) {
    SCOPED_TRACE(b);
    EXPECT_EQ(stars(b), "...");
    EXPECT_EQ(image(b), "level_button_locked");
    EXPECT_EQ(label(b), "");
  }
  EXPECT_EQ(engine->GetSystem<UISystem>()->Focused()->gameObject()->name, "1") << "the highest level that can be played";

  // A locked button takes the focus and clicks, and does nothing; an open one shows the
  // loading panel before its level loads.
  Find<Button>("Canvas/Levels/4")->Click();
  Frames(1);
  EXPECT_EQ(engine->activeScene().name, "World_1");
  EXPECT_FALSE(engine->Find("Canvas/PanelLoading"));
  Find<Button>("Canvas/Levels/1")->Click();
  EXPECT_TRUE(engine->Find("Canvas/PanelLoading")) << "shown before the scene change";
  EXPECT_TRUE(engine->SceneLoadPending());
}

TEST_F(Menus, StarCountsOutsideZeroToThreeLeaveTheStarsAsTheSceneHasThem) {
  // Open and not yet rated: three outlines.
  Entry(Record(), 0).starsAwarded = 0;
  Entry(Record(), 1).isUnlocked = true;
  engine->LoadSceneNow("World_1");
  Frames(1);
  for (int i = 1; i <= 3; ++i) {
    const Image* star = Find<Image>("Canvas/Levels/1/Star" + std::to_string(i));
    ASSERT_NE(star, nullptr) << i;
    EXPECT_EQ(star->sprite.name, "star_small_empty") << i;
  }
  Entry(Record(), 0).starsAwarded = 7;
  engine->LoadSceneNow("World_1");
  Frames(1);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(engine->Find("Canvas/Levels/1/Star" + std::to_string(i))) << i;
  Find<Button>("Canvas/Levels/1")->Click();
  EXPECT_TRUE(engine->SceneLoadPending()) << "still clickable";
}

// After the last level: the ending shows the stars kept in the record and the coins and time of
// the attempts that finished each level, and its button (or Escape) goes to the level select.
TEST_F(Menus, TheEndingShowsTheTotalsAndGoesToTheLevelSelect) {
  struct Case {
    int finished;  // levels finished since the start, each with 40 coins in 30.5 s
    const char* coins;
    const char* time;
    const char* note;
  } cases[] = {{13, "Coins: 520", "Time: 6:36", ""},
               {2, "Coins: 80", "Time: 1:01", "Coins and time of the 2 levels finished since the game started"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finished);
    for (int k = 0; k <= 13; ++k) Entry(Record(), k).starsAwarded = k < 13 ? (k % 2 ? 2 : 3) : 3;  // 33 in the game's 13
    GameCtrl::ClearRunFinishes();
    for (int k = 0; k < c.finished; ++k) GameCtrl::RecordFinish(k, 40, 30.5);
    GameCtrl::RecordFinish(13, 99, 99);  // a level past the game's thirteen is not in its totals
    engine->LoadSceneNow("Ending");
    Frames(1);
    EXPECT_EQ(Find<Text>("Canvas/Window/txt_Stars")->Shown(), "Stars: 33 of 39");
    EXPECT_EQ(Find<Text>("Canvas/Window/txt_Coins")->Shown(), c.coins);
    EXPECT_EQ(Find<Text>("Canvas/Window/txt_Time")->Shown(), c.time);
    EXPECT_EQ(Find<Text>("Canvas/Window/txt_Note")->Shown(), c.note);
    input->SetScripted("Cancel", 1.0f);
    Frames(1);
    input->SetScripted("Cancel", 0.0f);
    Frames(1);
    EXPECT_EQ(engine->activeScene().name, "World_1");
  }
  GameCtrl::ClearRunFinishes();
  EXPECT_EQ(EndingCtrl::Clock(3725.9), "1:02:05");
}

// ---- navigation and settings ----------------------------------------------------------------

// Escape is both Pause and Cancel: it pauses a level, and on the pause panel it resumes once
// (the panel's Cancel), not resumes and pauses again.
TEST_F(Menus, EscapePausesAndResumesALevel) {
  engine->LoadSceneNow("Sandbox");
  Frames(1);
  GameCtrl& level = *GameCtrl::instance;
  // Sets both actions, as the one key does, and runs a frame for each state, so a press and a
  // release take two frames.
  auto escape = [&](bool down) {
    input->SetScripted("Pause", down ? 1.0f : 0.0f);
    input->SetScripted("Cancel", down ? 1.0f : 0.0f);
    Frames(1);
  };
  escape(true);
  escape(false);
  EXPECT_FALSE(level.ui.pause->gameObject()->activeSelf()) << "the pause panel is on its way in";
  // Time for the panel to slide in; the level counts as paused once it has arrived.
  Frames(70);
  EXPECT_TRUE(level.IsPaused());
  EXPECT_EQ(engine->GetSystem<UISystem>()->Focused()->gameObject()->name, "btn_Resume");
  escape(true);
  escape(false);
  Frames(2);
  // If the same press had also reached Pause, the level would be paused again here.
  EXPECT_FALSE(level.IsPaused());
  EXPECT_TRUE(level.ui.pause->gameObject()->activeSelf());
  EXPECT_EQ(engine->timeScale(), 1.0f);
  // Nothing pauses once the level is finished (Pause alone: Escape's Cancel would leave the level).
  level.LevelComplete();
  input->SetScripted("Pause", 1.0f);
  Frames(1);
  input->SetScripted("Pause", 0.0f);
  // The same wait that was long enough for a pause before, so a delayed one would show too.
  Frames(70);
  EXPECT_FALSE(level.IsPaused());
  EXPECT_EQ(engine->timeScale(), 1.0f);
}

// Pause pressed while running and jumping: the level stops on the press, and the keys held or
// pressed during the slide neither move the player nor reach the panel; once it is up, a new
// push moves its focus.
TEST_F(Menus, PauseStopsTheLevelOnThePressAndTheSlideTakesNoKeys) {
  engine->LoadSceneNow("Sandbox");
  Frames(1);
  GameCtrl& level = *GameCtrl::instance;
  GameObject* player = engine->FindWithTag("Player");
  auto* ui = engine->GetSystem<UISystem>();
  input->SetScripted("Horizontal", 1.0f);
  Frames(20);
  input->SetScripted("Pause", 1.0f);
  Frames(1);
  input->SetScripted("Pause", 0.0f);
  EXPECT_EQ(engine->timeScale(), 0.0f) << "stopped on the press";
  EXPECT_FALSE(level.IsPaused());
  const Vec3 at = player->transform()->position();
  const float left = level.TimeLeft();
  for (const char* key : {"Jump", "Submit"}) {  // Space is both
    input->SetScripted(key, 1.0f);
  }
  Frames(5);
  for (const char* key : {"Jump", "Submit"}) input->SetScripted(key, 0.0f);
  Frames(20);
  EXPECT_EQ(player->transform()->position(), at);
  EXPECT_EQ(level.TimeLeft(), left);
  EXPECT_FALSE(level.IsPaused()) << "still sliding in";
  Frames(20);  // 0.75 s since the press: the panel is up
  EXPECT_TRUE(level.IsPaused());
  EXPECT_EQ(engine->Find("HUD/PanelPause")->GetComponent<RectTransform>()->anchoredPosition.y, 0);
  EXPECT_EQ(player->transform()->position(), at);
  ASSERT_NE(ui->Focused(), nullptr);
  EXPECT_EQ(ui->Focused()->gameObject()->name, "btn_Resume") << "the held run did not move the focus";
  EXPECT_TRUE(Record().playSound);
  EXPECT_TRUE(Record().playMusic);
  Frames(60);
  EXPECT_EQ(ui->Focused()->gameObject()->name, "btn_Resume") << "nor does it repeat into the panel";
  input->SetScripted("Horizontal", 0.0f);
  Frames(1);
  input->SetScripted("Horizontal", 1.0f);
  Frames(1);
  EXPECT_EQ(ui->Focused()->gameObject()->name, "btn_Levels") << "a new push does";
}

// The pause panel's ways out: Restart reloads the level and costs no life; Levels goes to the
// level select, saving the record as leaving a level does.
TEST_F(Menus, ThePausePanelRestartsForFreeOrGoesToTheLevelSelect) {
  for (const char* button : {"btn_Restart", "btn_Levels"}) {
    SCOPED_TRACE(button);
    engine->LoadSceneNow("Sandbox");
    Frames(1);
    const int lives = Record().lives;
    GameCtrl::instance->ShowPausePanel();
    Frames(50);
    ASSERT_TRUE(GameCtrl::instance->IsPaused());
    Record().score = 4321;
    const size_t mark = Log::Lines().size();
    Find<Button>(std::string("HUD/PanelPause/") + button)->Click();
    Frames(2);
    const bool restart = std::string(button) == "btn_Restart";
    EXPECT_EQ(engine->activeScene().name, restart ? "Sandbox" : "World_1");
    EXPECT_EQ(engine->timeScale(), 1.0f);
    EXPECT_EQ(Record().lives, lives);
    EXPECT_EQ(Saved().score, 4321);
    EXPECT_EQ(Saved().lives, lives);
    const auto lines = LogFrom(mark);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Data Saved"), lines.end());
    if (restart) {
      EXPECT_FALSE(GameCtrl::instance->IsPaused());
      EXPECT_FALSE(GameCtrl::instance->Pausing());
    }
  }
}

// Escape on the main menu asks whether to quit (as the Quit button does) and quits only when
// told; on the game-over panel it goes to the level select, saving the record.
TEST_F(Menus, EscapeAsksBeforeQuittingAndLeavesGameOverForTheLevelSelect) {
  auto escape = [&] {
    input->SetScripted("Cancel", 1.0f);
    Frames(1);
    input->SetScripted("Cancel", 0.0f);
    Frames(1);
  };
  auto* ui = engine->GetSystem<UISystem>();
  engine->LoadSceneNow("MainMenu");
  Frames(1);
  escape();
  ASSERT_TRUE(engine->Find("Canvas/PanelQuit"));
  EXPECT_EQ(ui->Focused()->gameObject()->name, "btn_No") << "staying is the safe choice";
  EXPECT_FALSE(platform::QuitRequested());
  escape();  // Escape again: stays
  EXPECT_FALSE(engine->Find("Canvas/PanelQuit"));
  EXPECT_FALSE(platform::QuitRequested());
  Find<Button>("Canvas/Menu/btn_Quit")->Click();
  ASSERT_TRUE(engine->Find("Canvas/PanelQuit")) << "the button asks too";
  EXPECT_FALSE(platform::QuitRequested());
  Find<Button>("Canvas/PanelQuit/Window/btn_Yes")->Click();
  EXPECT_TRUE(platform::QuitRequested());
  platform::ClearQuitRequest();

  engine->LoadSceneNow("Sandbox");
  Frames(1);
  GameCtrl::instance->GameOver();
  Frames(60);
  Record().score = 777;
  escape();
  Frames(1);
  EXPECT_EQ(engine->activeScene().name, "World_1");
  EXPECT_EQ(Saved().score, 777);
}

TEST_F(Menus, ALoadOfAListedSceneWithNoFileIsLoggedOnceAndTheScreenStays) {
  WithoutAsset("scenes/Level2.json");
  engine->LoadSceneNow("World_1");
  Frames(1);
  GameObject* holder = engine->CreateObject("Nav");
  auto* changer = holder->AddComponent<SceneChanger>();
  const size_t mark = Log::Lines().size();
  changer->LoadScene("Level2");
  // The first frame takes up the request and the second shows that it is not tried and logged
  // again.
  Frames(2);
  const auto lines = LogFrom(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("scenes/Level2.json"), std::string::npos) << lines[0];
  EXPECT_EQ(engine->activeScene().name, "World_1");
  // The failed request must not stay pending, or it would be in the way of the next load.
  EXPECT_FALSE(engine->SceneLoadPending());
  changer->LoadScene("Sandbox");  // the same button works for a scene that is there
  Frames(1);
  EXPECT_EQ(engine->activeScene().name, "Sandbox");
}

TEST_F(Menus, LoadCurrentSceneRestartsTheLevelFromItsStart) {
  engine->LoadSceneNow("Sandbox");
  Frames(1);
  GameObject* player = engine->FindWithTag("Player");
  const Vec3 start = player->transform()->position();
  player->transform()->SetPosition({12, 5, 0});
  // Changes the position and the record, so the scene has to be loaded afresh to bring the player
  // back to the start.
  GameCtrl::instance->data->coinCount = 4;
  engine->CreateObject("Nav")->AddComponent<SceneChanger>()->LoadCurrentScene();
  Frames(1);
  EXPECT_EQ(engine->activeScene().name, "Sandbox");
  // The player is looked up again, because the pointer from before belongs to the scene that is
  // gone.
  EXPECT_EQ(engine->FindWithTag("Player")->transform()->position().x, start.x);
  EXPECT_FALSE(engine->Find("Nav")) << "the old scene's objects are gone";
}

TEST_F(Menus, ASecondLoadingCtrlNeverBecomesTheSharedOne) {
  // The panels are checked through the returned roots, in the order written here, because Find
  // does not see inactive objects.
  auto roots = Load(R"({"name": "PanelA", "active": false}, {"name": "PanelB", "active": false},
      {"name": "First", "components": [{"type": "LoadingCtrl", "fields": {"panelLoading": "PanelA"}}]},
      {"name": "Second", "components": [{"type": "LoadingCtrl", "fields": {"panelLoading": "PanelB"}}]})");
  Frames(1);
  ASSERT_TRUE(LoadingCtrl::instance);
  EXPECT_EQ(LoadingCtrl::instance->gameObject()->name, "First");
  // The shared controller opens its own panel, PanelA, so a second controller that had taken over
  // would show as PanelB.
  LoadingCtrl::instance->ShowLoading();
  EXPECT_TRUE(roots[0]->activeSelf());
  EXPECT_FALSE(roots[1]->activeSelf());
}

TEST_F(Menus, ToggleTwiceSlidesThePageButtonsBackFromWhereverTheyAre) {
  engine->LoadSceneNow("MainMenu");
  Frames(1);
  auto* toggle = engine->Find("Navigation")->GetComponent<SettingsToggle>();
  // The order has to match the list of target heights at the end, which is compared by index.
  RectTransform* rects[] = {toggle->btnFB.Get(), toggle->btnT.Get(), toggle->btnG.Get(), toggle->btnR.Get()};
  for (RectTransform* r : rects) EXPECT_EQ(r->anchoredPosition.y, toggle->defaultPosY) << "collapsed: one height";
  toggle->Toggle();
  EXPECT_TRUE(toggle->Expanded());
  // A tenth of a second, short enough to catch the buttons between their two heights.
  Frames(6);  // part of the way out
  const float partway = rects[3]->anchoredPosition.y;
  EXPECT_GT(partway, toggle->defaultPosY);
  EXPECT_LT(partway, toggle->moveR);
  toggle->Toggle();
  EXPECT_FALSE(toggle->Expanded());
  Frames(1);
  // Not above the height it had reached: a jump to the fully expanded position before sliding back
  // would fail here.
  EXPECT_LE(rects[3]->anchoredPosition.y, partway) << "back from where it was";
  Frames(60);
  for (RectTransform* r : rects) EXPECT_FLOAT_EQ(r->anchoredPosition.y, toggle->defaultPosY);
  toggle->Toggle();
  Frames(60);
  const float out[] = {toggle->moveFB, toggle->moveT, toggle->moveG, toggle->moveR};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rects[i]->anchoredPosition.y, out[i]) << i;
}

TEST_F(Menus, PagesOpenOnlyAbsoluteWebAddressesAndFailuresAreLogged) {
  std::vector<std::string> opened;
  int result = 0;
  // Takes the place of the system's opener, so no browser starts. It records the address and
  // returns whatever result holds at that moment: 0 for success, -1 later for a failure.
  platform::SetUrlOpenerForTests([&](const char* u) {
    opened.push_back(u);
    return result;
  });
  auto* s = engine->CreateObject("Settings")->AddComponent<SettingsCtrl>();
  const struct {
    std::string url;
    bool opens;
  } cases[] = {{"https://thistledown.example/like", true},
               {"http://thistledown.example/rate?x=1", true},
               {"", false},
               {"javascript:alert(1)", false},
               {"file:///etc/passwd", false},
               {"thistledown.example", false},
               {"https://", false},
               {"http:///etc/passwd", false},
               {"https://a.example/x; rm -rf ~", false},
               {"ftp://thistledown.example", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    const size_t mark = Log::Lines().size();
    s->ratingURL = c.url;
    s->Rating();
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(LogFrom(mark).size(), c.opens ? 0u : 1u) << "a refusal is logged";
  }
  result = -1;  // the system cannot open it
  const size_t mark = Log::Lines().size();
  s->facebookURL = "https://thistledown.example/like";
  s->FacebookLike();
  ASSERT_EQ(LogFrom(mark).size(), 1u);
  EXPECT_NE(LogFrom(mark)[0].find("cannot open"), std::string::npos);
  // The opener refers to local variables of this test, so it is removed before they go out of
  // scope.
  platform::SetUrlOpenerForTests({});
}

}  // namespace
}  // namespace td

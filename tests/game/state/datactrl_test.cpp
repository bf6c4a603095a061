#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>

#include "game/GameFixture.h"
#include "game/state/BestTimes.h"

namespace td {
namespace {

using SaveStoreTest = testing::GameTest;

// Differs from the fresh record, whose score is 0, so a score of 1234 after a start shows that the
// save was read and 0 shows that the seed was.
GameData WithProgress() {
  GameData d = MakeFreshGameData();
  d.score = 1234;
  d.coinCount = 17;
  (*d.levelData)[0]->starsAwarded = 3;
  (*d.levelData)[2]->isUnlocked = true;
  return d;
}

TEST_F(SaveStoreTest, FirstStartCopiesTheSeedAndLogsPathThenRefreshed) {
  DataCtrl* store = LoadStore();
  EXPECT_EQ(ReadBytes(SavePath()), seedBytes);
  ASSERT_TRUE(store->data);
  EXPECT_EQ(*store->data, MakeFreshGameData());
  // The whole log is compared, so one more line logged during a plain start breaks this test.
  EXPECT_EQ(Log::Lines(), (std::vector<std::string>{SavePath(), "Data Refreshed"}));
  EXPECT_EQ(DataCtrl::instance.Get(), store);
}

// The seed in the assets folder is replaced only in development, and only by a valid save.
TEST_F(SaveStoreTest, DesktopReplacesTheSeedOnlyInDevModeAndOnlyWithAValidSave) {
  const auto save = BinaryFormatter::Serialize(WithProgress());
  std::vector<uint8_t> damaged = save;
  // Half of a valid save is a file that exists and has content but cannot be read as a full
  // record.
  damaged.resize(damaged.size() / 2);
  struct Case {
    const char* name;
    bool devMode;
    std::vector<uint8_t> onFile;
    std::vector<uint8_t> seedAfter;
    int score;
  };
  // In the last row the damaged save must not reach the seed, which keeps seedBytes, and play
  // falls back to score 0. The middle row differs only in having a valid save, which is copied
  // over the seed.
  const Case cases[] = {
      {"player's game", false, save, seedBytes, 1234},
      {"development", true, save, save, 1234},
      {"development, damaged save", true, damaged, seedBytes, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root / "data");
    std::filesystem::create_directories(root / "data");
    // The seed is written again for each case because the development row replaces it.
    WriteBytes(SeedPath(), seedBytes);
    WriteBytes(SavePath(), c.onFile);
    Log::ClearLines();
    DataCtrl* store = LoadStore(c.devMode);
    EXPECT_EQ(ReadBytes(SeedPath()), c.seedAfter);
    ASSERT_TRUE(store->data);
    EXPECT_EQ(store->data->score, c.score);
    EXPECT_EQ(LogCount("Data Refreshed"), 1);
    engine->Destroy(store->gameObject());
    Frames(1);
  }
}

// A fresh data folder starts from the shipped seed, whatever an earlier player did.
TEST_F(SaveStoreTest, AFreshDataFolderStartsFromTheSeedAfterAnotherPlayersRun) {
  DataCtrl* store = LoadStore();
  store->data->lives = 2;
  store->SaveData();
  // Pass 0 destroys the first store and loads another; pass 1 destroys that one. No store is alive
  // afterwards, so the load below cannot keep an earlier record with 2 lives.
  for (int start = 0; start < 2; ++start) {  // this run's end, then the player's next start
    engine->Destroy(store->gameObject());
    Frames(1);
    if (start == 0) store = LoadStore();
  }
  std::filesystem::remove_all(root / "data");
  std::filesystem::create_directories(root / "data");
  store = LoadStore();
  EXPECT_EQ(*store->data, MakeFreshGameData());
  EXPECT_EQ(ReadBytes(SeedPath()), seedBytes);
}

// Interrupted saves leave "game.dat.<pid>.<n>.tmp" files; a live writer's are left alone.
TEST_F(SaveStoreTest, StartRemovesTemporaryFilesOfDeadWritersOnly) {
  const pid_t child = fork();
  // _exit skips exit handlers and stdio flushing, which would otherwise run a second time in the
  // forked copy of the test process.
  if (child == 0) _exit(0);
  // Must come before waitpid: a failed fork gives -1, and waitpid(-1) waits for any child.
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);  // a pid that has no process now
  const std::string dead = platform::TemporaryNameFor(SavePath(), child, 3);
  const std::string live = platform::TemporaryNameFor(SavePath(), getpid(), 999);
  // The pid is alive here too, but the file is made two hours old below and must go: a living
  // writer protects only a recent file.
  const std::string oldLive = platform::TemporaryNameFor(SavePath(), getpid(), 998);
  const std::string deadSeed = platform::TemporaryNameFor(SeedPath(), child, 1);
  // Near misses that must survive: a set-aside save, a name with "x" where the pid belongs, and a
  // temporary file of another base name.
  const std::string others[] = {SavePath() + ".damaged", SavePath() + ".x.1.tmp", (root / "data" / "other.dat.1.1.tmp").string()};
  for (const auto& f : {dead, live, oldLive, deadSeed}) WriteBytes(f, {1, 2});
  for (const auto& f : others) WriteBytes(f, {1, 2});
  // Set after the write, since writing would bring the time back to now.
  std::filesystem::last_write_time(oldLive, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  WriteBytes(SavePath(), BinaryFormatter::Serialize(WithProgress()));

  DataCtrl* store = LoadStore(true);
  EXPECT_EQ(store->data->score, 1234);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_FALSE(std::filesystem::exists(oldLive));
  EXPECT_FALSE(std::filesystem::exists(deadSeed));
  EXPECT_TRUE(std::filesystem::exists(live));
  for (const auto& f : others) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

// A directory where the save belongs is set aside like a damaged save; deaths still save.
TEST_F(SaveStoreTest, ADirectoryAtTheSavePathIsKeptAsideAndPlayGoesOnFromTheSeed) {
  std::filesystem::create_directories(SavePath() + "/inner");
  DataCtrl* store = LoadStore();
  ASSERT_TRUE(store->data);
  EXPECT_EQ(*store->data, MakeFreshGameData());
  EXPECT_TRUE(std::filesystem::is_directory(SavePath() + ".damaged/inner"));
  EXPECT_EQ(ReadBytes(SavePath()), seedBytes);
  EXPECT_TRUE(LogHas("is damaged (is a directory)"));

  // One appearing mid-run: a refresh sets it aside too and keeps the record; one that comes
  // back before a save makes the save report, not throw.
  std::filesystem::remove(SavePath());
  std::filesystem::create_directory(SavePath());
  store->data->score = 5;
  EXPECT_NO_THROW(store->RefreshData());
  EXPECT_EQ(store->data->score, 5);
  EXPECT_TRUE(std::filesystem::is_directory(SavePath() + ".damaged-2"));
  std::filesystem::create_directory(SavePath());
  EXPECT_NO_THROW(store->SaveData());
  EXPECT_EQ(store->data->score, 5);
  EXPECT_TRUE(LogHas("game not saved"));
}

// A save that cannot be read at all is set aside like a damaged one, unread, and the game
// starts from the seed: nothing waits on a FIFO, nothing huge is read into memory.
TEST_F(SaveStoreTest, AnUnreadableSaveIsKeptAsideAndTheGameStartsFromTheSeed) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* fault;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"3 GB",
       [](const std::string& p) {
         WriteBytes(p, {1});
         fs::resize_file(p, 3ull << 30);  // sparse: takes no room
       },
       "file of 3221225472 bytes is larger than 16777216 bytes"},
      {"an I/O error", [](const std::string& p) { fs::create_symlink("/proc/self/mem", p); }, "Input/output error"},
      {"a link to itself", [](const std::string& p) { fs::create_symlink(p, p); }, "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "data");
    fs::create_directories(root / "data");
    c.make(SavePath());
    Log::ClearLines();
    DataCtrl* store = LoadStore();
    ASSERT_TRUE(store->data);
    EXPECT_EQ(*store->data, MakeFreshGameData());
    EXPECT_EQ(ReadBytes(SavePath()), seedBytes);
    EXPECT_NE(fs::symlink_status(SavePath() + ".damaged").type(), fs::file_type::not_found);
    EXPECT_TRUE(LogHas(c.fault));
    EXPECT_TRUE(LogHas("is damaged"));
    engine->Destroy(store->gameObject());
    Frames(1);
  }
}

TEST_F(SaveStoreTest, HandheldDevModeReseedsAndRefreshesTwice) {
  // Set before the load, because the start behaves differently by device type. On a handheld,
  // development mode copies the seed over a valid save, the reverse of the desktop direction.
  Configure(platform::DeviceType::Handheld);
  WriteBytes(SavePath(), BinaryFormatter::Serialize(WithProgress()));
  DataCtrl* store = LoadStore(true);
  EXPECT_EQ(ReadBytes(SavePath()), seedBytes);
  EXPECT_EQ(ReadBytes(SeedPath()), seedBytes);
  EXPECT_EQ(store->data->score, 0);
  EXPECT_EQ(LogCount("Data Refreshed"), 2);
}

TEST_F(SaveStoreTest, HandheldWithoutDevModeOnlyRefreshes) {
  Configure(platform::DeviceType::Handheld);
  const auto save = BinaryFormatter::Serialize(WithProgress());
  WriteBytes(SavePath(), save);
  DataCtrl* store = LoadStore(false);
  EXPECT_EQ(ReadBytes(SavePath()), save);
  EXPECT_EQ(ReadBytes(SeedPath()), seedBytes);
  EXPECT_EQ(store->data->score, 1234);
  EXPECT_EQ(LogCount("Data Refreshed"), 1);
}

TEST_F(SaveStoreTest, SavesReplaceTheFileWholeAndQueriesUseNeighbouringEntries) {
  DataCtrl* store = LoadStore();
  GameData first = WithProgress();
  GameData second = WithProgress();
  second.score = 99;
  store->SaveData(first);
  store->SaveData(second);
  EXPECT_EQ(ReadBytes(SavePath()), BinaryFormatter::Serialize(second));
  EXPECT_EQ(LogCount("Data Saved"), 2);
  // Reads the record back from disk, so 99 confirms that the second save can be loaded.
  store->RefreshData();
  EXPECT_EQ(store->data->score, 99);
  // Level 1 keeps its unlock flag in entry 1 and its stars in entry 0.
  (*store->data->levelData)[1]->isUnlocked = false;
  (*store->data->levelData)[0]->starsAwarded = 2;
  (*store->data->levelData)[1]->starsAwarded = 1;
  EXPECT_FALSE(store->isUnlocked(1));
  // getStars(n) reads entry n - 1 while isUnlocked(n) reads entry n. Level 1 therefore has the 2
  // stars of entry 0, not the 1 star set in entry 1.
  EXPECT_EQ(store->getStars(1), 2);
  EXPECT_TRUE(store->isUnlocked(2));
  // Level 0 would need entry -1, and 14 lies beyond the last entry; both must throw.
  EXPECT_THROW(store->getStars(0), std::out_of_range);
  EXPECT_THROW(store->isUnlocked(14), std::out_of_range);
}

TEST_F(SaveStoreTest, ASecondStoreLeavesOneStoreWithItsRecord) {
  DataCtrl* first = LoadStore();
  first->data->score = 555;  // in memory only
  DataCtrl* second = LoadStore();
  // The Ref turns false once its object is destroyed, whereas the raw pointer must not be used
  // after the next frame.
  Ref<DataCtrl> secondRef = second;
  EXPECT_EQ(DataCtrl::instance.Get(), first);
  Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(DataCtrl::instance.Get(), first);
  EXPECT_EQ(first->data->score, 555);
  int stores = 0;
  for (GameObject* r : engine->RootObjects()) stores += r->GetComponent<DataCtrl>() ? 1 : 0;
  EXPECT_EQ(stores, 1);
}

TEST_F(SaveStoreTest, DamagedSaveAtFirstStartIsKeptAsideAndTheGameStartsFromTheSeed) {
  std::vector<uint8_t> damaged = BinaryFormatter::Serialize(WithProgress());
  damaged.resize(damaged.size() / 2);
  WriteBytes(SavePath(), damaged);
  DataCtrl* store = LoadStore();
  ASSERT_TRUE(store->data);
  EXPECT_EQ(*store->data, MakeFreshGameData());
  EXPECT_EQ(ReadBytes(SavePath() + ".damaged"), damaged);
  EXPECT_EQ(ReadBytes(SavePath()), seedBytes);
  EXPECT_TRUE(LogHas("is damaged"));
  EXPECT_TRUE(LogHas(".damaged"));

  // Later, with a record in memory, a damaged file is set aside and the record kept.
  store->data->score = 42;
  WriteBytes(SavePath(), damaged);
  EXPECT_NO_THROW(store->RefreshData());
  EXPECT_EQ(store->data->score, 42);
  // The first damaged file still holds the ".damaged" name, so the next one gets a numbered suffix
  // and both are kept.
  EXPECT_EQ(ReadBytes(SavePath() + ".damaged-2"), damaged);
}

// A record that reads but holds values the game never writes (a flipped bit, a hand edit) is set
// aside like a damaged file; the edges of each range are kept.
TEST_F(SaveStoreTest, ValuesOutsideTheirMeaningSetTheSaveAside) {
  struct Case {
    const char* name;
    std::function<void(GameData&)> change;
    const char* fault;  // nullptr: the record is used
  } cases[] = {
      {"stars 259", [](GameData& d) { (*d.levelData)[3]->starsAwarded = 259; }, "level table entry 3 has 259 stars"},
      {"stars -1", [](GameData& d) { (*d.levelData)[0]->starsAwarded = -1; }, "entry 0 has -1 stars"},
      {"level number 268435458", [](GameData& d) { (*d.levelData)[2]->levelNumber = 268435458; },
       "entry 2 is numbered 268435458"},
      {"lives 0", [](GameData& d) { d.lives = 0; }, "lives 0 is not from 1 to 9"},
      {"lives -5", [](GameData& d) { d.lives = -5; }, "lives -5"},
      {"lives 10", [](GameData& d) { d.lives = 10; }, "lives 10"},
      {"one-entry table", [](GameData& d) { d.levelData->resize(1); },
       "the level table has 1 entry, too few for level 1 (entries 0 and 1)"},
      {"no table", [](GameData& d) { d.levelData.reset(); }, "the level table has no entries"},
      {"empty entry", [](GameData& d) { (*d.levelData)[5].reset(); }, "level table entry 5 is empty"},
      {"four keys", [](GameData& d) { d.keyFound->push_back(true); }, "the key array has 4 entries, not 3"},
      {"negative score", [](GameData& d) { d.score = -25000000; }, "score -25000000 is below 0"},
      {"negative coins", [](GameData& d) { d.coinCount = -1; }, "coin count -1"},
      {"first-run marker 5", [](GameData& d) { d.firstTimePlaying = 5; }, "first-run marker 5"},
      {"edges",
       [](GameData& d) {
         d.lives = 9;
         d.firstTimePlaying = 12;
         (*d.levelData)[12]->starsAwarded = 3;
       },
       nullptr},
      {"one life", [](GameData& d) { d.lives = 1; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root / "data");
    std::filesystem::create_directories(root / "data");
    GameData record = WithProgress();
    c.change(record);
    const auto bytes = BinaryFormatter::Serialize(record);
    WriteBytes(SavePath(), bytes);
    Log::ClearLines();
    DataCtrl* store = LoadStore();
    ASSERT_TRUE(store->data);
    if (c.fault) {
      EXPECT_EQ(*store->data, MakeFreshGameData());
      EXPECT_EQ(ReadBytes(SavePath() + ".damaged"), bytes);
      EXPECT_TRUE(LogHas(c.fault));
    } else {
      EXPECT_EQ(*store->data, record);
      EXPECT_FALSE(std::filesystem::exists(SavePath() + ".damaged"));
    }
    engine->Destroy(store->gameObject());
    Frames(1);
  }
}

TEST(LevelTable, TheLastNumberedLevelIsTheHighestLevelNSceneOfTheProject) {
  struct Case {
    std::vector<std::string> scenes;
    int last;
  } cases[] = {
      {{"Boot", "MainMenu", "Level1", "Level2", "Level13", "Sandbox", "TestLevel", "Ending"}, 13},
      {{"Level3", "Level14", "Level2"}, 14},  // the list's order does not matter
      {{"Boot", "Level", "LevelX", "Level7b", "MyLevel9", "level5"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.scenes));
    EXPECT_EQ(LastNumberedLevel(c.scenes), c.last);
  }
}

// The level table follows the project's numbered levels: a save from before a level was added
// grows with fresh entries for it, one from a project with more levels keeps the entries this
// one does not know; either way the next save writes what was read and nothing is set aside.
TEST_F(SaveStoreTest, TheLevelTableFollowsTheProjectsNumberedLevels) {
  const auto projectUpTo = [&](int last) {
    ProjectSettings p;
    p.scenes = {"Boot", "MainMenu"};
    for (int i = 1; i <= last; ++i) p.scenes.push_back("Level" + std::to_string(i));
    p.scenes.push_back("Ending");
    engine->SetProject(p);
  };

  {
    SCOPED_TRACE("a level short");
    projectUpTo(14);
    GameData shorter = WithProgress();  // 14 entries: Level13's build
    WriteBytes(SavePath(), BinaryFormatter::Serialize(shorter));
    DataCtrl* store = LoadStore();
    ASSERT_TRUE(store->data);
    std::vector<std::optional<LevelData>> grown = *shorter.levelData;
    grown.push_back(LevelData{14, false, 0});
    EXPECT_EQ(*store->data->levelData, grown);
    EXPECT_EQ(store->data->score, shorter.score);
    EXPECT_FALSE(store->isUnlocked(14));
    EXPECT_EQ(store->getStars(14), 0);
    store->SaveData();
    EXPECT_EQ(BinaryFormatter::Deserialize(ReadBytes(SavePath())), *store->data);
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".damaged"));
    engine->Destroy(store->gameObject());
    Frames(1);
  }
  {
    SCOPED_TRACE("a level long");
    projectUpTo(12);
    GameData longer = WithProgress();
    (*longer.levelData)[13]->isUnlocked = true;  // Level13, which this project lacks, was reached
    (*longer.levelData)[12]->starsAwarded = 2;
    WriteBytes(SavePath(), BinaryFormatter::Serialize(longer));
    DataCtrl* store = LoadStore();
    ASSERT_TRUE(store->data);
    EXPECT_EQ(*store->data, longer);
    (*store->data->levelData)[1]->starsAwarded = 1;  // play on Level2
    store->SaveData();
    const GameData saved = BinaryFormatter::Deserialize(ReadBytes(SavePath()));
    EXPECT_EQ(saved, *store->data);
    ASSERT_EQ(saved.levelData->size(), 14u);
    EXPECT_EQ((*saved.levelData)[13], (LevelData{13, true, 0}));
    EXPECT_EQ((*saved.levelData)[12], (LevelData{12, false, 2}));
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".damaged"));
  }
}

// A save that cannot be written (here a folder in the way, which stops root too) is told on
// screen with its reason, the record stays in memory, and the next save and the quit save try
// again; the fault is kept for the program's exit status until a save succeeds.
TEST_F(SaveStoreTest, AFailedSaveIsToldOnScreenAndTriedAgainAtTheNextSaveAndAtQuit) {
  namespace fs = std::filesystem;
  DataCtrl* store = LoadStore();
  Frames(1);
  auto noticeShown = [&]() -> std::string {
    GameObject* line = engine->Find("Store/SaveNotice/Message");
    return line && line->activeInHierarchy() ? line->GetComponent<Text>()->Shown() : "";
  };
  EXPECT_EQ(noticeShown(), "");
  auto block = [&] {
    fs::remove(SavePath());
    fs::create_directories(SavePath() + "/in-the-way");
  };
  block();
  store->data->score = 310;
  EXPECT_NO_THROW(store->SaveData());
  EXPECT_EQ(store->data->score, 310);
  EXPECT_NE(noticeShown().find("The game could not be saved: "), std::string::npos) << noticeShown();
  EXPECT_NE(noticeShown().find("Is a directory"), std::string::npos) << noticeShown();
  EXPECT_NE(DataCtrl::LastSaveFault().find(SavePath()), std::string::npos) << DataCtrl::LastSaveFault();
  EXPECT_TRUE(LogHas("error: game not saved: cannot write '" + SavePath() + "'"));

  fs::remove_all(SavePath());  // room again: the next save writes and the notice goes
  store->SaveData();
  EXPECT_EQ(BinaryFormatter::Deserialize(ReadBytes(SavePath())).score, 310);
  EXPECT_EQ(noticeShown(), "");
  EXPECT_EQ(DataCtrl::LastSaveFault(), "");

  block();
  store->data->score = 420;
  store->SaveData();
  EXPECT_NE(DataCtrl::LastSaveFault(), "");
  Frames(60 * 6 + 2);
  EXPECT_EQ(noticeShown(), "") << "the notice is short";
  fs::remove_all(SavePath());
  engine->Destroy(store->gameObject());  // quitting
  Frames(1);
  EXPECT_EQ(BinaryFormatter::Deserialize(ReadBytes(SavePath())).score, 420);
  EXPECT_EQ(DataCtrl::LastSaveFault(), "");
}

// A damaged times file is told on screen as the save's troubles are, and the save is left alone.
TEST_F(SaveStoreTest, ADamagedTimesFileIsToldOnScreen) {
  const std::string times = (root / "data" / "best.json").string();
  DataCtrl* store = LoadStore();
  Frames(1);
  GameObject* line = engine->Find("Store/SaveNotice/Message");
  EXPECT_FALSE(line && line->activeInHierarchy()) << "nothing to tell yet";
  const auto save = ReadBytes(SavePath());
  std::ofstream(times, std::ios::binary) << R"({"version": 1, "levels": {"Level1": {"ms": -5}}})";
  BestTimes(times).Load();
  line = engine->Find("Store/SaveNotice/Message");
  ASSERT_TRUE(line && line->activeInHierarchy());
  EXPECT_EQ(line->GetComponent<Text>()->text, "The best times could not be read and start again; your progress is safe.");
  EXPECT_TRUE(std::filesystem::exists(times + ".damaged"));
  EXPECT_EQ(ReadBytes(SavePath()), save);
  // A sound file says nothing.
  Frames(60 * 6 + 2);
  ASSERT_FALSE(line->activeInHierarchy());
  BestTimes(times).Load();
  EXPECT_FALSE(line->activeInHierarchy());
  engine->Destroy(store->gameObject());
  Frames(1);
}

// A copy that does not own the data folder says so on screen and leaves the file alone.
TEST_F(SaveStoreTest, WithSavesOffTheNoticeShowsAndTheFileStaysAsItIs) {
  const auto bytes = BinaryFormatter::Serialize(WithProgress());
  WriteBytes(SavePath(), bytes);
  DataCtrl::SetSavesOff("another copy", "Another copy of the game is running: this one does not save.");
  DataCtrl* store = LoadStore();
  Frames(1);
  GameObject* line = engine->Find("Store/SaveNotice/Message");
  ASSERT_TRUE(line && line->activeInHierarchy());
  EXPECT_EQ(line->GetComponent<Text>()->text, "Another copy of the game is running: this one does not save.");
  EXPECT_EQ(store->data->score, 1234);
  Frames(60 * 6 + 2);
  EXPECT_FALSE(line->activeInHierarchy());
  store->data->score = 1;
  store->SaveData();
  EXPECT_TRUE(line->activeInHierarchy()) << "told again when it would have saved";
  engine->Destroy(store->gameObject());
  Frames(1);
  EXPECT_EQ(ReadBytes(SavePath()), bytes);
  EXPECT_EQ(DataCtrl::LastSaveFault(), "");
}

// A save over a file someone else wrote since it was read keeps the better stars and unlock of
// each level from either side; a file this run wrote itself is simply replaced (a reset sticks).
TEST_F(SaveStoreTest, ASaveOverAFileChangedSinceItWasReadKeepsTheBetterOfEachLevel) {
  GameData mine = WithProgress();  // entry 0: 3 stars, entry 2 open
  (*mine.levelData)[1]->starsAwarded = 2;
  WriteBytes(SavePath(), BinaryFormatter::Serialize(mine));
  DataCtrl* store = LoadStore();
  GameData theirs = MakeFreshGameData();  // another copy finished level 2 with three stars
  (*theirs.levelData)[1]->starsAwarded = 3;
  (*theirs.levelData)[3]->isUnlocked = true;
  (*theirs.levelData)[0]->starsAwarded = 1;
  WriteBytes(SavePath(), BinaryFormatter::Serialize(theirs));
  store->data->coinCount = 5;
  store->SaveData();
  const GameData saved = BinaryFormatter::Deserialize(ReadBytes(SavePath()));
  for (const GameData* d : {&saved, static_cast<const GameData*>(store->data.get())}) {
    EXPECT_EQ((*d->levelData)[0]->starsAwarded, 3);
    EXPECT_EQ((*d->levelData)[1]->starsAwarded, 3);
    EXPECT_TRUE((*d->levelData)[2]->isUnlocked);
    EXPECT_TRUE((*d->levelData)[3]->isUnlocked);
    EXPECT_EQ(d->coinCount, 5);
  }
  EXPECT_TRUE(LogHas("changed since it was read"));

  for (auto& e : *store->data->levelData) e->starsAwarded = 0;
  store->SaveData();
  EXPECT_EQ((*BinaryFormatter::Deserialize(ReadBytes(SavePath())).levelData)[1]->starsAwarded, 0);
}

TEST_F(SaveStoreTest, MissingOrDamagedSeedStartsFromTheFreshRecord) {
  for (bool missing : {true, false}) {
    // Makes each pass a first start; otherwise the save left by the first pass would be loaded and
    // the seed not needed.
    std::filesystem::remove(SavePath());
    if (missing)
      std::filesystem::remove(SeedPath());
    else
      WriteBytes(SeedPath(), {0, 1, 2, 3});
    Log::ClearLines();
    DataCtrl* store = LoadStore();
    ASSERT_TRUE(store->data) << missing;
    EXPECT_EQ(*store->data, MakeFreshGameData());
    // Holds without a usable seed because the fresh record serializes to the same bytes as
    // seedBytes.
    EXPECT_EQ(ReadBytes(SavePath()), seedBytes);
    EXPECT_TRUE(LogHas("seed data file unusable")) << missing;
    engine->Destroy(store->gameObject());
    Frames(1);
  }
}

TEST_F(SaveStoreTest, AnUnwritableSeedDoesNotStopTheRefresh) {
  WriteBytes(SavePath(), BinaryFormatter::Serialize(WithProgress()));
  std::filesystem::remove(SeedPath());
  // A directory blocks the copy even for root, which permission bits would not.
  std::filesystem::create_directory(SeedPath());  // the copy over it must fail
  DataCtrl* store = LoadStore(true);
  EXPECT_EQ(store->data->score, 1234);
  EXPECT_EQ(LogCount("Data Refreshed"), 1);
  EXPECT_TRUE(LogHas("seed data file not updated"));
  EXPECT_TRUE(std::filesystem::is_directory(SeedPath()));
}

TEST_F(SaveStoreTest, SaveButtonAndRefreshComponentReachTheSharedStore) {
  DataCtrl* store = LoadStore();
  store->data->score = 77;
  engine->LoadSceneJson(
      Json::parse(R"({"objects": [{"name": "Btn", "components": [{"type": "BtnSaveCtrl"}, {"type": "RefreshData"}]}]})"),
      "scenes/T.json");
  auto* btn = engine->Find("Btn")->GetComponent<BtnSaveCtrl>();
  // Looked up by name through the type information, so this also covers the method's registration.
  // It runs before any frame, so 77 is on disk before RefreshData starts.
  btn->Type().FindMethod("SaveData")->call(btn->Type().self(btn), nullptr);
  EXPECT_EQ(LogCount("Data Saved"), 1);
  // Makes memory differ from the file, so that 77 can only come back through a read.
  store->data->score = 1;
  Frames(1);  // RefreshData's start re-reads the file
  EXPECT_EQ(store->data->score, 77);
}

}  // namespace
}  // namespace td

/*
 * Exercises the platform layer against the real file system: directory setup, whole-file reads and
 * atomic writes, copy, rename and delete, device selection, opening web addresses, the quit flag
 * and the log file. A fixture gives each test a fresh temporary folder and passes it to Configure,
 * so DataPath and AssetPath resolve inside it. Directories, device, URL opener, quit flag and log
 * are process-wide state behind free functions: teardown resets the opener, the flag and the log
 * file, and the next SetUp configures directories and device anew. Tests that touch the
 * environment, the working directory, resource limits or signals put those back themselves.
 */
#include "engine/platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace fs = std::filesystem;
using namespace td::platform;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Sorted because directory iteration has no set order. Comparing the whole listing with an exact
// list is how the tests notice a temp file left behind.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The process id and a random number keep apart test programs running at the same time, as
    // well as successive tests in one process.
    dir_ = fs::temp_directory_path() / ("td-platform-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    // Only the assets folder is made here: Configure refuses a named assets folder that does not
    // exist, but creates the data folder itself.
    fs::create_directories(dir_ / "assets");
    Configure({Str(dir_ / "assets"), Str(dir_ / "data"), DeviceType::Desktop});
  }
  void TearDown() override {
    // An empty opener replaces the one a test installed, which may hold references to that test's
    // locals and must not outlive them.
    SetUrlOpenerForTests({});
    ClearQuitRequest();
    // The log file lies in the data folder, so it is closed before the folder is removed.
    td::Log::CloseFile();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of teardown.
    fs::remove_all(dir_, ec);
  }
  static std::string Str(const fs::path& p) { return p.string(); }
  // Only joins names and never touches the disk, so it also serves for paths that must not exist.
  std::string P(const char* name) const { return Str(dir_ / name); }

  fs::path dir_;
};

TEST_F(PlatformTest, ConfigureSetsDirectoriesWithTrailingSlashAndCreatesDataDir) {
  // Several levels are missing here, so Configure has to create the whole chain and not just the
  // last folder.
  std::string nested = P("deep/er/data");
  Configure({P("assets"), nested, std::nullopt});
  EXPECT_EQ(AssetsDir(), P("assets") + "/");
  EXPECT_EQ(DataDir(), nested + "/");
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(AssetPath("scenes/Boot.json"), P("assets") + "/scenes/Boot.json");
  EXPECT_EQ(DataPath("game.dat"), nested + "/game.dat");

  // A slash already there is not doubled.
  Configure({P("assets") + "/", nested + "/", std::nullopt});
  EXPECT_EQ(AssetsDir(), P("assets") + "/");
  EXPECT_EQ(DataDir(), nested + "/");
}

TEST_F(PlatformTest, ConfigureRefusesUnusableDirectoriesAndKeepsPreviousSettings) {
  WriteTextFileAtomic(P("plainfile"), "x");
  fs::create_directories(dir_ / "other");  // usable, but must not be taken up alone
  const std::string beforeAssets = AssetsDir(), beforeData = DataDir();
  struct Case {
    std::string assets, data, badPath;
  };
  // The first two cases fail on the assets folder. The last two name a usable assets folder and
  // fail on the data folder, so they would show assets being taken up before data was checked.
  for (const Case& c :
       {Case{P("no-such-assets"), P("data2"), P("no-such-assets")}, Case{P("plainfile"), P("data2"), P("plainfile")},
        Case{P("other"), P("plainfile/data"), P("plainfile/data")}, Case{P("other"), P("plainfile"), P("plainfile")}}) {
    SCOPED_TRACE(c.assets + " | " + c.data);
    try {
      // Handheld differs from the Desktop set by the fixture, so a device applied in spite of the
      // refusal would show below.
      Configure({c.assets, c.data, DeviceType::Handheld});
      ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.badPath), std::string::npos) << e.what();
      EXPECT_EQ(e.path(), c.badPath);
    }
    EXPECT_EQ(AssetsDir(), beforeAssets);
    EXPECT_EQ(DataDir(), beforeData);
    EXPECT_EQ(Device(), DeviceType::Desktop);
  }
  // Refused before anything was created.
  EXPECT_FALSE(fs::exists(P("data2")));
}

// Empty settings: the per-user folder from XDG_DATA_HOME, ./userdata when no home is known.
TEST_F(PlatformTest, ConfigureDefaults) {
  // The value is copied because a later setenv may invalidate the pointer getenv returned. An
  // empty optional records that the variable was not set, so it is unset again and not left as an
  // empty string.
  struct EnvGuard {
    std::string name;
    std::optional<std::string> old;
    explicit EnvGuard(std::string n) : name(std::move(n)) {
      if (const char* v = std::getenv(name.c_str())) old = v;
    }
    ~EnvGuard() { old ? setenv(name.c_str(), old->c_str(), 1) : unsetenv(name.c_str()); }
  } xdg("XDG_DATA_HOME"), home("HOME");
  fs::path oldCwd = fs::current_path();
  // Runs when the test body ends, before TearDown, so the temporary folder is no longer the
  // working directory when it is removed.
  struct CwdGuard {
    fs::path p;
    ~CwdGuard() { fs::current_path(p); }
  } cwd{oldCwd};

  setenv("XDG_DATA_HOME", P("xdg").c_str(), 1);
  Configure({});
  EXPECT_EQ(DataDir(), P("xdg") + "/thistledown/");
  EXPECT_TRUE(fs::is_directory(DataDir()));

  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  // The fallback is relative to the working directory; moving into dir_ first keeps the userdata
  // folder inside what teardown removes.
  fs::current_path(dir_);
  Configure({});
  EXPECT_EQ(DataDir(), "./userdata/");
  EXPECT_TRUE(fs::is_directory(dir_ / "userdata"));

  // dir_ has no project.json beside the test program, so assets fall back to ./assets unless
  // the build put an assets folder there.
  char* base = SDL_GetBasePath();
  // SDL_GetBasePath may return null. Otherwise its result ends in a separator, so "assets/" can be
  // appended directly, and it is copied before SDL_free releases it.
  std::string beside = std::string(base ? base : "") + "assets/";
  SDL_free(base);
  EXPECT_EQ(AssetsDir(), FileExists(beside + "project.json") ? beside : "./assets/");
  fs::create_directories(dir_ / "assets");
  WriteTextFileAtomic(P("assets/project.json"), "{}");
  EXPECT_TRUE(FileExists(AssetPath("project.json")));
}

// The data folder used to be Thistledown/Thistledown; what is found there moves over once and
// never replaces a save already in the new folder.
TEST_F(PlatformTest, OlderDataFolderMovesOverWithoutReplacingASave) {
  struct EnvGuard {
    std::optional<std::string> old;
    EnvGuard() {
      if (const char* v = std::getenv("XDG_DATA_HOME")) old = v;
    }
    ~EnvGuard() { old ? setenv("XDG_DATA_HOME", old->c_str(), 1) : unsetenv("XDG_DATA_HOME"); }
  } guard;
  struct Case {
    const char* name;
    bool newHasSave;
    bool moved;
    bool moveAsked = true;  // false: a run that only looks at the game
  } cases[] = {{"fresh new folder", false, true},
               {"new folder already has a save", true, false},
               {"a run that does not play", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own root, so folders left by one case cannot decide the next.
    const fs::path xdg = dir_ / c.name;
    const fs::path oldDir = xdg / "Thistledown" / "Thistledown", newDir = xdg / "thistledown";
    fs::create_directories(oldDir);
    WriteTextFileAtomic(Str(oldDir / "game.dat"), "old save");
    WriteTextFileAtomic(Str(oldDir / "gamecontrollerdb.txt"), "mappings");
    if (c.newHasSave) {
      fs::create_directories(newDir);
      WriteTextFileAtomic(Str(newDir / "game.dat"), "new save");
    }
    setenv("XDG_DATA_HOME", Str(xdg).c_str(), 1);
    // Dropped so that the search for the old folder's name below sees only this case's lines.
    td::Log::ClearLines();
    Options options;
    options.moveOldDataFolder = c.moveAsked;
    Configure(options);
    OpenLogFile();
    EXPECT_EQ(DataDir(), Str(newDir) + "/");
    if (c.moved || c.newHasSave)
      EXPECT_EQ(ReadTextFile(Str(newDir / "game.dat")), c.moved ? "old save" : "new save");
    else
      EXPECT_FALSE(FileExists(Str(newDir / "game.dat")));
    // The move is all or nothing: with a save already in the new folder, this second file stays
    // behind too, although nothing there clashes with it.
    EXPECT_EQ(FileExists(Str(newDir / "gamecontrollerdb.txt")), c.moved);
    EXPECT_EQ(fs::exists(oldDir), !c.moved);  // emptied folders go, a kept one stays whole
    if (!c.moved) {
      EXPECT_EQ(ReadTextFile(Str(oldDir / "game.dat")), "old save");
    }
    const auto& lines = td::Log::Lines();
    const bool told =
        std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(Str(oldDir)) != std::string::npos; });
    EXPECT_EQ(told, c.moveAsked) << "the move or the kept folder is logged, naming the old folder";
    td::Log::CloseFile();
  }
}

TEST_F(PlatformTest, WriteThenReadRoundTrips) {
  std::vector<uint8_t> allBytes(256 * 3);
  // The cast wraps at 256, so every byte value occurs three times, including NUL, CR and LF.
  for (size_t i = 0; i < allBytes.size(); ++i) allBytes[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> big(300 * 1024);  // spans several read chunks
  // A fixed seed gives the same content on every run.
  std::mt19937 rng(7);
  for (auto& b : big) b = static_cast<uint8_t>(rng());

  // The sizes run 0, 6, 768, 307200, 1; the last step, from 307200 bytes down to 1, is the one
  // that would expose a leftover tail.
  for (const auto& content : {std::vector<uint8_t>{}, Bytes("hello\n"), allBytes, big, Bytes("x")}) {
    SCOPED_TRACE(content.size());
    // The same path each time: a shorter write must not keep the old tail.
    WriteFileAtomic(DataPath("game.dat"), content);
    EXPECT_EQ(ReadFile(DataPath("game.dat")), content);
  }
  // The explicit length of 5 counts a, NUL, b, CR and LF; without it the string would end at the
  // NUL.
  WriteTextFileAtomic(DataPath("t.txt"), std::string("a\0b\r\n", 5));
  EXPECT_EQ(ReadTextFile(DataPath("t.txt")), std::string("a\0b\r\n", 5));
  EXPECT_EQ(Listing(dir_ / "data"), (std::vector<std::string>{"game.dat", "t.txt"}));
#if defined(__linux__)
  // Reports size 0 but has content: reading must go on to the real end.
  EXPECT_NE(ReadTextFile("/proc/self/status").find("Name:"), std::string::npos);
#endif
}

TEST_F(PlatformTest, ReadRefusesMissingFilesAndDirectoriesNamingThePath) {
  // Three different failures: a missing file, a directory, which some systems let a program open
  // and only refuse to read, and a missing parent folder.
  for (std::string path : {P("data/missing.dat"), P("data"), P("nodir/x.json")}) {
    SCOPED_TRACE(path);
    try {
      ReadFile(path);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), path);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadTextFile(path), FileError);
  }
  try {
    // The loop above has already shown that this throws, so only the reason in the message is
    // checked here.
    ReadFile(P("data/missing.dat"));
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
}

// The write fails halfway (file size limit): the old save must survive whole, no temp left.
TEST_F(PlatformTest, FailedWriteKeepsOldContentAndLeavesNoTempFile) {
  std::string path = DataPath("game.dat");
  WriteTextFileAtomic(path, "old save");

  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {
  }, previous{};
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored, it lets
  // the write fail with an error that WriteFileAtomic can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = old;
  // Only the soft limit is lowered; with the hard limit untouched, an ordinary user may raise it
  // again afterwards. The 64 KiB written below is 64 times this limit.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The outcome is kept in locals and checked once the limit is lifted, because the limit holds
  // for the whole process, including test output sent to a file.
  bool threw = false;
  std::string message;
  try {
    WriteFileAtomic(path, std::vector<uint8_t>(64 * 1024, 0xAB));
  } catch (const FileError& e) {
    threw = true;
    message = e.what();
  }
  // The limit goes back before the signal handling: in the other order, a large write in between
  // could end the process.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_TRUE(threw);
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_EQ(ReadTextFile(path), "old save");
  EXPECT_EQ(Listing(dir_ / "data"), std::vector<std::string>{"game.dat"});
}

TEST_F(PlatformTest, WriteToUnusableTargetThrowsAndCleansUp) {
  WriteTextFileAtomic(P("plainfile"), "keep");
  // Parent is a regular file: the temp file can't even be made.
  EXPECT_THROW(WriteTextFileAtomic(P("plainfile/game.dat"), "x"), FileError);
  EXPECT_EQ(ReadTextFile(P("plainfile")), "keep");

  // Target is a directory: the temp file is written, the rename fails, the temp must go.
  fs::create_directories(dir_ / "data" / "game.dat" / "inner");
  try {
    WriteTextFileAtomic(DataPath("game.dat"), "x");
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    // The error names the path the caller asked for, not the temp file.
    EXPECT_EQ(e.path(), DataPath("game.dat"));
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "data" / "game.dat" / "inner"));
  EXPECT_EQ(Listing(dir_ / "data"), std::vector<std::string>{"game.dat"});
}

TEST_F(PlatformTest, CopyDeleteRenameAndExists) {
  std::vector<uint8_t> seed(5000);
  // Wraps at 256: index 8 gives 255 and index 9 gives 286, stored as 30. As 31 is odd, any 256
  // bytes in a row hold every value once.
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(i * 31 + 7);
  WriteFileAtomic(AssetPath("game.dat"), seed);
  WriteTextFileAtomic(DataPath("game.dat"), "a much longer old save file than before .........");

  CopyFile(AssetPath("game.dat"), DataPath("game.dat"));
  EXPECT_EQ(ReadFile(DataPath("game.dat")), seed);

  // A failed copy leaves the destination as it was.
  EXPECT_THROW(CopyFile(AssetPath("missing.dat"), DataPath("game.dat")), FileError);
  EXPECT_EQ(ReadFile(DataPath("game.dat")), seed);

  EXPECT_TRUE(FileExists(DataPath("game.dat")));
  EXPECT_FALSE(FileExists(DataPath("nothing.dat")));
  EXPECT_FALSE(FileExists(P("data")));  // a directory is not a file

  EXPECT_TRUE(RenameFile(DataPath("game.dat"), DataPath("moved.dat")));
  EXPECT_FALSE(FileExists(DataPath("game.dat")));
  EXPECT_EQ(ReadFile(DataPath("moved.dat")), seed);
  // The source was renamed away just above. A missing source gives false here, where CopyFile
  // throws.
  EXPECT_FALSE(RenameFile(DataPath("game.dat"), DataPath("other.dat")));

  EXPECT_TRUE(DeleteFile(DataPath("moved.dat")));
  EXPECT_FALSE(fs::exists(DataPath("moved.dat")));
  EXPECT_TRUE(DeleteFile(DataPath("moved.dat")));  // absent is fine
  EXPECT_FALSE(DeleteFile(P("data")));             // directories are not deleted
  EXPECT_TRUE(fs::is_directory(P("data")));
  // rfind with position 0 can match only at the start, so it tests for a prefix. Only the last
  // line is looked at, since the log was not cleared and may hold earlier ones.
  EXPECT_EQ(td::Log::Lines().back().rfind("warning: cannot delete", 0), 0u) << td::Log::Lines().back();
}

TEST_F(PlatformTest, DeviceNamesParseAndOverride) {
  struct Case {
    const char* text;
    std::optional<DeviceType> want;
  };
  // Matching is exact: other capitals, a space on either side or a shortened name all give
  // nullopt.
  for (const Case& c :
       {Case{"desktop", DeviceType::Desktop}, Case{"handheld", DeviceType::Handheld}, Case{"Desktop", std::nullopt},
        Case{"HANDHELD", std::nullopt}, Case{"", std::nullopt}, Case{"phone", std::nullopt}, Case{" desktop", std::nullopt},
        Case{"handheld ", std::nullopt}, Case{"desk", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDeviceType(c.text), c.want);
    if (c.want) {
      EXPECT_STREQ(DeviceTypeName(*c.want), c.text);
    }
  }

  Configure({P("assets"), P("data"), DeviceType::Handheld});
  EXPECT_EQ(Device(), DeviceType::Handheld);
  SetDevice(DeviceType::Desktop);
  EXPECT_EQ(Device(), DeviceType::Desktop);
  // With no device named, Configure settles on the platform's own default, which differs between
  // Android and the rest.
  Configure({P("assets"), P("data"), std::nullopt});
#if defined(__ANDROID__)
  EXPECT_EQ(Device(), DeviceType::Handheld);
#else
  EXPECT_EQ(Device(), DeviceType::Desktop);
#endif
}

TEST_F(PlatformTest, OpenUrlPassesOnlyWebAddresses) {
  std::vector<std::string> opened;
  int result = 0;
  // Captures by reference, so changing result later changes what the installed opener returns.
  // Zero stands for success.
  SetUrlOpenerForTests([&](const char* url) {
    opened.emplace_back(url);
    return result;
  });

  // Four groups: an incomplete scheme or slashes, an empty host (cut short by the end, a slash, ?
  // or #), schemes other than http and https, and spaces or control characters anywhere in the
  // address.
  for (std::string url : {"",
                          "http",
                          "https",
                          "http:",
                          "http:/example.com",
                          "http//example.com",
                          "http://",
                          "https://",
                          "http:///etc/passwd",
                          "http://?q",
                          "https://#x",
                          "file:///etc/passwd",
                          "FILE:///etc/passwd",
                          "javascript:alert(1)",
                          "data:text/html,hi",
                          "ftp://example.com",
                          "mailto:a@b.c",
                          "httpx://a.b",
                          " http://example.com",
                          "http://example.com/a b",
                          "http://example.com\n--help",
                          "http://exa\tmple.com",
                          "xhttp://a.b"}) {
    SCOPED_TRACE(url);
    td::Log::ClearLines();
    EXPECT_FALSE(OpenURL(url));
    ASSERT_EQ(td::Log::Lines().size(), 1u);
    EXPECT_EQ(td::Log::Lines()[0].rfind("warning: refusing to open", 0), 0u);
    // One of the addresses contains a line break, which must not reach the log and split the
    // warning in two.
    EXPECT_EQ(td::Log::Lines()[0].find('\n'), std::string::npos);
  }
  EXPECT_TRUE(opened.empty());

  // The scheme is matched without regard to case, yet the address is handed on unchanged, so the
  // comparison below expects the capitals as written.
  const std::vector<std::string> good = {"http://example.com", "https://www.facebook.com/thistledown",
                                         "HTTPS://Example.com/a?b=c#d", "http://127.0.0.1:8080/"};
  for (const auto& url : good) EXPECT_TRUE(OpenURL(url)) << url;
  EXPECT_EQ(opened, good);

  result = -1;  // the system refused
  EXPECT_FALSE(OpenURL("https://example.com"));
}

TEST_F(PlatformTest, QuitRequestIsSetAndCleared) {
  // Relies on TearDown clearing the flag, so that no request from an earlier test in this process
  // is still set.
  EXPECT_FALSE(QuitRequested());
  RequestQuit();
  EXPECT_TRUE(QuitRequested());
  ClearQuitRequest();
  EXPECT_FALSE(QuitRequested());
}

TEST_F(PlatformTest, LogFileAppendsInDataDir) {
  OpenLogFile();
  td::Log::Write("first run");
  td::Log::CloseFile();
  OpenLogFile();
  td::Log::Write("second run");
  // Closed before reading, so that everything written has reached the file.
  td::Log::CloseFile();
  // The exact text shows that reopening keeps the first run's line, and that Write adds one line
  // break and nothing else.
  EXPECT_EQ(ReadTextFile(DataPath("thistledown.log")), "first run\nsecond run\n");
}

}  // namespace

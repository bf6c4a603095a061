/*
 * Tests the recording of a run and the store of best times built on it. The first tests take the
 * ghost encoding, its Base64 text and the time format alone, with no disk. The later ones write a
 * times file, load it through one BestTimes object, submit runs, and load again through a fresh
 * object to see what reached the disk. Damage is met at two levels: a bad ghost costs only that
 * ghost, while a bad file is moved aside whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/GameFixture.h"
#include "game/state/BestTimes.h"

namespace td::testing {
namespace {

// The frames depend only on n, so a test can rebuild a run or tell runs apart by length. At frame
// n / 2 x jumps by 40 and returns on the next frame, which gives the encoder two large steps among
// small ones. State repeats every 4 frames and facing every 3, so 12 frames go through all their
// pairings.
std::vector<GhostFrame> SomeRun(size_t n) {
  std::vector<GhostFrame> f;
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i);
    // small steps, a fall of several units in a frame, negative places, every pose
    f.push_back({-3.5f + 0.1f * t + (i == n / 2 ? 40.0f : 0), 2.0f - 0.07f * t, static_cast<int>(i % 4), i % 3 == 0});
  }
  return f;
}

TEST(Ghost, RoundTripsWithinAQuantumAndKeepsPoses) {
  const std::vector<GhostFrame> run = SomeRun(500);
  const std::vector<uint8_t> bytes = EncodeGhost(run);
  EXPECT_LT(bytes.size(), run.size() * 4) << "compact: about three bytes a frame";
  std::string fault;
  const std::vector<GhostFrame> back = DecodeGhost(bytes, fault);
  ASSERT_EQ(fault, "");
  ASSERT_EQ(back.size(), run.size());
  for (size_t i = 0; i < run.size(); ++i) {
    SCOPED_TRACE(i);
    // The same tolerance holds for frame 499 as for frame 0, so rounding errors must not add up
    // along the run. The extra 1e-4 leaves room for float arithmetic.
    EXPECT_NEAR(back[i].x, run[i].x, 1.0 / 128 + 1e-4);
    EXPECT_NEAR(back[i].y, run[i].y, 1.0 / 128 + 1e-4);
    EXPECT_EQ(back[i].state, run[i].state);
    EXPECT_EQ(back[i].facingLeft, run[i].facingLeft);
  }
  // A run over the limit keeps its first frames.
  EXPECT_EQ(DecodeGhost(EncodeGhost(SomeRun(kMaxGhostFrames + 7)), fault).size(), kMaxGhostFrames);
}

// Each case must give both an empty run and a fault text, since an empty result alone would not
// tell a caller that the bytes were refused.
TEST(Ghost, DamagedRecordingsAreRefused) {
  const std::vector<uint8_t> good = EncodeGhost(SomeRun(40));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"cut short", {good.begin(), good.end() - 2}});
  {
    auto b = good;
    b.push_back(0);
    cases.push_back({"a byte after the end", b});
  }
  {
    auto b = good;
    b[0] = 'X';
    cases.push_back({"wrong tag", b});
  }
  {
    auto b = good;
    b[4] = 0x7f;  // says 127 frames, holds 40
    cases.push_back({"count beyond the bytes", b});
  }
  {
    // Built by hand, because the encoder cuts long runs to kMaxGhostFrames and cannot produce such
    // a count.
    std::vector<uint8_t> b = {'T', 'D', 'G', '1', 0xff, 0xff, 0xff, 0x0f};  // a count far over the limit
    b.resize(b.size() + 400, 0);
    cases.push_back({"count over the limit", b});
  }
  {
    // Tag, count and length all stay right here, so only the check on the pose value can refuse
    // it.
    auto b = good;
    b.back() = 0x40;  // a pose bit the encoder never sets
    cases.push_back({"unknown pose", b});
  }
  {
    std::vector<uint8_t> b = {'T', 'D', 'G', '1', 1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0, 0};
    cases.push_back({"a place off any map", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string fault;
    EXPECT_TRUE(DecodeGhost(c.bytes, fault).empty());
    EXPECT_NE(fault, "");
  }
}

TEST(Ghost, Base64RoundTripsAndRefusesOtherText) {
  // Lengths 0 to 6 meet every remainder of 3, and so endings with no, one and two padding signs.
  // Length 0 must decode to an empty vector, not to a missing value.
  for (size_t n = 0; n < 7; ++n) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> b;
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(250 + i * 3));
    EXPECT_EQ(Base64Decode(Base64Encode(b)), b);
  }
  EXPECT_EQ(Base64Encode({'M', 'a'}), "TWE=");
  // In order: a length that is no multiple of 4, a sign outside the alphabet, padding in the
  // middle, padding alone, and text after padding.
  for (const char* bad : {"TWE", "TW!=", "T=E=", "====", "TWE=TWE="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Base64Decode(bad).has_value());
  }
}

TEST(Ghost, RunTimesShowInTenths) {
  // Tenths are cut off, not rounded: 42399 ms shows 42.3, and 599999 stays 9:59.9 instead of
  // turning into 10:00.0. Hours appear once needed: 3723400 ms is 1 h, 2 min and 3.4 s.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00.0"}, {42399, "0:42.3"}, {60000, "1:00.0"}, {599999, "9:59.9"}, {3723400, "1:02:03.4"}};
  for (const auto& [ms, shown] : cases) EXPECT_EQ(FormatRunTime(ms), shown) << ms;
}

class BestTimesTest : public GameTest {
 protected:
  std::string TimesPath() const { return (root / "data" / "best.json").string(); }
  // Binary mode keeps the bytes exact for later comparison, and the temporary stream closes at the
  // end of the statement, so the text is on disk before a BestTimes reads it.
  void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Looks through all lines held by the log, so a test that runs several cases must clear them
  // between cases or an earlier case's line would match.
  bool Logged(const std::string& part) const {
    for (const auto& l : Log::Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(BestTimesTest, KeepsOnlyBetterTimesWithTheirGhostsAcrossLoads) {
  BestTimes times(TimesPath());
  times.Load();
  EXPECT_FALSE(times.Best("Level1"));
  EXPECT_TRUE(times.Submit("Level1", 42300, SomeRun(30)));
  // The refused runs have 10 frames, so the count of 30 checked after reloading shows that they
  // replaced neither time nor ghost.
  EXPECT_FALSE(times.Submit("Level1", 50000, SomeRun(10))) << "slower";
  EXPECT_FALSE(times.Submit("Level1", 42300, SomeRun(10))) << "as fast is not a new best";
  EXPECT_TRUE(times.Submit("Level2", 9000, {}));
  EXPECT_FALSE(times.Submit("../x", 1000, {})) << "not a scene name";
  EXPECT_FALSE(times.Submit("Level3", 0, {}));

  // A new object knows only what is on disk. No save call comes before it, so Submit itself must
  // have written the file.
  BestTimes again(TimesPath());
  again.Load();
  EXPECT_EQ(again.Best("Level1"), 42300);
  EXPECT_EQ(again.Ghost("Level1").size(), 30u);
  EXPECT_EQ(again.Best("Level2"), 9000);
  EXPECT_TRUE(again.Ghost("Level2").empty());
  EXPECT_FALSE(again.Best("Level3"));
  EXPECT_TRUE(again.Submit("Level1", 40000, SomeRun(5)));
  BestTimes third(TimesPath());
  third.Load();
  EXPECT_EQ(third.Best("Level1"), 40000);
  EXPECT_EQ(third.Ghost("Level1").size(), 5u);
}

TEST_F(BestTimesTest, ADamagedGhostIsDroppedAndItsTimeKept) {
  // Level1's ghost is valid Base64 around a recording one byte short, and Level2's fails already
  // as Base64. Level3 comes after both and is whole, to show that loading goes on past a bad
  // ghost.
  std::vector<uint8_t> cut = EncodeGhost(SomeRun(20));
  cut.pop_back();
  WriteText(TimesPath(), R"({"version": 1, "levels": {"Level1": {"ms": 31000, "ghost": ")" + Base64Encode(cut) +
                             R"("}, "Level2": {"ms": 20000, "ghost": "not base64!"}, "Level3": {"ms": 25000, "ghost": ")" +
                             Base64Encode(EncodeGhost(SomeRun(3))) + R"("}}})");
  BestTimes times(TimesPath());
  times.Load();
  EXPECT_EQ(times.Best("Level1"), 31000);
  EXPECT_TRUE(times.Ghost("Level1").empty());
  EXPECT_EQ(times.Best("Level2"), 20000);
  EXPECT_TRUE(times.Ghost("Level2").empty());
  EXPECT_EQ(times.Ghost("Level3").size(), 3u);
  EXPECT_TRUE(Logged("times file " + TimesPath() + ": the ghost of Level1 is damaged"));
  EXPECT_TRUE(Logged("the ghost of Level2 is damaged"));
  EXPECT_FALSE(std::filesystem::exists(TimesPath() + ".damaged")) << "the file itself is sound";
}

TEST_F(BestTimesTest, ADamagedFileIsSetAsideAndNothingElseIsLost) {
  // Each text must condemn the whole file, unlike a bad ghost. A day is 86400000 ms, so 86400001
  // is the first value over it.
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "{\"version\": 1, \"lev"},
      {"another version", R"({"version": 2, "levels": {}})"},
      {"no levels", R"({"version": 1})"},
      {"a time below zero", R"({"version": 1, "levels": {"Level1": {"ms": -5}}})"},
      {"a time over a day", R"({"version": 1, "levels": {"Level1": {"ms": 86400001}}})"},
      {"a fractional time", R"({"version": 1, "levels": {"Level1": {"ms": 1.5}}})"},
      {"a name that is no scene", R"({"version": 1, "levels": {"../../etc": {"ms": 5}}})"},
      {"over the size limit", std::string(BestTimes::kMaxFileBytes + 1, ' ')},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    // Clears away the previous case's times file and its .damaged copy, which could otherwise
    // satisfy the checks below.
    std::filesystem::remove_all(root / "data");
    std::filesystem::create_directories(root / "data");
    WriteBytes(SavePath(), seedBytes);
    WriteText(TimesPath(), text);
    Log::ClearLines();
    BestTimes times(TimesPath());
    times.Load();
    EXPECT_TRUE(times.Entries().empty());
    EXPECT_EQ(ReadText(TimesPath() + ".damaged"), text) << "kept as it was";
    EXPECT_TRUE(Logged("times file " + TimesPath() + " is damaged"));
    EXPECT_TRUE(Logged("kept it as " + TimesPath() + ".damaged"));
    EXPECT_EQ(ReadBytes(SavePath()), seedBytes) << "the save is untouched";
    // After the damaged file is set aside, its path must be free for a new file that loads
    // normally.
    EXPECT_TRUE(times.Submit("Level1", 1000, {}));
    BestTimes again(TimesPath());
    again.Load();
    EXPECT_EQ(again.Best("Level1"), 1000);
  }
}

TEST_F(BestTimesTest, TwoCopiesOnOneFolderKeepTheBetterTimeOfEachLevel) {
  // Both copies load before either submits, so the second knows nothing of the first one's times.
  // Its 40000 for Level1 is accepted against its own empty memory, and the faster 30000 is only
  // met when it writes. Level2 must survive as well, though the second copy never submitted it.
  BestTimes first(TimesPath()), second(TimesPath());
  first.Load();
  second.Load();
  ASSERT_TRUE(first.Submit("Level1", 30000, SomeRun(8)));
  ASSERT_TRUE(first.Submit("Level2", 50000, {}));
  ASSERT_TRUE(second.Submit("Level1", 40000, SomeRun(2)));  // slower than the first copy's
  ASSERT_TRUE(second.Submit("Level3", 45000, {}));
  EXPECT_TRUE(Logged("times file " + TimesPath() + " changed since it was read; kept the better time of each level"));
  BestTimes after(TimesPath());
  after.Load();
  EXPECT_EQ(after.Best("Level1"), 30000);
  EXPECT_EQ(after.Ghost("Level1").size(), 8u) << "the better time keeps its own ghost";
  EXPECT_EQ(after.Best("Level2"), 50000);
  EXPECT_EQ(after.Best("Level3"), 45000);
  EXPECT_EQ(second.Best("Level1"), 30000) << "the writer's memory takes the better time too";
}

TEST_F(BestTimesTest, RunsThatDoNotSaveNeverWrite) {
  WriteText(TimesPath(), "damaged");
  // This setting is static and outlives the BestTimes object, so it is put back below before the
  // test ends. The checks in between are EXPECTs, which do not return early and skip that step.
  DataCtrl::SetSavesOff("checking levels");
  BestTimes times(TimesPath());
  times.Load();
  EXPECT_TRUE(times.Submit("Level1", 1000, {})) << "kept in memory for the run";
  EXPECT_EQ(times.Best("Level1"), 1000);
  DataCtrl::SetSavesOff("");
  // Submit returned true, yet the file holds its old text: with saves off it is neither
  // overwritten nor moved aside, even though its content could not be loaded.
  EXPECT_EQ(ReadText(TimesPath()), "damaged");
  EXPECT_FALSE(std::filesystem::exists(TimesPath() + ".damaged"));
  EXPECT_TRUE(Logged("times file " + TimesPath() + " not used"));
}

}  // namespace
}  // namespace td::testing

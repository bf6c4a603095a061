// Runs the thistledown-save tool as a program: standard input, output, error and exit code.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/state/BinaryFormatter.h"
#include "game/state/GameData.h"
#include "game/state/GameDataJson.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each byte as stored, which the comparisons with serialized records need. A
// file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Gives a serialized record the same type as Slurp's result, so the two compare byte for byte and
// Spit can write it.
std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The code stays -1 unless the command exits normally, and -1 matches none of the exit codes the
// tests expect.
struct ToolRun {
  int code = -1;
  std::string out, err;
};

class SaveTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = fs::path(THISTLEDOWN_BINARY_DIR) / "tools" / "save" / "thistledown-save";
    // A fatal failure in SetUp skips the test body, so a tool that was not built gives this
    // message and not a row of failed runs.
    ASSERT_TRUE(fs::exists(tool_)) << tool_ << " is not built";
    // The process id and the test's name keep the folders apart when several tests run at once in
    // separate processes.
    dir_ = fs::temp_directory_path() / ("thistledown-save-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Arguments are paths in the test folder or plain words, so single quotes suffice.
  ToolRun Tool(const std::string& args, const std::string& input = "") {
    // The input file is written even when there is no input, so the tool meets the end of its
    // input at once and cannot wait on the terminal.
    Spit(dir_ / "stdin", input);
    const std::string cmd = "'" + tool_.string() + "' " + args + " < '" + (dir_ / "stdin").string() + "' > '" +
                            (dir_ / "stdout").string() + "' 2> '" + (dir_ / "stderr").string() + "'";
    // The result is a wait status and not the exit code: on Linux an exit with 1 comes back as
    // 256, which WEXITSTATUS turns into 1 again.
    const int status = std::system(cmd.c_str());
    ToolRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir_ / "stdout");
    r.err = Slurp(dir_ / "stderr");
    return r;
  }
  // Quoted for the shell, so this form is for the arguments only. Checks on message text build the
  // plain path, as the tool receives it without quotes.
  std::string Path(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }

  fs::path tool_, dir_;
};

TEST_F(SaveTool, ShowPrintsTheRecordAsJson) {
  Spit(dir_ / "game.dat", Bytes(BinaryFormatter::Serialize(MakeFreshGameData())));
  const ToolRun r = Tool("show " + Path("game.dat"));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, GameDataToJson(MakeFreshGameData()).dump(2) + "\n");
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(SaveTool, WriteReplacesTheFileWithTheRecordFromStandardInput) {
  // The record differs from a fresh one in ways that are easily lost: a negative score, a changed
  // entry and an empty entry in the table. A tool that wrote a fresh record would fail the
  // comparisons below.
  GameData d = MakeFreshGameData();
  d.score = -5;
  d.lives = 9;
  (*d.levelData)[2]->isUnlocked = true;
  (*d.levelData)[5].reset();
  Spit(dir_ / "game.dat", "old content");

  const ToolRun w = Tool("write " + Path("game.dat"), GameDataToJson(d).dump());
  EXPECT_EQ(w.code, 0) << w.err;
  const std::string written = Slurp(dir_ / "game.dat");
  // The library's own bytes are the measure here; the show run further down then takes the same
  // file back through JSON to an equal record.
  EXPECT_EQ(written, Bytes(BinaryFormatter::Serialize(d)));
  EXPECT_FALSE(fs::exists(dir_ / "game.dat.tmp"));

  const ToolRun s = Tool("show " + Path("game.dat"));
  EXPECT_EQ(s.code, 0) << s.err;
  EXPECT_EQ(GameDataFromJson(nlohmann::json::parse(s.out)), d);
}

TEST_F(SaveTool, FaultsNameTheFileAndExitWithOne) {
  const std::string good = Bytes(BinaryFormatter::Serialize(MakeFreshGameData()));
  // Keeps bytes 0 to 99 only, so the record stops before its end.
  Spit(dir_ / "cut.dat", good.substr(0, 100));
  Spit(dir_ / "game.dat", good);
  const std::string file = (dir_ / "cut.dat").string();

  ToolRun r = Tool("show " + Path("cut.dat"));
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find(file + ": damaged save file: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("at byte "), std::string::npos) << r.err;

  // Bytes of the file quoted in a message are shown escaped, never sent raw to the terminal.
  std::string odd = good;
  const size_t name = odd.find("GameData");
  ASSERT_NE(name, std::string::npos);
  // Eight bytes replace eight, so all that follows keeps its place and only the name is wrong. The
  // explicit length counts G, a, 0x01, 0x1b, [, 2, J and a.
  odd.replace(name, 8, std::string("Ga\x01\x1b[2Ja", 8));
  Spit(dir_ / "odd.dat", odd);
  r = Tool("show " + Path("odd.dat"));
  EXPECT_EQ(r.code, 1);
  // The doubled backslashes look for the four visible characters of each escape; the next check
  // makes sure that neither control byte itself got through.
  EXPECT_NE(r.err.find("Ga\\x01\\x1b[2Ja"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find_first_of(std::string("\x01\x1b", 2)), std::string::npos) << r.err;

  r = Tool("show " + Path("missing.dat"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((dir_ / "missing.dat").string() + ": cannot read"), std::string::npos) << r.err;

  // A bad document leaves the file as it was.
  const std::string target = (dir_ / "game.dat").string();
  // The text ends where a value is due, so parsing fails. The record without lives further down
  // parses well and fails only when its fields are read, so both stages are covered.
  r = Tool("write " + Path("game.dat"), "{\"coinCount\": ");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(target + ": standard input is not valid JSON"), std::string::npos) << r.err;
  nlohmann::ordered_json noLives = GameDataToJson(MakeFreshGameData());
  noLives.erase("lives");
  r = Tool("write " + Path("game.dat"), noLives.dump());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(target + ": standard input is not a game record: field 'lives': missing"), std::string::npos) << r.err;
  // Compared after both failed writes, so a change made by either one would show.
  EXPECT_EQ(Slurp(dir_ / "game.dat"), good);
  EXPECT_FALSE(fs::exists(dir_ / "game.dat.tmp"));

  // A folder that does not exist cannot take the file.
  r = Tool("write " + Path("no/such/dir/game.dat"), GameDataToJson(MakeFreshGameData()).dump());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no/such/dir/game.dat: cannot create"), std::string::npos) << r.err;
}

TEST_F(SaveTool, WrongUsageShowsUsageAndExitsWithTwo) {
  // In order: no command, each command without its file, an unknown command, one file too many and
  // an unknown option.
  for (const std::string args : {"", "show", "write", "frobnicate x", "show a b", "--bogus"}) {
    SCOPED_TRACE("arguments: " + args);
    const ToolRun r = Tool(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("usage: thistledown-save show FILE"), std::string::npos) << r.err;
  }
  // Help that was asked for is a success and goes to standard output, while the usage text after a
  // mistake goes to standard error with code 2.
  const ToolRun help = Tool("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: thistledown-save show FILE"), std::string::npos);
  EXPECT_NE(help.out.find("thistledown-save write FILE"), std::string::npos);
}

}  // namespace
}  // namespace td

/*
 * Gives game tests a folder tree of their own on disk and points the platform layer at it. SetUp
 * builds the tree, writes the seed save and configures the paths; a test may then overwrite the
 * files, and calls LoadStore when it wants a DataCtrl in the engine. The counting helpers look at
 * the running engine and at the log.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/EngineFixture.h"
#include "engine/Register.h"
#include "engine/platform/Platform.h"
#include "game/Register.h"
#include "game/state/BinaryFormatter.h"
#include "game/state/DataCtrl.h"

namespace td::testing {

// An engine with the game's components, and real temporary assets and data folders: the seed
// save file is the fresh record unless a test writes another.
class GameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    register_engine_components();
    game::register_all();
    DataCtrl::SetSavesOff("");
    DataCtrl::ClearSaveFault();
    // The process id keeps test processes running side by side apart, and the counter separates
    // the tests within one process. remove_all clears what an earlier run with the same id may
    // have left.
    static int n = 0;
    root =
        std::filesystem::temp_directory_path() / ("thistledown-game-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "assets" / "data");
    std::filesystem::create_directories(root / "data");
    seedBytes = BinaryFormatter::Serialize(MakeFreshGameData());
    WriteBytes(SeedPath(), seedBytes);
    Configure(platform::DeviceType::Desktop);
  }
  void TearDown() override {
    // The engine side is torn down while the folders still exist; they are deleted last.
    EngineTest::TearDown();
    std::filesystem::remove_all(root);
  }
  void Configure(platform::DeviceType device) {
    platform::Configure({(root / "assets").string(), (root / "data").string(), device});
  }
  std::string SavePath() const { return (root / "data" / "game.dat").string(); }
  std::string SeedPath() const { return (root / "assets" / "data" / "game.dat").string(); }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once. An existing file is replaced.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Root objects of that name (spawned effects, bullets, pick-ups).
  int CountNamed(const std::string& name) const {
    int n = 0;
    for (GameObject* r : engine->RootObjects()) n += r->name == name ? 1 : 0;
    return n;
  }
  int LogCount(const std::string& line) const {
    int c = 0;
    for (const auto& l : Log::Lines()) c += l == line ? 1 : 0;
    return c;
  }
  // Loads a store the way the boot scene does.
  DataCtrl* LoadStore(bool devMode = false) {
    auto roots = engine->LoadSceneJson(
        Json::parse(std::string(R"({"objects": [{"name": "Store", "components": [{"type": "DataCtrl", "fields": {"devMode": )") +
                    (devMode ? "true" : "false") + "}}]}]}"),
        "scenes/Boot.json");
    return roots[0]->GetComponent<DataCtrl>();
  }

  std::filesystem::path root;
  std::vector<uint8_t> seedBytes;
};

}  // namespace td::testing

#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneLoader.h"
#include "engine/tiled/TiledMap.h"

namespace td::testing {

// One engine per test, with a small project (scenes A, B, C) and no files on disk unless a
// test maps some: assets live in `files`, keyed by their path under the assets folder.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearLines();
    SceneLoader::SetMapImporter(ImportTiledMap);  // as the app does
    engine = std::make_unique<Engine>();
    engine->SetAssetsDir("mem");
    engine->SetAssetReader(
        [this](const std::string& path) {
          auto it = files.find(path.substr(4));
          if (it == files.end()) throw std::runtime_error(path + ": cannot open file");
          return it->second;
        },
        [this](const std::string& path) { return files.count(path.substr(4)) > 0; });
    ProjectSettings p;
    p.scenes = {"A", "B", "C"};
    p.tags = {"Player", "Enemy", "Coin"};
    p.layers.resize(32);
    p.layers[0] = "Default";
    p.layers[8] = "Ground";
    engine->SetProject(p);
  }
  void TearDown() override {
    engine.reset();
    Log::SetEcho(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
  }
  bool LogHas(const std::string& part) const {
    for (const auto& l : Log::Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<Engine> engine;
  std::map<std::string, std::string> files;
};

}  // namespace td::testing

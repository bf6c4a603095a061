#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace td::app {

// A window's sides in pixels, from --window or the settings file.
inline constexpr int kMinWindowSide = 160;
inline constexpr int kMaxWindowSide = 8192;

struct Options {
  bool help = false;
  bool version = false;
  std::string assetsDir;
  std::string dataDir;
  std::string scene;
  std::optional<platform::DeviceType> device;
  bool headless = false;
  long long frames = -1;  // -1: until quit (headless: a default run)
  std::string reportFile;
  std::string inputFile;
  std::string recordFile;
  std::string screenshotFile;
  uint64_t seed = 1;
  bool seedGiven = false;
  std::string language;  // empty: the Settings choice, else the system's
  int windowWidth = 0;    // 0: the first window is fitted to the display
  int windowHeight = 0;
  bool check = false;                    // --check: check scenes instead of playing
  std::vector<std::string> checkScenes;  // empty: every scene
  std::string replaysDir;                // completion replays for --check
  std::string tiledTypesFile;            // --tiled-types: write the Tiled project file and stop
  bool autoplay = false;                 // --autoplay: the simple-rules player plays the level
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: a usage error, exit code 2
};

ParseResult ParseArgs(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace td::app

#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace td::app {

// The player's options, kept in "settings.json" in the data folder, apart from the save
// record (whose format is fixed): full screen, the window's size and place, the music and
// effects levels, and key and controller bindings in the project's input form (only the
// actions the player changed), and the Options page's switches.
struct UserSettings {
  bool fullscreen = false;
  int windowWidth = 0, windowHeight = 0;              // 0: the game's own choice
  std::optional<std::pair<int, int>> windowPosition;  // its top-left on the desktop; none: centred
  float musicVolume = 1, effectsVolume = 1;           // the Settings sliders, 0 to 1
  nlohmann::json bindings = nlohmann::json::object();
  // The Options page's switches that differ from their defaults ({"screenShake": "off"}),
  // checked against the game's declared options when the app applies them.
  nlohmann::json options = nlohmann::json::object();

  bool operator==(const UserSettings&) const = default;
};

// A missing file gives the defaults quietly. A damaged file, unknown fields or values out of
// range give the defaults for what cannot be used and a warning line each, naming the file;
// this never throws, so options can never stop the game from starting.
UserSettings LoadSettings(const std::string& path, std::vector<std::string>& warnings);
// Written whole or not at all (platform::WriteTextFileAtomic); throws platform::FileError.
void SaveSettings(const std::string& path, const UserSettings& settings);

}  // namespace td::app

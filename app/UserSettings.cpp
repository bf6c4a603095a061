#include "app/UserSettings.h"

#include "app/Options.h"
#include "engine/platform/Platform.h"

namespace td::app {
namespace {
constexpr uintmax_t kMaxSettingsBytes = 1u << 20;
}  // namespace

UserSettings LoadSettings(const std::string& path, std::vector<std::string>& warnings) {
  UserSettings s;
  if (!platform::PathTaken(path)) return s;
  const auto warn = [&](const std::string& fault) { warnings.push_back(path + ": " + fault); };
  nlohmann::json j;
  try {
    // Only a regular file of sane size: a FIFO or a huge file under this name must not stall the start.
    const std::vector<uint8_t> bytes = platform::ReadRegularFile(path, kMaxSettingsBytes);
    j = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    warn(std::string("unreadable, the default options are used (") + e.what() + ")");
    return s;
  }
  if (!j.is_object()) {
    warn("not an object of options, the default options are used");
    return s;
  }
  for (const auto& [key, value] : j.items()) {
    if (key == "fullscreen") {
      if (value.is_boolean())
        s.fullscreen = value.get<bool>();
      else
        warn("\"fullscreen\" must be true or false");
    } else if (key == "window") {
      const auto side = [&](const char* name) {
        auto it = value.is_object() ? value.find(name) : value.end();
        return it != value.end() && it->is_number_integer() ? it->get<long long>() : -1LL;
      };
      const long long w = side("width"), h = side("height");
      // The limits of --window: a size read back at every start must not ask for a huge window.
      if (w >= kMinWindowSide && h >= kMinWindowSide && w <= kMaxWindowSide && h <= kMaxWindowSide) {
        s.windowWidth = static_cast<int>(w);
        s.windowHeight = static_cast<int>(h);
      } else {
        warn("\"window\" must be {\"width\": W, \"height\": H} with sides from " + std::to_string(kMinWindowSide) + " to " +
             std::to_string(kMaxWindowSide));
      }
    } else if (key == "bindings") {
      if (value.is_object())
        s.bindings = value;
      else
        warn("\"bindings\" must be an object");
    } else {
      warn("unknown option \"" + key + "\" ignored");
    }
  }
  return s;
}

void SaveSettings(const std::string& path, const UserSettings& settings) {
  nlohmann::json j = {{"fullscreen", settings.fullscreen}, {"bindings", settings.bindings}};
  if (settings.windowWidth > 0 && settings.windowHeight > 0)
    j["window"] = {{"width", settings.windowWidth}, {"height", settings.windowHeight}};
  platform::WriteTextFileAtomic(path, j.dump(2) + "\n");
}

}  // namespace td::app

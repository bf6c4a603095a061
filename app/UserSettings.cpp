#include "app/UserSettings.h"

#include "app/Options.h"
#include "engine/platform/Platform.h"

namespace td::app {
namespace {

constexpr int kMaxWindowPlace = 65536;  // either way from the desktop's origin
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
  for (const auto& item : j.items()) {
    const std::string& key = item.key();  // named, not bound: older clang cannot capture bindings
    const nlohmann::json& value = item.value();
    if (key == "fullscreen") {
      if (value.is_boolean())
        s.fullscreen = value.get<bool>();
      else
        warn("\"fullscreen\" must be true or false");
    } else if (key == "window") {
      // The size and the place are each optional (a run at a size given on the command line
      // keeps only the place), and each is used or refused on its own.
      const auto whole = [&](const char* name) -> std::optional<long long> {
        auto it = value.is_object() ? value.find(name) : value.end();
        if (it == value.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<long long>();
      };
      const auto has = [&](const char* name) { return value.is_object() && value.contains(name); };
      const bool sized = has("width") || has("height"), placed = has("x") || has("y");
      if (sized || !placed) {
        const long long w = whole("width").value_or(-1), h = whole("height").value_or(-1);
        // The limits of --window: a size read back at every start must not ask for a huge window.
        if (w >= kMinWindowSide && h >= kMinWindowSide && w <= kMaxWindowSide && h <= kMaxWindowSide) {
          s.windowWidth = static_cast<int>(w);
          s.windowHeight = static_cast<int>(h);
        } else {
          warn("\"window\" must be {\"width\": W, \"height\": H} with sides from " + std::to_string(kMinWindowSide) + " to " +
               std::to_string(kMaxWindowSide));
        }
      }
      if (placed) {
        const auto x = whole("x"), y = whole("y");
        const auto near = [](std::optional<long long> v) { return v && *v >= -kMaxWindowPlace && *v <= kMaxWindowPlace; };
        if (near(x) && near(y))
          s.windowPosition = std::make_pair(static_cast<int>(*x), static_cast<int>(*y));
        else
          warn("\"window\" \"x\" and \"y\" must be whole numbers from " + std::to_string(-kMaxWindowPlace) + " to " +
               std::to_string(kMaxWindowPlace));
      }
    } else if (key == "musicVolume" || key == "effectsVolume") {
      if (value.is_number() && value.get<double>() >= 0 && value.get<double>() <= 1)
        (key == "musicVolume" ? s.musicVolume : s.effectsVolume) = value.get<float>();
      else
        warn("\"" + key + "\" must be a number from 0 to 1");
    } else if (key == "bindings") {
      if (value.is_object())
        s.bindings = value;
      else
        warn("\"bindings\" must be an object");
    } else if (key == "options") {
      if (value.is_object())
        s.options = value;
      else
        warn("\"options\" must be an object");
    } else {
      warn("unknown option \"" + key + "\" ignored");
    }
  }
  return s;
}

void SaveSettings(const std::string& path, const UserSettings& settings) {
  nlohmann::json j = {{"fullscreen", settings.fullscreen},
                      {"musicVolume", settings.musicVolume},
                      {"effectsVolume", settings.effectsVolume},
                      {"bindings", settings.bindings}};
  if (!settings.options.empty()) j["options"] = settings.options;
  if (settings.windowWidth > 0 && settings.windowHeight > 0) {
    j["window"]["width"] = settings.windowWidth;
    j["window"]["height"] = settings.windowHeight;
  }
  if (settings.windowPosition) {
    j["window"]["x"] = settings.windowPosition->first;
    j["window"]["y"] = settings.windowPosition->second;
  }
  platform::WriteTextFileAtomic(path, j.dump(2) + "\n");
}

}  // namespace td::app

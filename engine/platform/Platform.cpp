#include "engine/platform/Platform.h"

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace td::platform {
namespace {

constexpr DeviceType BuildDevice() {
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
  return DeviceType::Handheld;
#else
  return DeviceType::Desktop;
#endif
}

struct State {
  std::string assetsDir = "./assets/";
  std::string dataDir = "./userdata/";
  DeviceType device = BuildDevice();
  std::function<int(const char*)> urlOpener;
};

State& S() {
  static State s;
  return s;
}

std::atomic<bool> quitRequested{false};

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// SDL hands out strings it owns; copy and free them, NULL becomes empty.
std::string TakeSdlString(char* s) {
  if (!s) return {};
  std::string out(s);
  SDL_free(s);
  return out;
}

std::string DefaultAssetsDir() {
  std::string base = TakeSdlString(SDL_GetBasePath());
  if (!base.empty()) {
    std::string beside = WithSlash(base) + "assets/";
    if (FileExists(beside + "project.json")) return beside;
  }
  return "./assets/";
}

std::string UsableDataDir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw FileError(dir, "cannot create data directory", ec.message());
  if (!fs::is_directory(dir, ec)) throw FileError(dir, "cannot use data directory", "not a directory");
  return WithSlash(dir);
}

// Addresses end up in log lines; keep them on one line.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsWebAddress(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  // A host must follow the scheme: "http://" or "http:///etc/passwd" is no web page.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  // No spaces or control characters: the whole text reaches the system's opener as one address.
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace

const char* DeviceTypeName(DeviceType type) {
  switch (type) {
    case DeviceType::Desktop: return "desktop";
    case DeviceType::Handheld: return "handheld";
  }
  return "unknown";
}

std::optional<DeviceType> ParseDeviceType(std::string_view name) {
  if (name == "desktop") return DeviceType::Desktop;
  if (name == "handheld") return DeviceType::Handheld;
  return std::nullopt;
}

FileError::FileError(std::string path, std::string_view action, std::string_view reason)
    : std::runtime_error(std::string(action) + " '" + path + "': " + std::string(reason)),
      path_(std::move(path)) {}

void Configure(const Options& options) {
  namespace fs = std::filesystem;
  // Work out everything first so a refused setting leaves the old ones in place.
  std::string assets;
  if (options.assetsDir.empty()) {
    assets = DefaultAssetsDir();
  } else {
    std::error_code ec;
    if (!fs::is_directory(options.assetsDir, ec)) {
      throw FileError(options.assetsDir, "cannot use assets directory",
                      fs::exists(options.assetsDir, ec) ? "not a directory" : "no such directory");
    }
    assets = WithSlash(options.assetsDir);
  }

  std::string data;
  if (!options.dataDir.empty()) {
    data = UsableDataDir(options.dataDir);
  } else {
    std::string pref = TakeSdlString(SDL_GetPrefPath("Thistledown", "Thistledown"));
    data = UsableDataDir(pref.empty() ? std::string("./userdata") : pref);
  }

  State& s = S();
  s.assetsDir = std::move(assets);
  s.dataDir = std::move(data);
  s.device = options.device.value_or(BuildDevice());
}

const std::string& AssetsDir() { return S().assetsDir; }
const std::string& DataDir() { return S().dataDir; }
std::string AssetPath(std::string_view relative) { return S().assetsDir + std::string(relative); }
std::string DataPath(std::string_view relative) { return S().dataDir + std::string(relative); }
DeviceType Device() { return S().device; }
void SetDevice(DeviceType type) { S().device = type; }

void OpenLogFile() { td::Log::OpenFile(DataPath("thistledown.log")); }

void RequestQuit() { quitRequested.store(true); }
bool QuitRequested() { return quitRequested.load(); }
void ClearQuitRequest() { quitRequested.store(false); }

bool OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    td::Log::Warn("refusing to open '" + Printable(url) + "': only http and https addresses are opened");
    return false;
  }
  const auto& opener = S().urlOpener;
  int result = opener ? opener(url.c_str()) : SDL_OpenURL(url.c_str());
  if (result != 0) {
    td::Log::Warn("cannot open '" + Printable(url) + "': " + (opener ? "opener failed" : SDL_GetError()));
    return false;
  }
  return true;
}

void SetUrlOpenerForTests(std::function<int(const char*)> opener) { S().urlOpener = std::move(opener); }

}  // namespace td::platform

#include "engine/platform/Platform.h"

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "engine/platform/Log.h"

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
  std::vector<std::string> notes;  // log lines from before the log file opened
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

// Beside the program (a build folder), else where an install puts them (PREFIX/bin/../share/...),
// or the Debian package (/usr/games/../share/games/...).
std::string DefaultAssetsDir() {
  std::string base = TakeSdlString(SDL_GetBasePath());
  if (!base.empty()) {
    base = WithSlash(base);
    for (const char* rel : {"assets/", "../share/thistledown/assets/", "../share/games/thistledown/assets/"}) {
      if (FileExists(base + rel + "project.json")) {
        std::error_code ec;
        const auto canonical = std::filesystem::weakly_canonical(base + rel, ec);
        return ec ? base + rel : WithSlash(canonical.string());
      }
    }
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

// Earlier versions kept their data in ORG/APP = "Thistledown/Thistledown"; the folder is now
// "thistledown". Files found there move over once, and nothing already in the new folder is
// replaced: when both hold a save, the old folder stays as it is for the player to pick from.
void MoveOldDataFolder(const std::filesystem::path& oldDir, const std::filesystem::path& newDir,
                       std::vector<std::string>& notes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(oldDir, ec) || fs::equivalent(oldDir, newDir, ec)) return;
  if (fs::exists(newDir / "game.dat", ec) && fs::exists(oldDir / "game.dat", ec)) {
    notes.push_back("warning: an older data folder '" + oldDir.string() + "' holds another save; it is kept as it is");
    return;
  }
  int moved = 0;
  for (const auto& entry : fs::directory_iterator(oldDir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const fs::path target = newDir / entry.path().filename();
    if (fs::exists(target, ec)) continue;
    fs::rename(entry.path(), target, ec);
    if (ec) {  // another file system: copy, and remove the old file only once the copy is whole
      ec.clear();
      fs::copy_file(entry.path(), target, ec);
      if (ec) {
        notes.push_back("warning: cannot move '" + entry.path().string() + "' to '" + target.string() + "': " + ec.message());
        fs::remove(target, ec);
        continue;
      }
      fs::remove(entry.path(), ec);
    }
    ++moved;
  }
  if (moved > 0)
    notes.push_back("moved " + std::to_string(moved) + " file(s) from the older data folder '" + oldDir.string() + "' to '" +
                    newDir.string() + "'");
  // Only empty folders go; remove() refuses the others.
  fs::remove(oldDir, ec);
  fs::remove(oldDir.parent_path(), ec);
}

std::string DefaultDataDir(std::vector<std::string>& notes, bool moveOld) {
  std::string pref = TakeSdlString(SDL_GetPrefPath("", "thistledown"));
  if (pref.empty()) return UsableDataDir("./userdata");
  std::string dir = UsableDataDir(pref);
  if (!moveOld) return dir;
  const std::filesystem::path fresh(dir);
  // pref is BASE/thistledown/; the old folder sat at BASE/Thistledown/Thistledown/.
  MoveOldDataFolder(fresh.parent_path().parent_path() / "Thistledown" / "Thistledown", fresh, notes);
  return dir;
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
      path_(std::move(path)),
      reason_(reason) {}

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

  std::vector<std::string> notes;
  std::string data = options.dataDir.empty() ? DefaultDataDir(notes, options.moveOldDataFolder) : UsableDataDir(options.dataDir);

  State& s = S();
  s.notes.insert(s.notes.end(), notes.begin(), notes.end());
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

void OpenLogFile() {
  td::Log::OpenFile(DataPath("thistledown.log"));
  for (const std::string& note : S().notes) td::Log::Write(note);
  S().notes.clear();
}

#if !defined(__EMSCRIPTEN__)  // the web build's are in Web.cpp
int SystemOpenURL(const char* url) { return SDL_OpenURL(url); }
bool SoundAllowed() { return true; }
void AllowSound() {}
void DataFolderChanged() {}
#endif

void RequestQuit() { quitRequested.store(true); }
bool QuitRequested() { return quitRequested.load(); }
void ClearQuitRequest() { quitRequested.store(false); }

bool OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    td::Log::Warn("refusing to open '" + Printable(url) + "': only http and https addresses are opened");
    return false;
  }
  const auto& opener = S().urlOpener;
  int result = opener ? opener(url.c_str()) : SystemOpenURL(url.c_str());
  if (result != 0) {
    td::Log::Warn("cannot open '" + Printable(url) + "': " + (opener ? "opener failed" : SDL_GetError()));
    return false;
  }
  return true;
}

void SetUrlOpenerForTests(std::function<int(const char*)> opener) { S().urlOpener = std::move(opener); }

void BeforeSdlThreads() { SDL_HasSSE2(); }
void EndSdlThread() { SDL_TLSCleanup(); }

}  // namespace td::platform

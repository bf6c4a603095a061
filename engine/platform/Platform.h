#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Files, directories, device type and application services. Everything here runs on the main
// thread except RequestQuit/QuitRequested, which may be called from any thread.
namespace td::platform {

enum class DeviceType { Desktop, Handheld };
const char* DeviceTypeName(DeviceType type);  // "desktop" / "handheld"
std::optional<DeviceType> ParseDeviceType(std::string_view name);

// A file or directory could not be used. what() reads "<action> '<path>': <reason>".
class FileError : public std::runtime_error {
 public:
  FileError(std::string path, std::string_view action, std::string_view reason);
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_, reason_;
};

struct Options {
  std::string assetsDir;  // empty: "assets" beside the executable, else ./assets
  std::string dataDir;    // empty: the per-user directory, else ./userdata
  std::optional<DeviceType> device;
  // Files of an earlier version's data folder move over to the default one; runs that only
  // look at the game (the level checker) leave them where they are.
  bool moveOldDataFolder = true;
};

// Throws FileError when a directory can't be used; the previous settings stay in force then.
void Configure(const Options& options);
const std::string& AssetsDir();  // with trailing '/'
const std::string& DataDir();    // with trailing '/'
std::string AssetPath(std::string_view relative);
std::string DataPath(std::string_view relative);
DeviceType Device();
void SetDevice(DeviceType type);
// Appends the log to DataPath("thistledown.log").
void OpenLogFile();
// An advisory lock on the data folder, held until the process ends, so that a second copy of
// the game on the same folder can tell. False only when another process holds it; true where
// the system has no such locks (the web build) or the folder cannot take one.
bool LockDataDir();

// Reads go through SDL_RWops, so paths inside a packed app work too.
std::vector<uint8_t> ReadFile(const std::string& path);
std::string ReadTextFile(const std::string& path);
// For files of the data folder, which may hold anything: opens only a regular file (a FIFO or a
// device never stalls the caller) and refuses one larger than `maxBytes` before reading it.
std::vector<uint8_t> ReadRegularFile(const std::string& path, uintmax_t maxBytes);
// Something (a file, a folder, a FIFO, a broken link) holds this name.
bool PathTaken(const std::string& path);
// Writes a temporary file beside `path`, syncs it and renames it over `path`: either the old
// content or the whole new content is there, never a mix. Throws FileError.
void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes);
void WriteTextFileAtomic(const std::string& path, std::string_view text);
bool FileExists(const std::string& path);  // false for directories
// Reads the whole source, then writes it atomically, so `to` is never left half-written.
void CopyFile(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);  // true when deleted or absent
bool RenameFile(const std::string& from, const std::string& to);
// The temporary name WriteFileAtomic uses for `path` in this process.
std::string TemporaryNameFor(const std::string& path, int processId, unsigned serial);
// Removes temporary files that WriteFileAtomic left beside `path` when its writer died: those
// whose writing process is gone, or that are older than `maxAgeSeconds` (no write takes that
// long, so the pid has been reused). A live writer's file is left alone. Returns how many went.
int RemoveStaleTemporaries(const std::string& path, double maxAgeSeconds = 3600);

// Threads of our own: none in the web build (the browser runs the game on its one thread, and
// threads there would need shared memory and special server headers). Work the desktop does on
// a thread runs on the main thread there, in steps across frames where it is long.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

// Browsers let a page make sound only after the player's first tap, click or key; until then
// a sound device must not be opened. Always true on the desktop.
bool SoundAllowed();
void AllowSound();

// The data folder changed (a save or settings file was written): the web build copies it to
// the browser's storage, which is what survives a reload. Nothing to do on the desktop.
void DataFolderChanged();

void RequestQuit();
bool QuitRequested();
void ClearQuitRequest();

// Only http:// and https:// addresses with a host are handed to the system; anything else is
// refused with a warning. True means the system accepted the request, not that a page opened.
bool OpenURL(const std::string& url);
// What OpenURL hands a checked address to: SDL_OpenURL, or in a browser a new tab that gets
// no handle on the game's page. 0 on success.
int SystemOpenURL(const char* url);
// Replaces SystemOpenURL (returns 0 on success); an empty function restores it.
void SetUrlOpenerForTests(std::function<int(const char*)> opener);

// SDL from threads of our own. Before starting one, on the main thread: SDL finds the CPU's
// features lazily and not thread-safely, and a race there can lose SSE2 and with it every audio
// format converter. Last on each such thread: SDL frees its per-thread error buffer only on
// threads it made itself.
void BeforeSdlThreads();
void EndSdlThread();

}  // namespace td::platform

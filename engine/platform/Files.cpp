/*
 * Reads, writes, renames and deletes whole files, and clears away half-written ones. A write goes
 * to a uniquely named temporary beside the target, which is synced and then renamed over it, so a
 * failure before the rename leaves the old content in place. The temporary's name carries the
 * writer's process id, by which a later sweep tells leftovers from files still being written.
 * Reads and writes throw FileError on failure, while deleting and renaming log a warning and
 * return false.
 */
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <signal.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/file.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace td::platform {
namespace {
namespace fs = std::filesystem;

std::string ErrnoText(int e) { return std::generic_category().message(e); }

// fopen failures are best explained by errno; SDL only says "Couldn't open". Packed assets
// on phones fail inside SDL and leave their reason there.
std::string OpenFailureText(int savedErrno) {
  if (savedErrno != 0) return ErrnoText(savedErrno);
  const char* sdl = SDL_GetError();
  return (sdl && *sdl) ? sdl : "cannot open";
}

int ProcessId() {
#if defined(_WIN32)
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

// The caller must fflush first: this only pushes out what the C library has already handed to the
// system.
bool SyncToDisk(std::FILE* f) {
#if defined(_WIN32)
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

// Makes the rename itself durable; the new content is already in place when this runs.
void SyncDirectoryOf(const std::string& path) {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // the browser's file system lives in memory
  std::string dir = fs::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure is only a warning, because the rename has already succeeded.
  if (fd < 0 || fsync(fd) != 0) {
    td::Log::Warn("cannot sync directory " + dir + ": " + ErrnoText(errno));
  }
  if (fd >= 0) close(fd);
#else
  (void)path;
#endif
}

bool ProcessAlive(int pid) {
#if defined(_WIN32)
  (void)pid;
  return true;  // no cheap test: only age frees a file there
#else
  // kill treats zero and negative ids as process groups, so they are ruled out first. Signal 0
  // sends nothing and only checks; EPERM means the process exists but belongs to another user.
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// "<name>.<pid>.<serial>.tmp" for the file called <name>: the pid, or nullopt for other names.
std::optional<int> WriterOf(const std::string& fileName, const std::string& name) {
  const std::string suffix = ".tmp";
  if (fileName.size() <= name.size() + 1 + suffix.size() || fileName.compare(0, name.size(), name) != 0 ||
      fileName[name.size()] != '.' || !fileName.ends_with(suffix))
    return std::nullopt;
  // For the name "game.dat", the file "game.dat.412.7.tmp" leaves "412.7" here, with the dot at 3,
  // so the result is 412.
  const std::string middle = fileName.substr(name.size() + 1, fileName.size() - name.size() - 1 - suffix.size());
  const size_t dot = middle.find('.');
  // Both numbers must be present, and the limit of nine digits keeps std::stoi within int. A
  // second dot fails the digit test that follows.
  if (dot == std::string::npos || dot == 0 || dot + 1 == middle.size() || dot > 9) return std::nullopt;
  for (size_t i = 0; i < middle.size(); ++i)
    if (i != dot && (middle[i] < '0' || middle[i] > '9')) return std::nullopt;
  return std::stoi(middle.substr(0, dot));
}

// Creates a temp file nobody else is using: another writer of the same path gets its own.
std::FILE* CreateTemp(const std::string& path, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TemporaryNameFor(path, ProcessId(), counter++);
    errno = 0;
    // The x flag makes fopen fail when the name exists, so a leftover from an earlier process with
    // the same id is not overwritten; the next serial is tried instead.
    if (std::FILE* f = std::fopen(tempPath.c_str(), "wbx")) return f;
    if (errno != EEXIST) throw FileError(path, "cannot write", ErrnoText(errno));
  }
  throw FileError(path, "cannot write", "no free temporary file name");
}

}  // namespace

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::error_code ec;
  // fopen happily opens a directory on Linux and only fails at the first read.
  if (fs::is_directory(path, ec)) throw FileError(path, "cannot read", "is a directory");

  // Cleared so that a leftover value cannot hide SDL's own reason in OpenFailureText.
  errno = 0;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) throw FileError(path, "cannot read", OpenFailureText(errno));

  // Read the reported size in one go, then keep reading until the end: the size is unknown
  // for some streams, and a file may grow while it is read.
  Sint64 size = SDL_RWsize(rw);
  // SDL_RWread returns 0 both at the end and on an error, so the error text tells them apart
  // below. Clearing it here keeps an older message from failing a good read.
  SDL_ClearError();
  std::vector<uint8_t> bytes(size > 0 && size < (Sint64{1} << 31) ? static_cast<size_t>(size) : 0);
  size_t total = 0;
  while (total < bytes.size()) {
    size_t got = SDL_RWread(rw, bytes.data() + total, 1, bytes.size() - total);
    if (got == 0) break;
    total += got;
  }
  bytes.resize(total);
  uint8_t chunk[16 * 1024];
  for (;;) {
    size_t got = SDL_RWread(rw, chunk, 1, sizeof chunk);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    total += got;
  }
  std::string error = SDL_GetError();
  SDL_RWclose(rw);
  if (!error.empty()) throw FileError(path, "cannot read", error);
  if (size >= 0 && static_cast<Sint64>(total) < size) {
    throw FileError(path, "cannot read", "file ended after " + std::to_string(total) + " of " + std::to_string(size) + " bytes");
  }
  return bytes;
}

std::vector<uint8_t> ReadRegularFile(const std::string& path, uintmax_t maxBytes) {
  auto tooLarge = [&](uintmax_t size) {
    return FileError(path, "cannot read",
                     "file of " + std::to_string(size) + " bytes is larger than " + std::to_string(maxBytes) + " bytes");
  };
#if defined(_WIN32)
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec) throw FileError(path, "cannot read", ec.message());
  if (status.type() != fs::file_type::regular) throw FileError(path, "cannot read", "not a regular file");
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw FileError(path, "cannot read", ec.message());
  if (size > maxBytes) throw tooLarge(size);
  return ReadFile(path);
#else
  // Non-blocking, so opening a FIFO returns at once; the type is then checked on what was opened.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError(path, "cannot read", ErrnoText(errno));
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) throw FileError(path, "cannot read", ErrnoText(errno));
  if (!S_ISREG(st.st_mode)) throw FileError(path, "cannot read", S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
  if (static_cast<uintmax_t>(st.st_size) > maxBytes) throw tooLarge(static_cast<uintmax_t>(st.st_size));
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t total = 0;
  // One byte over the limit's worth of room tells a file that grew past it while being read.
  for (;;) {
    if (total == bytes.size()) {
      if (bytes.size() > maxBytes) throw tooLarge(bytes.size());
      // With maxBytes 100 and a 100-byte file, the full buffer grows to 101. If the next read
      // returns 0 the file fits; if it yields a byte, total reaches 101 and the check above
      // throws.
      bytes.resize(std::min<uintmax_t>(maxBytes + 1, bytes.size() + 16 * 1024));
    }
    const ssize_t got = read(fd, bytes.data() + total, bytes.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(path, "cannot read", ErrnoText(errno));
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  bytes.resize(total);
  return bytes;
#endif
}

// Links are not followed, so a dangling symbolic link counts as taken. So does a path whose status
// cannot be read: only a definite "not found" frees the name.
bool PathTaken(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::string ReadTextFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes) {
  std::string tempPath;
  std::FILE* f = CreateTemp(path, tempPath);

  // Always throws. The errno text is passed as an argument, so it is taken before fclose and
  // remove can change errno.
  auto fail = [&](std::string reason) {
    if (f) std::fclose(f);
    std::error_code ignored;
    fs::remove(tempPath, ignored);
    throw FileError(path, "cannot write", reason);
  };

  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail(ErrnoText(errno));
  if (std::fflush(f) != 0) fail(ErrnoText(errno));
  // Synced before the rename; otherwise a power cut could leave the new name on content that never
  // reached the disk.
  if (!SyncToDisk(f)) fail(ErrnoText(errno));
  int closed = std::fclose(f);
  // fclose gives up the stream even when it reports an error, so fail must not close it again.
  f = nullptr;
  if (closed != 0) fail(ErrnoText(errno));

  std::error_code ec;
  fs::rename(tempPath, path, ec);
  if (ec) fail(ec.message());
  SyncDirectoryOf(path);
  if (path.starts_with(DataDir())) DataFolderChanged();
}

void WriteTextFileAtomic(const std::string& path, std::string_view text) {
  WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// True only for something that can be opened for reading. Going through SDL finds packed assets
// too.
bool FileExists(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

void CopyFile(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes = ReadFile(from);
  WriteFileAtomic(to, bytes);
}

// A path that was never there counts as deleted. A symbolic link is removed itself, not what it
// points to. Directories are refused because fs::remove would delete an empty one.
bool DeleteFile(const std::string& path) {
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::not_found) return true;
  if (!ec && status.type() == fs::file_type::directory) {
    td::Log::Warn("cannot delete " + path + ": is a directory");
    return false;
  }
  if (!ec) fs::remove(path, ec);
  if (ec) {
    td::Log::Warn("cannot delete " + path + ": " + ec.message());
    return false;
  }
  return true;
}

// WriterOf parses this format, so the two must change together.
std::string TemporaryNameFor(const std::string& path, int processId, unsigned serial) {
  return path + "." + std::to_string(processId) + "." + std::to_string(serial) + ".tmp";
}

int RemoveStaleTemporaries(const std::string& path, double maxAgeSeconds) {
  const fs::path target(path);
  const std::string name = target.filename().string();
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return 0;
  int removed = 0;
  const auto now = fs::file_time_type::clock::now();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::optional<int> pid = WriterOf(it->path().filename().string(), name);
    if (!pid || !it->is_regular_file(ec)) continue;
    const auto written = fs::last_write_time(it->path(), ec);
    if (ec) continue;
    const double age = std::chrono::duration<double>(now - written).count();
    // Kept only while the writer lives and the file is young. With a limit of 60 seconds, a dead
    // writer's file can go at 5 seconds, a live one's at 60; the limit also covers an id reused by
    // another process.
    if (ProcessAlive(*pid) && age < maxAgeSeconds) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  if (removed > 0) td::Log::Write("removed " + std::to_string(removed) + " unfinished temporary file(s) beside " + path);
  return removed;
}

// Returns false only when the lock is already held elsewhere. A folder that cannot be opened, or a
// lock that fails for another reason, counts as success.
bool LockDataDir() {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  return true;
#else
  static int held = -1;  // kept open for the rest of the run: closing it would drop the lock
  if (held >= 0) return true;
  // Close-on-exec keeps a program started from here from inheriting the descriptor, which could
  // hold the lock after this process ends.
  const int fd = open(DataDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    close(fd);
    return e != EWOULDBLOCK;
  }
  held = fd;
  return true;
#endif
}

bool RenameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    td::Log::Warn("cannot rename " + from + " to " + to + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace td::platform

/*
 * Keeps the best time of each level, with the recorded run that set it, in one JSON file in the
 * data folder. `Submit` accepts only a faster time and writes the file at once; a recording is
 * packed into bytes by `EncodeGhost` and stored as base64 text. `known_` holds the file's text as
 * last read or written, which is how `Write` notices that another writer changed it and merges the
 * two. A file that does not parse is renamed aside and the times start again, while a bad
 * recording costs only itself.
 */
#include "game/state/BestTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"
#include "game/state/DataCtrl.h"

namespace td {

namespace {
constexpr uint8_t kGhostTag[4] = {'T', 'D', 'G', '1'};
// Positions are rounded to the nearest 1/64 unit, so they come back at most 1/128 off.
constexpr float kGhostUnit = 64;   // steps per world unit
constexpr double kMaxCoord = 1e6;  // far beyond any map
// The state has to fit the low four bits of the pose byte.
constexpr int kMaxState = 15;

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC 0x02.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}
// Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3. Without it a step of -1
// would take ten bytes as a varint instead of one.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Fails when the input ends inside a number or the tenth byte still asks for more. `at` has moved
// on even then, so the caller has to give up.
bool GetVarint(const std::vector<uint8_t>& in, size_t& at, uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= in.size()) return false;
    const uint8_t b = in[at++];
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

int64_t Quantize(float v) {
  const double c = std::clamp(static_cast<double>(v), -kMaxCoord, kMaxCoord);
  // The clamp turns an infinity into the limit; the finite check is for NaN, which is stored as 0.
  return std::isfinite(c) ? static_cast<int64_t>(std::llround(c * kGhostUnit)) : 0;
}
}  // namespace

// The layout is the tag, the frame count, then for each frame the x step, the y step and a pose
// byte. Steps are taken between rounded positions, not between the floats, so rounding errors do
// not add up along the run. Frames past `kMaxGhostFrames` are dropped.
std::vector<uint8_t> EncodeGhost(const std::vector<GhostFrame>& frames) {
  const size_t n = std::min(frames.size(), kMaxGhostFrames);
  std::vector<uint8_t> out(std::begin(kGhostTag), std::end(kGhostTag));
  // Three bytes a frame is the usual size: a step of -64 to 63, about a unit either way, fits one
  // byte on each axis.
  out.reserve(out.size() + 8 + n * 3);
  PutVarint(out, n);
  int64_t px = 0, py = 0;
  for (size_t i = 0; i < n; ++i) {
    const int64_t x = Quantize(frames[i].x), y = Quantize(frames[i].y);
    PutVarint(out, ZigZag(x - px));
    PutVarint(out, ZigZag(y - py));
    px = x;
    py = y;
    // State 2 facing left is stored as 0x12.
    out.push_back(static_cast<uint8_t>(std::clamp(frames[i].state, 0, kMaxState) | (frames[i].facingLeft ? 0x10 : 0)));
  }
  return out;
}

// An empty `fault` is the sign of success; an empty result alone is not a failure, since a
// recording may hold no frames. Any fault drops the whole recording, never returning a part of it.
std::vector<GhostFrame> DecodeGhost(const std::vector<uint8_t>& bytes, std::string& fault) {
  fault.clear();
  std::vector<GhostFrame> frames;
  if (bytes.size() < 4 || !std::equal(std::begin(kGhostTag), std::end(kGhostTag), bytes.begin())) {
    fault = "not a ghost recording";
    return {};
  }
  size_t at = 4;
  uint64_t n = 0;
  if (!GetVarint(bytes, at, n)) {
    fault = "cut short";
    return {};
  }
  // Every frame takes at least three bytes: a count beyond what the bytes hold is a lie.
  if (n > kMaxGhostFrames || n > (bytes.size() - at) / 3) {
    fault = "frame count " + std::to_string(n) + " is over " +
            (n > kMaxGhostFrames ? "the limit of " + std::to_string(kMaxGhostFrames) : std::string("what it holds"));
    return {};
  }
  // Reserved only after the count is checked against the bytes at hand, so a false count cannot
  // ask for a huge block.
  frames.reserve(n);
  int64_t x = 0, y = 0;
  const int64_t limit = static_cast<int64_t>(kMaxCoord * kGhostUnit);
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t dx = 0, dy = 0;
    if (!GetVarint(bytes, at, dx) || !GetVarint(bytes, at, dy) || at >= bytes.size()) {
      fault = "cut short at frame " + std::to_string(i);
      return {};
    }
    const int64_t mx = UnZigZag(dx), my = UnZigZag(dy);
    if (std::abs(mx) > 2 * limit || std::abs(my) > 2 * limit || std::abs(x + mx) > limit || std::abs(y + my) > limit) {
      fault = "frame " + std::to_string(i) + " is off any map";
      return {};
    }
    x += mx;
    y += my;
    const uint8_t pose = bytes[at++];
    // The encoder leaves the top three bits clear.
    if (pose & 0xe0) {
      fault = "frame " + std::to_string(i) + " has an unknown pose";
      return {};
    }
    frames.push_back({static_cast<float>(static_cast<double>(x) / kGhostUnit),
                      static_cast<float>(static_cast<double>(y) / kGhostUnit), pose & 0x0f, (pose & 0x10) != 0});
  }
  if (at != bytes.size()) {
    fault = std::to_string(bytes.size() - at) + " bytes after the last frame";
    return {};
  }
  return frames;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Gives -1 for a character outside the alphabet, '=' included, so padding has to be dealt with
// before calling this.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

// Three bytes make four characters. A last group of one byte gives two characters and "==", one of
// two bytes gives three and "=".
std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t b = static_cast<uint32_t>(bytes[i]) << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kAlphabet[b >> 18 & 63];
    out += kAlphabet[b >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[b >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[b & 63] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only in the last group; an earlier '=' reaches `Sextet` and the text is
    // refused.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;  // "x=y=" is not padding
    uint32_t b = 0;
    for (int k = 0; k < 4; ++k) {
      // Padded places count as zero bits, and the pushes below leave out the bytes they would have
      // filled.
      const int s = k >= 4 - pad ? 0 : Sextet(text[i + static_cast<size_t>(k)]);
      if (s < 0) return std::nullopt;
      b = b << 6 | static_cast<uint32_t>(s);
    }
    out.push_back(static_cast<uint8_t>(b >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(b >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

// Cuts to tenths instead of rounding, so a time never shows as slower than it was: 61990 ms gives
// 1:01.9. From an hour up the hours come first, as 3725400 ms gives 1:02:05.4. Negative times show
// as zero.
std::string FormatRunTime(int64_t ms) {
  const int64_t tenths = std::max<int64_t>(ms, 0) / 100;
  const int64_t s = tenths / 10;
  char buf[40];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), static_cast<long long>(tenths % 10));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60),
                  static_cast<long long>(tenths % 10));
  return buf;
}

// ---- the store ---------------------------------------------------------------------------

namespace {
// `Submit` and `Parse` share this rule. One bad name makes `Parse` refuse the whole file, so such
// a name must never be written.
bool LevelNameOk(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}
std::string FolderFile() {
  std::string dir = platform::DataDir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/best.json";
}
}  // namespace

// The path is worked out on each call, and a changed data folder replaces the store. References
// from earlier calls are then dead, so callers should not hold on to them.
BestTimes& BestTimes::Shared() {
  static std::unique_ptr<BestTimes> shared;
  const std::string path = FolderFile();
  if (!shared || shared->Path() != path) {
    shared = std::make_unique<BestTimes>(path);
    shared->Load();
  }
  return *shared;
}

BestTimes::BestTimes(std::string path) : path_(std::move(path)) {}

std::string BestTimes::Serialize(const std::map<std::string, Entry>& entries) {
  nlohmann::ordered_json levels = nlohmann::ordered_json::object();
  for (const auto& [name, e] : entries) {
    nlohmann::ordered_json j{{"ms", e.ms}};
    if (!e.ghost.empty()) j["ghost"] = Base64Encode(e.ghost);
    levels[name] = std::move(j);
  }
  return nlohmann::ordered_json{{"version", 1}, {"levels", std::move(levels)}}.dump(1) + "\n";
}

// Throws `std::runtime_error` for a fault in the file's structure, a level name or a time, and
// then returns nothing of it. `path` serves only the warning about a bad ghost.
std::map<std::string, BestTimes::Entry> BestTimes::Parse(const std::string& text, const std::string& path) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error("not JSON");
  if (!j.is_object()) throw std::runtime_error("not a JSON object");
  if (!j.contains("version") || j["version"] != 1) throw std::runtime_error("no 'version' 1");
  if (!j.contains("levels") || !j["levels"].is_object()) throw std::runtime_error("no 'levels' object");
  if (j["levels"].size() > kMaxLevels) throw std::runtime_error("more than " + std::to_string(kMaxLevels) + " levels");
  std::map<std::string, Entry> out;
  for (const auto& [name, e] : j["levels"].items()) {
    if (!LevelNameOk(name)) throw std::runtime_error("level name '" + name.substr(0, 80) + "' is not a scene name");
    if (!e.is_object() || !e.contains("ms") || !e["ms"].is_number_integer())
      throw std::runtime_error("level '" + name + "' has no whole 'ms'");
    const int64_t ms = e["ms"].get<int64_t>();
    if (ms <= 0 || ms > kMaxMs)
      throw std::runtime_error("level '" + name + "': time " + std::to_string(ms) + " ms is out of range");
    Entry entry{ms, {}};
    // A ghost that does not read costs only itself: the time stands.
    if (e.contains("ghost")) {
      // The ghost is decoded here only to learn its fault; the packed bytes are what is kept, and
      // `Ghost` decodes them again when asked.
      std::string fault;
      std::optional<std::vector<uint8_t>> bytes;
      if (e["ghost"].is_string()) bytes = Base64Decode(e["ghost"].get_ref<const std::string&>());
      if (!bytes)
        fault = "not base64 text";
      else
        DecodeGhost(*bytes, fault);
      if (fault.empty())
        entry.ghost = std::move(*bytes);
      else
        Log::Warn("times file " + path + ": the ghost of " + name + " is damaged (" + fault + "); dropped, its time kept");
    }
    out[name] = std::move(entry);
  }
  return out;
}

void BestTimes::Load() {
  entries_.clear();
  known_.clear();
  // `SavesOff` gives a text, empty while saving is allowed; with saving off nothing in the folder
  // is touched.
  if (DataCtrl::SavesOff().empty()) platform::RemoveStaleTemporaries(path_);
  if (!platform::PathTaken(path_)) return;
  try {
    const std::vector<uint8_t> bytes = platform::ReadRegularFile(path_, kMaxFileBytes);
    std::string text(bytes.begin(), bytes.end());
    entries_ = Parse(text, path_);
    // Set only once the text has parsed, so after a damaged file `known_` stays empty.
    known_ = std::move(text);
  } catch (const std::exception& e) {  // FileError (a folder, a FIFO, too large) or a damaged file
    entries_.clear();
    SetAside(e.what());
  }
}

void BestTimes::SetAside(const std::string& fault) {
  if (!DataCtrl::SavesOff().empty()) {
    Log::Warn("times file " + path_ + " not used (" + fault + ")");
    return;
  }
  std::string kept = path_ + ".damaged";
  // Takes the first free name, so earlier damaged files are not overwritten. The symlink test is
  // for a link whose target is gone, which `exists` reports as absent.
  for (int n = 2; std::filesystem::exists(kept) || std::filesystem::is_symlink(kept); ++n)
    kept = path_ + ".damaged-" + std::to_string(n);
  if (!platform::RenameFile(path_, kept)) kept.clear();
  Log::Error("times file " + path_ + " is damaged (" + fault + ")" + (kept.empty() ? "" : "; kept it as " + kept) +
             "; best times start again (the save is untouched)");
  if (DataCtrl* store = DataCtrl::instance.Get())
    store->ShowNotice("The best times could not be read and start again; your progress is safe.");
}

std::optional<int64_t> BestTimes::Best(const std::string& level) const {
  const auto it = entries_.find(level);
  if (it == entries_.end()) return std::nullopt;
  return it->second.ms;
}

std::vector<GhostFrame> BestTimes::Ghost(const std::string& level) const {
  const auto it = entries_.find(level);
  if (it == entries_.end() || it->second.ghost.empty()) return {};
  std::string fault;
  return DecodeGhost(it->second.ghost, fault);
}

// True means a new best was taken into memory, even if writing it to disk then fails. An equal
// time is not a new best.
bool BestTimes::Submit(const std::string& level, int64_t ms, const std::vector<GhostFrame>& ghost) {
  if (!LevelNameOk(level) || ms <= 0 || ms > kMaxMs) return false;
  const auto it = entries_.find(level);
  if (it != entries_.end() && it->second.ms <= ms) return false;
  // The limit holds back only new levels; known ones can still improve. `Parse` would refuse a
  // file with more levels.
  if (it == entries_.end() && entries_.size() >= kMaxLevels) return false;
  // Time and ghost are replaced together, so a better run without frames also removes the old
  // ghost, which would belong to a slower run.
  entries_[level] = {ms, ghost.empty() ? std::vector<uint8_t>{} : EncodeGhost(ghost)};
  Write();
  return true;
}

void BestTimes::Write() {
  if (!DataCtrl::SavesOff().empty()) return;  // kept in memory for this run
  // Another writer since this run read the file: the better time of each level wins, with its ghost.
  std::string onDisk;
  try {
    const std::vector<uint8_t> bytes = platform::ReadRegularFile(path_, kMaxFileBytes);
    onDisk.assign(bytes.begin(), bytes.end());
  } catch (const platform::FileError&) {
    onDisk = known_;  // missing or unreadable: nothing in it to keep
  }
  if (onDisk != known_) {
    try {
      bool merged = false;
      for (auto& [name, theirs] : Parse(onDisk, path_)) {
        auto mine = entries_.find(name);
        // On a tie this run's entry stays. With 61000 ms here and 60000 ms on disk, the disk's
        // time and ghost are taken.
        if (mine != entries_.end() && mine->second.ms <= theirs.ms) continue;
        if (mine == entries_.end() && entries_.size() >= kMaxLevels) continue;
        entries_[name] = std::move(theirs);
        merged = true;
      }
      if (merged) Log::Warn("times file " + path_ + " changed since it was read; kept the better time of each level");
    } catch (const std::runtime_error& e) {
      SetAside(e.what());  // damaged since it was read: kept aside, not written over
    }
  }
  const std::string text = Serialize(entries_);
  try {
    platform::WriteTextFileAtomic(path_, text);
    // Updated only after the write succeeded; otherwise the next `Write` would take the unchanged
    // file for another writer's work.
    known_ = text;
  } catch (const platform::FileError& e) {
    // The times stay in memory; the next new best tries again.
    Log::Error(std::string("best times not saved: ") + e.what());
  }
}

}  // namespace td

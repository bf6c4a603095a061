#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

// One sample of a run, taken kGhostRate times a second of level time: where the player was
// and how it looked (its animation state and which way it faced).
struct GhostFrame {
  float x = 0, y = 0;
  int state = 0;  // PlayerCtrl::State(), 0 to 15
  bool facingLeft = false;
  bool operator==(const GhostFrame&) const = default;
};

inline constexpr int kGhostRate = 60;
// Ten minutes of play; a longer run keeps its first ten minutes.
inline constexpr size_t kMaxGhostFrames = 10 * 60 * kGhostRate;

// The compact form kept in the times file: a tag, the frame count, then per frame the moves
// in x and y since the frame before (1/64 of a unit, zigzag varints: a byte or two each) and
// one byte of pose. Encoding quantizes; the moves add up exactly, so nothing drifts.
std::vector<uint8_t> EncodeGhost(const std::vector<GhostFrame>& frames);
// Empty `fault` when the bytes read as a ghost; otherwise what is wrong with them.
std::vector<GhostFrame> DecodeGhost(const std::vector<uint8_t>& bytes, std::string& fault);

std::string Base64Encode(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

// "0:42.3" (tenths, cut rather than rounded, so a shown time is never better than the run's).
std::string FormatRunTime(int64_t ms);

// Each level's best completion time and the ghost of that run, in "best.json" in the data
// folder (JSON: a person or a tool can read the times; each level's entry stands alone, so a
// damaged ghost costs only itself). Written as the save is: atomically, never by runs that do
// not save, merged with what another writer put there since it was read.
class BestTimes {
 public:
  struct Entry {
    int64_t ms = 0;
    std::vector<uint8_t> ghost;  // encoded; empty: no ghost
    bool operator==(const Entry&) const = default;
  };
  static constexpr int64_t kMaxMs = 24LL * 3600 * 1000;  // a level's countdown is at most a day
  static constexpr uintmax_t kMaxFileBytes = 8u << 20;   // 64 levels of ten-minute ghosts fit
  static constexpr size_t kMaxLevels = 64;

  // The store of the current data folder (read again when the folder changes).
  static BestTimes& Shared();

  explicit BestTimes(std::string path);
  const std::string& Path() const { return path_; }
  // Reads the file; a damaged one is set aside (not when saves are off) and the store starts
  // empty. A damaged ghost is dropped with a warning and its time kept.
  void Load();
  std::optional<int64_t> Best(const std::string& level) const;
  // The ghost of the best run, decoded; empty when there is none.
  std::vector<GhostFrame> Ghost(const std::string& level) const;
  // Keeps `ms` and its ghost when it beats the level's best (or there is none) and writes the
  // file; true when it was a new best.
  bool Submit(const std::string& level, int64_t ms, const std::vector<GhostFrame>& ghost);
  const std::map<std::string, Entry>& Entries() const { return entries_; }

  // The file's text for `entries`, and back; Parse throws std::runtime_error naming the fault.
  static std::string Serialize(const std::map<std::string, Entry>& entries);
  static std::map<std::string, Entry> Parse(const std::string& text, const std::string& path);

 private:
  void Write();
  void SetAside(const std::string& fault);
  std::string path_;
  std::map<std::string, Entry> entries_;
  std::string known_;  // the file's text as last read or written
};

}  // namespace td

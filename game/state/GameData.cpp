/*
 * Makes, grows, checks and merges game records, mostly by way of the level table. Level N's stars
 * sit in entry N-1 and its unlock flag in entry N, so a table for N levels has N+1 entries. The
 * store takes the last level from the project's scene names and passes it to the growing step. A
 * record read from disk goes through the check first, since growing and merging don't validate
 * values.
 */
#include "game/state/GameData.h"

#include <algorithm>
#include <string_view>

namespace td {

namespace {
// Entry i of a fresh table: only level 1 is open, nothing won yet.
LevelData FreshEntry(int i) { return LevelData{.levelNumber = i, .isUnlocked = (i == 1), .starsAwarded = 0}; }
// The entries every build's table has: level 1's stars (entry 0) and its unlock flag (entry 1).
constexpr size_t kLeastLevelEntries = 2;
}  // namespace

// The highest number wins, not the count, so gaps are fine: "Level2" and "Level12" give 12.
// "Level" and "Level2b" are skipped, and 0 means no numbered scene.
int LastNumberedLevel(const std::vector<std::string>& scenes) {
  constexpr std::string_view kPrefix = "Level";
  int last = 0;
  for (const std::string& name : scenes) {
    // At most four characters may follow the prefix, which keeps n at 9999 or less for digits.
    if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 4 || name.compare(0, kPrefix.size(), kPrefix) != 0)
      continue;
    int n = 0;
    bool digits = true;
    for (size_t i = kPrefix.size(); i < name.size(); ++i) {
      digits = digits && name[i] >= '0' && name[i] <= '9';
      // A non-digit spoils n here, but `digits` is then false and n is dropped.
      n = n * 10 + (name[i] - '0');
    }
    if (digits) last = std::max(last, n);
  }
  return last;
}

GameData MakeFreshGameData(int lastLevel) {
  GameData data;
  data.coinCount = 0;
  data.lives = 3;
  data.score = 0;
  data.keyFound = std::vector<bool>(kKeyCount, false);
  std::vector<std::optional<LevelData>> table;
  table.reserve(static_cast<size_t>(lastLevel) + 1);
  for (int i = 0; i <= lastLevel; ++i) table.push_back(FreshEntry(i));
  data.levelData = std::move(table);
  // Both markers pending: the first-run setup and the first level start still have to run.
  data.isFirstBoot = true;
  data.firstTimePlaying = 0;
  data.playSound = true;
  data.playMusic = true;
  return data;
}

// Only grows: a longer table keeps its extra entries, and existing progress is untouched. With 3
// entries and lastLevel 5, entries 3, 4 and 5 are added.
bool FitLevelTable(GameData& data, int lastLevel) {
  if (!data.levelData) return false;
  auto& table = *data.levelData;
  const size_t before = table.size();
  for (int i = static_cast<int>(before); i <= lastLevel; ++i) table.push_back(FreshEntry(i));
  return table.size() != before;
}

// Returns the first fault found; empty means the record is usable.
std::string RecordFault(const GameData& data) {
  const auto n = [](long long v) { return std::to_string(v); };
  if (data.coinCount < 0) return "coin count " + n(data.coinCount) + " is below 0";
  if (data.score < 0) return "score " + n(data.score) + " is below 0";
  if (data.lives < 1 || data.lives > 9) return "lives " + n(data.lives) + " is not from 1 to 9";
  if (data.firstTimePlaying != 0 && data.firstTimePlaying != 7 && data.firstTimePlaying != 12)
    return "first-run marker " + n(data.firstTimePlaying) + " is not 0, 7 or 12";
  if (!data.keyFound || data.keyFound->size() != kKeyCount)
    return "the key array has " + (data.keyFound ? n(static_cast<long long>(data.keyFound->size())) : std::string("no")) +
           " entries, not " + n(kKeyCount);
  if (!data.levelData) return "the level table has no entries";
  if (const size_t size = data.levelData->size(); size < kLeastLevelEntries)
    return "the level table has " + (size == 1 ? std::string("1 entry") : n(static_cast<long long>(size)) + " entries") +
           ", too few for level 1 (entries 0 and 1)";
  for (size_t i = 0; i < data.levelData->size(); ++i) {
    const auto& entry = (*data.levelData)[i];
    const std::string which = "level table entry " + n(static_cast<long long>(i));
    if (!entry) return which + " is empty";
    // Entries are looked up by position, so each number must equal its index.
    if (entry->levelNumber != static_cast<int32_t>(i)) return which + " is numbered " + n(entry->levelNumber);
    if (entry->starsAwarded < 0 || entry->starsAwarded > 3)
      return which + " has " + n(entry->starsAwarded) + " stars, not 0 to 3";
  }
  return {};
}

// Never lowers anything: 2 stars and locked merged with 1 star and unlocked gives 2 stars and
// unlocked. Coins, score, lives and keys stay as `into` has them. True when `into` changed.
bool KeepBetterProgress(GameData& into, const GameData& other) {
  if (!into.levelData || !other.levelData) return false;
  bool changed = false;
  auto& mine = *into.levelData;
  const auto& theirs = *other.levelData;
  // Stops at the shorter table, so entries found only in `other` are not added.
  for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
    if (!mine[i] || !theirs[i]) continue;
    if (theirs[i]->starsAwarded > mine[i]->starsAwarded) {
      mine[i]->starsAwarded = theirs[i]->starsAwarded;
      changed = true;
    }
    if (theirs[i]->isUnlocked && !mine[i]->isUnlocked) {
      mine[i]->isUnlocked = true;
      changed = true;
    }
  }
  return changed;
}

}  // namespace td

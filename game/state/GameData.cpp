#include "game/state/GameData.h"

namespace td {

GameData MakeFreshGameData() {
  GameData data;
  data.coinCount = 0;
  data.lives = 3;
  data.score = 0;
  data.keyFound = std::vector<bool>(kKeyCount, false);
  std::vector<std::optional<LevelData>> table;
  table.reserve(kLevelTableSize);
  for (int i = 0; i < kLevelTableSize; ++i)
    table.push_back(LevelData{.levelNumber = i, .isUnlocked = (i == 1), .starsAwarded = 0});
  data.levelData = std::move(table);
  // Both markers pending: the first-run setup and the first level start still have to run.
  data.isFirstBoot = true;
  data.firstTimePlaying = 0;
  data.playSound = true;
  data.playMusic = true;
  return data;
}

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
  if (!data.levelData || data.levelData->size() != kLevelTableSize)
    return "the level table has " + (data.levelData ? n(static_cast<long long>(data.levelData->size())) : std::string("no")) +
           " entries, not " + n(kLevelTableSize);
  for (size_t i = 0; i < data.levelData->size(); ++i) {
    const auto& entry = (*data.levelData)[i];
    const std::string which = "level table entry " + n(static_cast<long long>(i));
    if (!entry) return which + " is empty";
    if (entry->levelNumber != static_cast<int32_t>(i)) return which + " is numbered " + n(entry->levelNumber);
    if (entry->starsAwarded < 0 || entry->starsAwarded > 3)
      return which + " has " + n(entry->starsAwarded) + " stars, not 0 to 3";
  }
  return {};
}

bool KeepBetterProgress(GameData& into, const GameData& other) {
  if (!into.levelData || !other.levelData) return false;
  bool changed = false;
  auto& mine = *into.levelData;
  const auto& theirs = *other.levelData;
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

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

}  // namespace td

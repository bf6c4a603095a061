#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace td {

// One entry of the level table. The level numbered k keeps its stars in entry k - 1
// and its unlock flag in entry k.
struct LevelData {
  int32_t levelNumber = 0;
  bool isUnlocked = false;
  int32_t starsAwarded = 0;

  bool operator==(const LevelData&) const = default;
};

// The whole saved progress. Field order is the member order in the save file.
struct GameData {
  int32_t coinCount = 0;
  int32_t lives = 0;
  int32_t score = 0;
  std::optional<std::vector<bool>> keyFound;                       // nullopt: no array
  std::optional<std::vector<std::optional<LevelData>>> levelData;  // nullopt: no table; nullopt entry: empty entry
  bool isFirstBoot = false;
  int32_t firstTimePlaying = 0;
  bool playSound = false;
  bool playMusic = false;

  bool operator==(const GameData&) const = default;
};

// The numbered levels the game ships with. The level table of a project whose highest
// numbered level is N has entries 0 to N; the level code addresses stars on 0..12 and flags on
// 1..13 without a length test.
inline constexpr int kShippedLastLevel = 13;
inline constexpr int kKeyCount = 3;

// The highest N among the scenes named LevelN ("Level" and digits only); 0 when none is.
int LastNumberedLevel(const std::vector<std::string>& scenes);

// The record the shipped seed save is made from: entries 0 to lastLevel (entry i numbered i,
// entry 1 unlocked, no stars), three keys not found, first-run setup and first boot still
// pending, 3 lives, sound and music on.
GameData MakeFreshGameData(int lastLevel = kShippedLastLevel);

// A level table shorter than the project's (written before levels were added) grows with the
// fresh record's entries up to lastLevel. A longer one (a level removed, a newer build's save)
// keeps its extra entries, so the next save writes them back untouched. True when it grew.
bool FitLevelTable(GameData& data, int lastLevel);

// What makes a record unusable although it reads: a value outside its meaning (stars 0 to 3,
// lives 1 to 9, counts below 0, a first-run marker the game never writes), a level table that
// cannot hold level 1 (2 entries) or has an empty or misnumbered entry (entry i numbered i),
// or a key array other than the game's 3 keys. Empty: usable.
std::string RecordFault(const GameData& data);

// Takes the better of each level's stars and unlock flag from `other` into `into`; true when
// that changed anything.
bool KeepBetterProgress(GameData& into, const GameData& other);

}  // namespace td

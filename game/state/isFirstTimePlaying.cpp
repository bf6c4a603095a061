/*
 * Prepares the shared record when its scene starts, then saves it and reads it back. A zero
 * firstTimePlaying selects the reset; both branches leave it nonzero, so a record saved here skips
 * the reset next time.
 */
#include "game/state/isFirstTimePlaying.h"

#include "game/state/DataCtrl.h"

namespace td {

namespace {
GameData& SharedRecord() {
  DataCtrl* store = DataCtrl::instance.Get();
  if (!store || !store->data) throw MissingReference("missing reference: no save store with a game record");
  return *store->data;
}
// Null covers a missing table, an index outside it and an empty entry.
LevelData* EntryOf(GameData& d, int i) {
  if (!d.levelData || i < 0 || static_cast<size_t>(i) >= d.levelData->size()) return nullptr;
  auto& e = (*d.levelData)[static_cast<size_t>(i)];
  return e ? &*e : nullptr;
}
}  // namespace

void isFirstTimePlaying::Start() {
  GameData& data = SharedRecord();
  if (data.firstTimePlaying != 0) {
    data.firstTimePlaying = 12;
  } else {
    data.firstTimePlaying = 7;
    if (LevelData* e = EntryOf(data, 1)) e->isUnlocked = true;
    for (int k = 2; k <= 13; ++k)
      if (LevelData* e = EntryOf(data, k)) e->isUnlocked = false;
    for (int k = 0; k <= 12; ++k) SetStarsAwardedFirtsTime(k, 0);
    data.lives = 9;
  }
  // Saving comes first because RefreshData replaces the record with the file's content; afterwards
  // the reference `data` may dangle.
  DataCtrl::instance->SaveData();
  DataCtrl::instance->RefreshData();
}

void isFirstTimePlaying::SetStarsAwardedFirtsTime(int levelNumber, int numOfStars) {
  LevelData* e = EntryOf(SharedRecord(), levelNumber);
  if (!e) {
    Log::Warn("no level table entry " + std::to_string(levelNumber) + " for stars");
    return;
  }
  e->starsAwarded = numOfStars;
  Log::Write("Number of Stars Awarded = " + std::to_string(e->starsAwarded));
}

}  // namespace td

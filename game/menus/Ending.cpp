/*
 * Adds up the game's totals for the closing screen. Stars come from the saved level table, while
 * coins and time come from the finishes GameCtrl has recorded, so the two can cover different sets
 * of levels and the note tells how many finishes were counted.
 */
#include "game/menus/Ending.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/play/GameCtrl.h"
#include "game/state/DataCtrl.h"

namespace td {

// Drops fractions and treats negative time as 0: 59.9 gives "0:59", and 3725 gives "1:02:05".
std::string EndingCtrl::Clock(double seconds) {
  const long long s = static_cast<long long>(std::floor(std::max(0.0, seconds)));
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

void EndingCtrl::Start() {
  int stars = 0;
  const DataCtrl* store = DataCtrl::instance.Get();
  if (store && store->data && store->data->levelData) {
    const auto& table = *store->data->levelData;
    // Stops at the shorter of the table and levels; empty entries are skipped, and each level adds
    // 0 to 3 stars.
    for (size_t i = 0; i < table.size() && i < static_cast<size_t>(std::max(levels, 0)); ++i)
      if (table[i]) stars += std::clamp(table[i]->starsAwarded, 0, 3);
  }
  int coins = 0, finished = 0;
  double seconds = 0;
  for (const auto& [entry, f] : GameCtrl::RunFinishes()) {
    // Finishes outside 0 to levels - 1 add nothing, which keeps finished comparable with levels
    // below.
    if (entry < 0 || entry >= levels) continue;
    coins += f.coins;
    seconds += f.seconds;
    ++finished;
  }
  txtStars->SetText("Stars: {stars} of {total}", {{"stars", std::to_string(stars)}, {"total", std::to_string(3 * levels)}});
  txtCoins->SetText("Coins: {coins}", {{"coins", std::to_string(coins)}});
  txtTime->SetText("Time: {time}", {{"time", Clock(seconds)}});
  // Only this session's finishes are known; say so when some levels were won before it.
  if (finished >= levels)
    txtNote->text = "";
  else
    txtNote->SetPlural("Coins and time of the {n} level finished since the game started",
                       "Coins and time of the {n} levels finished since the game started", finished);
}

}  // namespace td

#pragma once

namespace td::artgen {

// The looks a level can wear: each has its own tiles, background, pit shade and tune.
enum class Look { Meadow, Forest, Dusk };
inline constexpr Look kLooks[] = {Look::Meadow, Look::Forest, Look::Dusk};

// The name levels choose a look by, and the suffix of its files ("tiles_forest.tsj").
constexpr const char* LookName(Look look) {
  switch (look) {
    case Look::Forest: return "forest";
    case Look::Dusk: return "dusk";
    case Look::Meadow: break;
  }
  return "meadow";
}

}  // namespace td::artgen

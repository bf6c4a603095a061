#pragma once
#include <cstdint>

namespace td {

// The game's one random source, seeded by --seed so runs can be repeated exactly.
class Random {
 public:
  static void Seed(uint64_t seed);
  // Evenly from the closed range [lo, hi] (either order).
  static float Range(float lo, float hi);
  static int Range(int lo, int hi);
  static uint64_t Next();
};

}  // namespace td

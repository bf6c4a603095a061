#pragma once
#include <cstdint>

namespace td {

// The game's one random source, seeded by --seed so runs can be repeated exactly.
class Random {
 public:
  static void Seed(uint64_t seed);
  // Back to where the last Seed left it. Each scene load does this, so a level plays the same
  // whether it is the first scene of a run or comes after others (or after a death).
  static void Restart();
  // Evenly from the closed range [lo, hi] (either order).
  static float Range(float lo, float hi);
  static int Range(int lo, int hi);
  static uint64_t Next();
};

}  // namespace td

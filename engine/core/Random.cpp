#include "engine/core/Random.h"

#include <utility>

namespace td {
namespace {
// splitmix64: small, fast and the same on every platform and standard library.
uint64_t g_seed = 0x9E3779B97F4A7C15ull;
uint64_t g_state = g_seed;
}  // namespace

void Random::Seed(uint64_t seed) { g_seed = g_state = seed; }
void Random::Restart() { g_state = g_seed; }

uint64_t Random::Next() {
  uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float Random::Range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  // 24 random bits over [0, 2^24] inclusive, so both ends can come up.
  const double u = static_cast<double>(Next() % ((1ull << 24) + 1)) / static_cast<double>(1ull << 24);
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

int Random::Range(int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  return static_cast<int>(lo + static_cast<int64_t>(Next() % span));
}

}  // namespace td

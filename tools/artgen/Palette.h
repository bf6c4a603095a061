/*
 * Holds the shared colours of the art generator and a small seeded random generator. Drawing code
 * picks a flat colour or indexes a ramp, whose entries run from dark at 0 to light at the end, so
 * a shape is shaded by stepping through one ramp. The generator keeps its whole state in one
 * integer, so the same seed and the same order of calls give the same numbers; an extra draw
 * shifts the results that follow it.
 */
#pragma once
#include <cstdint>

#include "tools/artgen/Image.h"

namespace td::artgen {

// One palette for every sheet keeps the meadow look coherent: thistle purples, leaf greens,
// warm earth and wood browns, gold for treasure.
namespace pal {
inline const Rgba kInk = Hex(0x2a1e2f);
inline const Rgba kInkSoft = Hex(0x4a3550);
inline const Rgba kWhite = Hex(0xfbf7ee);
inline const Rgba kCream = Hex(0xf4e6c8);
inline const Rgba kBlush = Hex(0xf08a9a);

inline const Ramp kGreen = {Hex(0x1f4a2c), Hex(0x2f6e3a), Hex(0x4c9a44), Hex(0x7cc454), Hex(0xb8e06a)};
inline const Ramp kPurple = {Hex(0x3a2150), Hex(0x5e3680), Hex(0x8a55b0), Hex(0xb784d6), Hex(0xe0b8f0)};
inline const Ramp kEarth = {Hex(0x3b2418), Hex(0x5c3a24), Hex(0x84553a), Hex(0xad7a50), Hex(0xd4a373)};
inline const Ramp kWood = {Hex(0x4a2c1a), Hex(0x7a4a2a), Hex(0xa86c3c), Hex(0xd09a5c), Hex(0xefc88a)};
inline const Ramp kGold = {Hex(0x6e4310), Hex(0xb0741a), Hex(0xe6a82a), Hex(0xf8d650), Hex(0xfff6b0)};
inline const Ramp kStone = {Hex(0x34303d), Hex(0x55506a), Hex(0x7c7890), Hex(0xa8a4b8), Hex(0xd0cde0)};
inline const Ramp kRed = {Hex(0x5a1420), Hex(0x9a2633), Hex(0xd8474a), Hex(0xf28270), Hex(0xffc2b0)};
inline const Ramp kWater = {Hex(0x1d3f7a), Hex(0x2b64b0), Hex(0x3f8fd6), Hex(0x73c0ee), Hex(0xc4ecff)};
// The sky has six steps where the other ramps have five, so index 5 is valid only here.
inline const Ramp kSky = {Hex(0x5aa8e0), Hex(0x78bdea), Hex(0x98d0f0), Hex(0xb8e0f4), Hex(0xd8eef6), Hex(0xf0f6ec)};
inline const Ramp kYellow = {Hex(0x7a5a10), Hex(0xc89a1c), Hex(0xf2c832), Hex(0xffe066), Hex(0xfff4b0)};
inline const Ramp kTeal = {Hex(0x1b4a4a), Hex(0x24706a), Hex(0x2f9a8a), Hex(0x5cc8a8), Hex(0xa8ecd0)};
inline const Ramp kOrange = {Hex(0x6a2a10), Hex(0xb04a1a), Hex(0xe8782a), Hex(0xf8a848), Hex(0xffd890)};
}  // namespace pal

// Small deterministic generator (xorshift64*); the seed is fixed so every run draws the same.
class Rng {
 public:
  // A zero state would stay zero through every shift and xor, so a zero seed is swapped for a
  // fixed non-zero one.
  explicit Rng(std::uint64_t seed) : s_(seed ? seed : 0x9e3779b97f4a7c15ull) {}
  std::uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    // The product is only the output; the state keeps the unmultiplied value.
    return s_ * 0x2545f4914f6cdd1dull;
  }
  // The top 53 bits times 2^-53 fit a double exactly, giving 0 up to but not including 1.
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double a, double b) { return a + (b - a) * Unit(); }
  // Both ends are included: Int(1, 6) takes the remainder by 6, 0 to 5, and adds 1. hi must not be
  // below lo, as hi = lo - 1 would divide by zero.
  int Int(int lo, int hi) { return lo + int(Next() % std::uint64_t(hi - lo + 1)); }

 private:
  std::uint64_t s_;
};

constexpr std::uint64_t kSeed = 0x7415d0 ^ 0x5eed;

}  // namespace td::artgen

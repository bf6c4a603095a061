#include <cmath>
#include <numbers>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

// A mossy gold skin: every step keeps a strong red channel, so the boss's red hurt tint (which
// keeps only red) turns it bright red instead of nearly black.
const Ramp kMoss = {Hex(0x6a5418), Hex(0x9a8a2a), Hex(0xc8b640), Hex(0xe4d870), Hex(0xf8f0b0)};

// The spawner's mark: a hollow log end, dark inside, that enemies drop out of.
Image SpawnerLog() {
  Image img(32, 32);
  Image log(32, 32);
  log.ShadedEllipse(16, 16, 13, 13, pal::kWood);
  for (double r : {10.0, 7.5}) {
    for (int k = 0; k < 48; ++k) {
      const double a = k * std::numbers::pi / 24;
      log.Set(int(16 + std::cos(a) * r), int(16 + std::sin(a) * r), pal::kWood[1]);
    }
  }
  log.FillEllipse(16, 17, 6, 5.5, pal::kInk);
  log.FillEllipse(15, 16, 4, 3.5, pal::kInkSoft);
  log.Outline(pal::kInk);
  img.Paste(log, 0, 0);
  // Moss on top and a thistle sprouting from it, in the meadow's colours.
  for (int x = 7; x < 26; ++x)
    if (img.Get(x, 4).a) img.Set(x, 4, pal::kGreen[2 + (x % 3 == 0)]);
  img.ThickLine(22, 5, 24, 0, 1.0, pal::kGreen[1]);
  img.FillCircle(24, 1, 1.5, pal::kPurple[3]);
  return img;
}

}  // namespace

void DrawBoss(Sheet& s) {
  s.Add("boss_one_idle_0", DrawToad(0, kMoss));
  s.Add("boss_one_idle_1", DrawToad(1, kMoss));
  s.Add("boss_one_jump", DrawToad(2, kMoss));
  s.NewRow();
  s.Add("spawner_log", SpawnerLog());
}

}  // namespace td::artgen

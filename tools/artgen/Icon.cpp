// The application icon: a thistle head on a round meadow badge, drawn at each size it ships in
// rather than scaled, so the small sizes keep a clean outline.
#include <cmath>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

Image DrawIcon(int size) {
  Image img(size, size);
  const double s = size / 64.0;  // drawn on a 64-unit grid
  const double c = size / 2.0;

  // Badge: sky above a green hill, cut to a circle.
  Image badge(size, size);
  badge.GradientRect(0, 0, size, size, pal::kSky);
  badge.FillEllipse(c, 64 * s, 44 * s, 22 * s, pal::kGreen[3]);
  badge.FillEllipse(c, 66 * s, 40 * s, 18 * s, pal::kGreen[2]);
  const double r = 30 * s;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - c, dy = y + 0.5 - c;
      if (dx * dx + dy * dy <= r * r) img.Set(x, y, badge.Get(x, y));
    }

  // Stem and two leaves.
  img.ThickLine(c, 56 * s, c, 36 * s, std::max(1.5, 3 * s), pal::kGreen[1]);
  img.FillPolygon({{c, 50 * s}, {c - 8 * s, 41 * s}, {c - 16 * s, 38 * s}, {c - 9 * s, 47 * s}}, pal::kGreen[1]);
  img.FillPolygon({{c, 46 * s}, {c + 8 * s, 37 * s}, {c + 16 * s, 34 * s}, {c + 9 * s, 43 * s}}, pal::kGreen[1]);

  // Head: a spiky green bulb with a purple tuft fanning out on top.
  for (int i = 0; i < 9; ++i) {
    const double a = -M_PI / 2 + (i - 4) * 0.28;
    const double len = (i % 2 ? 15 : 18) * s;
    img.ThickLine(c, 26 * s, c + std::cos(a) * len, 26 * s + std::sin(a) * len, std::max(1.2, 3.2 * s),
                  pal::kPurple[i % 2 ? 3 : 2]);
  }
  img.ShadedEllipse(c, 32 * s, 9 * s, 8 * s, pal::kGreen);
  // Spines on the bulb's lower half.
  for (int i = 0; i < 5; ++i) {
    const double x = c + (i - 2) * 4 * s;
    img.FillPolygon({{x - 1.5 * s, 36 * s}, {x + 1.5 * s, 36 * s}, {x + (i - 2) * 2.5 * s, 42 * s}}, pal::kGreen[0]);
  }
  img.Outline(pal::kInk);
  return img;
}

}  // namespace td::artgen

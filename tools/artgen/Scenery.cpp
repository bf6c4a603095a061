// Level scenery that is neither tile nor backdrop: the shade that makes a pit read as a drop.
#include <cmath>

#include "tools/artgen/Art.h"

namespace td::artgen {

namespace {

// A column 32 wide and 8 units deep: clear at the top, darkening over the first unit and a half
// into the deep earth colour, solid below. Drawn tiled along the level behind the ground.
Image PitShade(Rgba deep) {
  const int w = 32, h = 8 * kPixelsPerUnit, ramp = 48;
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    const double t = y < ramp ? static_cast<double>(y) / ramp : 1.0;
    const auto a = static_cast<std::uint8_t>(std::lround(245 * t * t * (3 - 2 * t)));
    for (int x = 0; x < w; ++x) img.Set(x, y, Rgba{deep.r, deep.g, deep.b, a});
  }
  return img;
}

}  // namespace

void DrawScenery(Sheet& s) {
  // Pivot at the top centre: the shade hangs down from the level's lowest ground.
  s.Add("pit_shade", PitShade(Hex(0x1d1326)), 16, 8 * kPixelsPerUnit);
  // Each look's pit fades into the darkest colour of its own ground.
  s.Add("pit_shade_forest", PitShade(Hex(0x0c1812)), 16, 8 * kPixelsPerUnit);
  s.Add("pit_shade_dusk", PitShade(Hex(0x180e22)), 16, 8 * kPixelsPerUnit);
}

}  // namespace td::artgen

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

constexpr int W = 512, H = 256;
constexpr double kPi = std::numbers::pi;

// Draws something three times, one width apart, so whatever crosses an edge wraps around.
void Wrapped(const std::function<void(double)>& draw, double x) {
  for (double dx : {-double(W), 0.0, double(W)}) draw(x + dx);
}

// A ridge line made of sines with whole periods over the width, so it repeats seamlessly.
double Ridge(double x, double base, const std::vector<std::pair<int, double>>& waves, double phase) {
  double y = base;
  for (auto [k, amp] : waves) y += amp * std::sin(x * 2 * kPi * k / W + phase * k);
  return y;
}

void Hills(Image& img, double base, const std::vector<std::pair<int, double>>& waves, double phase, const Ramp& ramp, bool rim) {
  for (int x = 0; x < W; ++x) {
    const int top = int(std::lround(Ridge(x, base, waves, phase)));
    for (int y = std::max(0, top); y < H; ++y) {
      const double t = double(y - top) / 40.0;
      const int k = std::clamp(int(std::floor(t * (ramp.size() - 1) + Bayer(x, y) * 0.9)), 0, int(ramp.size()) - 1);
      img.Set(x, y, ramp[std::size_t(ramp.size() - 1 - std::size_t(k))]);
    }
    if (rim && top >= 0) img.Set(x, top, ramp.back());
  }
}

void Cloud(Image& img, double x, double y, double s) {
  Wrapped(
      [&](double cx) {
        const Rgba shade = Hex(0xd0e4f0), body = Hex(0xf4f9fb), light = pal::kWhite;
        img.FillEllipse(cx, y + 3 * s, 26 * s, 7 * s, shade);
        img.FillCircle(cx - 12 * s, y + 1 * s, 9 * s, shade);
        img.FillCircle(cx + 2 * s, y - 4 * s, 13 * s, shade);
        img.FillCircle(cx + 16 * s, y + 1 * s, 8 * s, shade);
        img.FillEllipse(cx, y + 1 * s, 24 * s, 6 * s, body);
        img.FillCircle(cx - 12 * s, y - 0.5 * s, 8 * s, body);
        img.FillCircle(cx + 2 * s, y - 5.5 * s, 12 * s, body);
        img.FillCircle(cx + 16 * s, y - 0.5 * s, 7 * s, body);
        img.FillCircle(cx - 1 * s, y - 9 * s, 6 * s, light);
        img.FillCircle(cx - 13 * s, y - 3 * s, 4 * s, light);
      },
      x);
}

void Thistle(Image& img, double x, double groundY, double h, Rgba stem, Rgba head) {
  Wrapped(
      [&](double cx) {
        img.ThickLine(cx, groundY, cx, groundY - h, 1.6, stem);
        img.FillPolygon({{cx, groundY - h * 0.4}, {cx - h * 0.3, groundY - h * 0.55}, {cx, groundY - h * 0.5}}, stem);
        img.FillPolygon({{cx, groundY - h * 0.55}, {cx + h * 0.28, groundY - h * 0.7}, {cx, groundY - h * 0.65}}, stem);
        img.FillEllipse(cx, groundY - h - 1, 3, 2.6, stem);
        for (int i = -2; i <= 2; ++i) img.ThickLine(cx + i * 0.8, groundY - h - 2, cx + i * 1.8, groundY - h - 7, 1.4, head);
      },
      x);
}

void Tree(Image& img, double x, double groundY, double s, const Ramp& r) {
  Wrapped(
      [&](double cx) {
        img.FillRect(int(cx - 1.5 * s), int(groundY - 14 * s), int(3 * s), int(14 * s) + 1, r[0]);
        img.FillCircle(cx, groundY - 20 * s, 9 * s, r[0]);
        img.FillCircle(cx - 6 * s, groundY - 15 * s, 6 * s, r[0]);
        img.FillCircle(cx + 6 * s, groundY - 15 * s, 6 * s, r[0]);
        img.FillCircle(cx - 1 * s, groundY - 21 * s, 7 * s, r[1]);
        img.FillCircle(cx - 6 * s, groundY - 16 * s, 4 * s, r[1]);
        img.FillCircle(cx - 3 * s, groundY - 24 * s, 3 * s, r[2]);
      },
      x);
}

// A fir of a few stacked tiers, flat-coloured: far layers are silhouettes in the haze.
void Fir(Image& img, double x, double groundY, double h, Rgba body, Rgba lit) {
  Wrapped(
      [&](double cx) {
        img.FillRect(int(cx - h * 0.04), int(groundY - h * 0.25), std::max(2, int(h * 0.08)), int(h * 0.25) + 2, body);
        for (int t = 0; t < 4; ++t) {
          const double base = groundY - h * (0.18 + t * 0.2), half = h * (0.28 - t * 0.055);
          img.FillPolygon({{cx - half, base}, {cx, base - h * 0.34}, {cx + half, base}}, body);
          img.FillPolygon({{cx - half * 0.8, base - 1}, {cx, base - h * 0.34}, {cx - half * 0.15, base - 1}}, lit);
        }
      },
      x);
}

// A long low cloud lit from below by the setting sun.
void Streak(Image& img, double x, double y, double len, Rgba body, Rgba lit) {
  Wrapped(
      [&](double cx) {
        img.FillEllipse(cx, y + 1, len, 4.0, body);
        img.FillCircle(cx - len * 0.45, y - 1, len * 0.2, body);
        img.FillCircle(cx - len * 0.1, y - 3, len * 0.28, body);
        img.FillCircle(cx + len * 0.3, y - 1.5, len * 0.22, body);
        img.FillEllipse(cx + len * 0.05, y + 4, len * 0.85, 2.4, lit);
        img.FillEllipse(cx - len * 0.15, y - 3 - len * 0.14, len * 0.3, 1.6, Mix(body, lit, 0.35));
      },
      x);
}

Image Meadow();
Image Forest();
Image Dusk();

}  // namespace

Image DrawBackground(Look look) {
  switch (look) {
    case Look::Forest: return Forest();
    case Look::Dusk: return Dusk();
    case Look::Meadow: break;
  }
  return Meadow();
}

namespace {

Image Meadow() {
  Image img(W, H);
  img.GradientRect(0, 0, W, H, pal::kSky);

  // Pale sun behind everything, well inside the picture.
  img.FillCircle(400, 52, 26, Hex(0xf8f4d8, 90));
  img.FillCircle(400, 52, 20, Hex(0xfff8e0, 160));
  img.FillCircle(400, 52, 15, Hex(0xfffcee));

  Cloud(img, 60, 46, 1.0);
  Cloud(img, 250, 28, 0.7);
  Cloud(img, 330, 80, 0.55);
  Cloud(img, 500, 60, 0.85);
  Cloud(img, 160, 92, 0.45);

  // Far hills: hazy lavender.
  Hills(img, 150, {{1, 10}, {2, 8}, {5, 4}, {9, 2}}, 0.3, {Hex(0x9a8ec0), Hex(0xa89cca), Hex(0xb6acd4), Hex(0xc4bcdc)}, true);
  // Middle hills: blue-green with round trees.
  const std::vector<std::pair<int, double>> mid = {{1, 8}, {3, 9}, {4, 4}, {7, 2}};
  const Ramp midRamp = {Hex(0x4e8a78), Hex(0x5e9c80), Hex(0x70ae88), Hex(0x88c094)};
  for (double tx : {40.0, 58.0, 190.0, 300.0, 318.0, 440.0}) {
    const double gy = Ridge(tx, 180, mid, 1.1) + 4;
    Tree(img, tx, gy, tx == 58.0 || tx == 318.0 ? 0.75 : 1.0, {Hex(0x3e7466), Hex(0x4e8a74), Hex(0x6aa888)});
  }
  Hills(img, 180, mid, 1.1, midRamp, true);
  // Near meadow: bright greens with thistles and dots of flowers.
  const std::vector<std::pair<int, double>> near = {{1, 6}, {2, 7}, {6, 3}, {11, 1.5}};
  Rng rng(kSeed + 73);
  for (int i = 0; i < 14; ++i) {
    const double tx = i * (W / 14.0) + rng.Range(-8, 8);
    const double gy = Ridge(tx, 214, near, 2.3) + 3;
    Thistle(img, tx, gy, rng.Range(14, 24), Hex(0x3e8a4a), i % 3 ? pal::kPurple[2] : pal::kPurple[3]);
  }
  Hills(img, 214, near, 2.3, {Hex(0x3e8a44), Hex(0x4c9a48), Hex(0x62b052), Hex(0x7cc45c)}, true);
  for (int i = 0; i < 90; ++i) {
    const int fx = rng.Int(0, W - 1);
    const int top = int(std::lround(Ridge(fx, 214, near, 2.3)));
    const int fy = top + rng.Int(3, H - top - 2 > 3 ? H - top - 2 : 4);
    const Rgba c = i % 3 == 0 ? pal::kWhite : i % 3 == 1 ? pal::kPurple[3] : pal::kYellow[3];
    img.Set(fx, fy, c);
    img.Set((fx + 1) % W, fy, Mix(c, Hex(0x62b052), 0.5));
  }
  return img;
}

// Deep woods: a blue-green haze between ranks of firs that darken towards the front, light
// falling in shafts from a canopy along the top. Kept darker and bluer than the player, the
// coins and the mossy ground, which read in front of it.
Image Forest() {
  Image img(W, H);
  img.GradientRect(0, 0, W, H, {Hex(0x1c3c3c), Hex(0x264c48), Hex(0x305c52), Hex(0x44705c), Hex(0x688a66), Hex(0x94a870)});
  // Shafts of light, slanting, wrapped so they repeat.
  for (double sx : {70.0, 150.0, 300.0, 420.0})
    Wrapped(
        [&](double cx) {
          img.FillPolygon({{cx, 0}, {cx + 22, 0}, {cx + 92, H}, {cx + 52, H}}, Hex(0xf8f0b0, 26));
          img.FillPolygon({{cx + 6, 0}, {cx + 14, 0}, {cx + 74, H}, {cx + 60, H}}, Hex(0xfff8d0, 22));
        },
        sx);
  Rng rng(kSeed + 91);
  // Far firs: pale, blue-green.
  const std::vector<std::pair<int, double>> far = {{1, 6}, {3, 5}, {7, 2}};
  for (int i = 0; i < 22; ++i) {
    const double tx = i * (W / 22.0) + rng.Range(-6, 6);
    Fir(img, tx, Ridge(tx, 150, far, 0.4) + 6, rng.Range(60, 84), Hex(0x4e7a7a), Hex(0x5a8884));
  }
  Hills(img, 150, far, 0.4, {Hex(0x46706e), Hex(0x4c7672), Hex(0x527c74), Hex(0x5a8478)}, false);
  // Middle firs, darker and larger.
  const std::vector<std::pair<int, double>> mid = {{1, 7}, {2, 6}, {5, 3}};
  for (int i = 0; i < 13; ++i) {
    const double tx = i * (W / 13.0) + rng.Range(-10, 10);
    Fir(img, tx, Ridge(tx, 186, mid, 1.7) + 6, rng.Range(80, 110), Hex(0x2e5450), Hex(0x3a625a));
  }
  Hills(img, 186, mid, 1.7, {Hex(0x2a4e48), Hex(0x30564c), Hex(0x365e50), Hex(0x3e6856)}, true);
  // Canopy: leaf clumps hanging along the top edge.
  for (int i = 0; i < 26; ++i) {
    const double cx = i * (W / 26.0) + rng.Range(-4, 4), r = rng.Range(10, 20);
    const double cy = rng.Range(-8, 6);
    Wrapped(
        [&](double x) {
          img.FillCircle(x, cy, r, Hex(0x183a30));
          img.FillCircle(x - r * 0.3, cy - r * 0.25, r * 0.7, Hex(0x224a3a));
        },
        cx);
  }
  // Near undergrowth: a mossy bank with fern tufts.
  const std::vector<std::pair<int, double>> near = {{1, 5}, {3, 4}, {8, 2}};
  Hills(img, 220, near, 2.9, {Hex(0x24483c), Hex(0x2a5040), Hex(0x305844), Hex(0x38624a)}, true);
  for (int i = 0; i < 40; ++i) {
    const double fx = rng.Range(0, W);
    const double gy = Ridge(fx, 220, near, 2.9) + 2;
    const double len = rng.Range(5, 10);
    for (double a : {-0.9, -0.35, 0.3, 0.85})
      Wrapped([&](double x) { img.ThickLine(x, gy, x + std::sin(a) * len, gy - std::cos(a) * len, 1.3, Hex(0x426e50)); }, fx);
  }
  for (int i = 0; i < 60; ++i) {  // motes of light in the air
    const int mx = rng.Int(0, W - 1), my = rng.Int(30, 200);
    img.Blend(mx, my, Hex(0xfaf4c0, 150));
  }
  return img;
}

// Evening: an indigo sky warming to orange over a half-set sun, the first stars, clouds lit
// from below and plum hills in silhouette. The hills stay lighter than a pit's shade.
Image Dusk() {
  Image img(W, H);
  img.GradientRect(0, 0, W, H, {Hex(0x2a2a5a), Hex(0x463872), Hex(0x704684), Hex(0xa85a84), Hex(0xe07e78), Hex(0xf8b070)});
  Rng rng(kSeed + 57);
  for (int i = 0; i < 70; ++i) {  // stars, thinning out towards the warm horizon
    const int sx = rng.Int(0, W - 1), sy = int(std::pow(rng.Unit(), 1.8) * 110);
    img.Blend(sx, sy, Hex(0xfff8e8, std::uint8_t(rng.Int(110, 230))));
    if (i % 9 == 0) {
      img.Blend(sx - 1, sy, Hex(0xfff8e8, 90));
      img.Blend(sx + 1, sy, Hex(0xfff8e8, 90));
      img.Blend(sx, sy - 1, Hex(0xfff8e8, 90));
      img.Blend(sx, sy + 1, Hex(0xfff8e8, 90));
    }
  }
  // The sun low over the hills, with a wide glow.
  img.FillCircle(150, 150, 60, Hex(0xffc878, 40));
  img.FillCircle(150, 150, 42, Hex(0xffd890, 70));
  img.FillCircle(150, 150, 28, Hex(0xffe6a8));
  img.FillCircle(146, 146, 20, Hex(0xfff2c8));
  Streak(img, 90, 118, 46, Hex(0x8a4a78), Hex(0xf4a070));
  Streak(img, 230, 96, 60, Hex(0x7a4274), Hex(0xe88a70));
  Streak(img, 400, 70, 52, Hex(0x5a3a6e), Hex(0xc8708a));
  Streak(img, 340, 130, 34, Hex(0x96507a), Hex(0xf8aa72));
  // Far hills: hazy rose-violet.
  Hills(img, 160, {{1, 9}, {2, 7}, {5, 3}, {9, 2}}, 0.8, {Hex(0x8a5a8e), Hex(0x946294), Hex(0x9e6a98), Hex(0xa8749c)}, true);
  // Middle hills: plum, with round trees in silhouette.
  const std::vector<std::pair<int, double>> mid = {{1, 8}, {3, 8}, {4, 4}, {7, 2}};
  for (double tx : {30.0, 48.0, 210.0, 330.0, 350.0, 470.0}) {
    const double gy = Ridge(tx, 186, mid, 2.1) + 4;
    Tree(img, tx, gy, tx == 48.0 || tx == 350.0 ? 0.75 : 1.0, {Hex(0x5a3a6a), Hex(0x64446e), Hex(0x6e4e74)});
  }
  Hills(img, 186, mid, 2.1, {Hex(0x5e3e6a), Hex(0x66446e), Hex(0x6e4a72), Hex(0x7a5478)}, true);
  // Near field: dark violet with shrubs in silhouette and the last warm light on the crest.
  const std::vector<std::pair<int, double>> near = {{1, 6}, {2, 6}, {6, 3}, {11, 1.5}};
  for (int i = 0; i < 9; ++i) {  // low shrubs in silhouette
    const double tx = i * (W / 9.0) + rng.Range(-10, 10);
    const double gy = Ridge(tx, 216, near, 0.7) + 5;
    Tree(img, tx, gy, rng.Range(0.45, 0.65), {Hex(0x3e2a4e), Hex(0x46305a), Hex(0x523a66)});
  }
  Hills(img, 216, near, 0.7, {Hex(0x46305a), Hex(0x4c3660), Hex(0x543c66), Hex(0x5e446c)}, false);
  for (int x = 0; x < W; ++x) {  // the last light along the crest, soft
    const int top = int(std::lround(Ridge(x, 216, near, 0.7)));
    img.Set(x, top, Mix(Hex(0x5e446c), Hex(0xd88a78), 0.45));
  }
  for (int i = 0; i < 40; ++i) {  // fireflies
    const int fx = rng.Int(0, W - 1), fy = rng.Int(170, 250);
    img.Blend(fx, fy, Hex(0xfff0a0, 200));
    img.Blend(fx + 1, fy, Hex(0xfff0a0, 70));
  }
  return img;
}

}  // namespace

}  // namespace td::artgen

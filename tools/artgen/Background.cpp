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

void Hills(Image& img, double base, const std::vector<std::pair<int, double>>& waves, double phase, const Ramp& ramp,
           bool rim) {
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
        for (int i = -2; i <= 2; ++i)
          img.ThickLine(cx + i * 0.8, groundY - h - 2, cx + i * 1.8, groundY - h - 7, 1.4, head);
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

}  // namespace

Image DrawBackground() {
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
  Hills(img, 150, {{1, 10}, {2, 8}, {5, 4}, {9, 2}}, 0.3,
        {Hex(0x9a8ec0), Hex(0xa89cca), Hex(0xb6acd4), Hex(0xc4bcdc)}, true);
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

}  // namespace td::artgen

// The house ads the stand-in ad network serves: banners (320x50, words drawn by the game over
// the right-hand part) and interstitial pictures (400x240) with the close button.
#include <cmath>
#include <numbers>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kW = 400, kH = 240;

void Frame(Image& img, Rgba ink, Rgba light) {
  img.StrokeRect(0, 0, img.Width(), img.Height(), ink);
  img.StrokeRect(1, 1, img.Width() - 2, img.Height() - 2, light);
}

// A key drawn for the ads alone (the level's keys belong to their own sheet).
Image AdKey(const Ramp& r, int size) {
  Image k(size, size);
  const double s = size / 24.0;
  k.FillCircle(7 * s, 12 * s, 5.5 * s, r[2]);
  k.FillCircle(7 * s, 12 * s, 2.2 * s, kClear);
  k.FillRect(int(11 * s), int(10.5 * s), int(11 * s), int(3 * s), r[2]);
  k.FillRect(int(17 * s), int(13 * s), int(2 * s), int(4 * s), r[2]);
  k.FillRect(int(20 * s), int(13 * s), int(2 * s), int(3 * s), r[2]);
  k.FillCircle(5.5 * s, 10 * s, 1.4 * s, r[4]);
  k.Outline(pal::kInk);
  return k;
}

Image Banner(const Ramp& ramp, int icon) {
  Image img(320, 50);
  img.GradientRect(0, 0, 320, 50, {ramp[1], ramp[1], ramp[0]});
  // A lit panel on the left holds the icon; the words go on the right.
  img.FillRect(3, 3, 46, 44, WithAlpha(ramp[3], 200));
  img.FillRect(3, 3, 46, 2, WithAlpha(ramp[4], 220));
  if (icon == 0) {
    img.Paste(DrawStar(36, true), 8, 6);
  } else {
    img.Paste(AdKey(pal::kGold, 40), 6, 5);
  }
  for (int x = 60; x < 316; x += 9) img.Blend(x, 44, WithAlpha(ramp[3], 120));
  Frame(img, pal::kInk, WithAlpha(ramp[4], 160));
  return img;
}

Image NextLevel() {
  Image img(kW, kH);
  img.Paste(DrawBackground(), -56, -16);
  // A signpost pointing on, three stars above it and a trail of coins.
  img.FillRect(186, 120, 10, 90, pal::kWood[1]);
  img.FillRect(188, 120, 4, 90, pal::kWood[2]);
  Image sign(120, 50);
  sign.FillPolygon({{0, 6}, {92, 6}, {118, 25}, {92, 44}, {0, 44}}, pal::kWood[2]);
  sign.FillPolygon({{4, 10}, {90, 10}, {110, 25}, {90, 28}, {4, 28}}, pal::kWood[3]);
  sign.FillRect(14, 22, 56, 5, pal::kWood[1]);
  sign.FillPolygon({{70, 16}, {86, 25}, {70, 34}}, pal::kWood[1]);
  sign.Outline(pal::kInk);
  img.Paste(sign, 150, 96);
  for (int i = 0; i < 3; ++i) img.Paste(DrawStar(i == 1 ? 56 : 44, true), 112 + i * 62 + (i == 1 ? -6 : 0), i == 1 ? 14 : 26);
  for (int i = 0; i < 5; ++i) img.Paste(DrawCoinIcon(22), 40 + i * 30, 196 - int(std::sin(i * 0.8) * 10));
  for (int i = 0; i < 4; ++i) img.Paste(DrawCoinIcon(22), 250 + i * 32, 180 - i * 12);
  Frame(img, pal::kInk, pal::kGreen[4]);
  return img;
}

Image Boss() {
  Image img(kW, kH);
  img.GradientRect(0, 0, kW, kH, {Hex(0x1a1026), Hex(0x3a1830), Hex(0x6a2030), Hex(0xa83a2a), Hex(0xe07a3a)});
  // A dark castle ridge on the horizon.
  for (int x = 0; x < kW; ++x) {
    const int top = 170 + int(8 * std::sin(x * 0.035)) - ((x / 24) % 3 == 1 ? 16 : 0);
    img.FillRect(x, top, 1, kH - top, Hex(0x20121e));
  }
  // The boss: a great horned thistle-beetle glaring out of the dusk.
  Image boss(220, 170);
  boss.ShadedEllipse(110, 100, 92, 64, pal::kPurple);
  boss.FillPolygon({{40, 60}, {18, 4}, {70, 44}}, pal::kStone[2]);
  boss.FillPolygon({{180, 60}, {202, 4}, {150, 44}}, pal::kStone[2]);
  boss.FillEllipse(78, 88, 20, 14, pal::kWhite);
  boss.FillEllipse(142, 88, 20, 14, pal::kWhite);
  boss.FillCircle(84, 91, 8, pal::kRed[1]);
  boss.FillCircle(136, 91, 8, pal::kRed[1]);
  boss.ThickLine(56, 66, 100, 80, 6, pal::kInk);
  boss.ThickLine(164, 66, 120, 80, 6, pal::kInk);
  boss.FillPolygon({{80, 128}, {140, 128}, {128, 142}, {110, 134}, {92, 142}}, pal::kInk);
  for (int i = 0; i < 5; ++i) boss.FillPolygon({{84.0 + i * 12, 128}, {90.0 + i * 12, 137}, {96.0 + i * 12, 128}}, pal::kWhite);
  boss.Outline(pal::kInk);
  img.Paste(boss, 90, 40);
  for (int i = 0; i < 3; ++i) img.Paste(DrawHeart(30, i < 2), 14 + i * 34, 12);
  Frame(img, pal::kInk, pal::kOrange[3]);
  return img;
}

Image Web() {
  Image img(kW, kH);
  img.GradientRect(0, 0, kW, kH, {pal::kPurple[0], pal::kPurple[1], pal::kPurple[2]});
  // A browser window with the game's page: a banner of hills, a headline and lines of text.
  img.FillRect(40, 24, 320, 192, pal::kInk);
  img.FillRect(42, 26, 316, 20, pal::kStone[3]);
  for (int i = 0; i < 3; ++i)
    img.FillCircle(54 + i * 12, 36, 4, i == 0 ? pal::kRed[2] : i == 1 ? pal::kYellow[2] : pal::kGreen[3]);
  img.FillRect(96, 30, 240, 12, pal::kWhite);
  img.FillRect(42, 46, 316, 168, pal::kCream);
  Image page = DrawBackground();
  Image strip(308, 70);
  strip.Paste(page, -60, -150);
  img.Paste(strip, 46, 50);
  img.FillRect(60, 130, 150, 10, pal::kPurple[1]);
  for (int i = 0; i < 4; ++i) img.FillRect(60, 150 + i * 14, 170 - (i % 2) * 40, 6, pal::kStone[2]);
  // A globe beside the text.
  img.FillCircle(292, 170, 34, pal::kWater[2]);
  img.FillEllipse(282, 160, 14, 10, pal::kGreen[3]);
  img.FillEllipse(304, 184, 12, 8, pal::kGreen[3]);
  for (double a = 0; a < kPi; a += kPi / 4)
    img.ThickLine(292 + 34 * std::cos(a), 170 - 34 * std::sin(a), 292 + 34 * std::cos(a), 170 + 34 * std::sin(a), 1,
                  WithAlpha(pal::kWhite, 90));
  img.ThickLine(258, 170, 326, 170, 1, WithAlpha(pal::kWhite, 90));
  Frame(img, pal::kInk, pal::kPurple[4]);
  return img;
}

Image Close() {
  Image img(44, 44);
  img.FillCircle(22, 22, 20.5, pal::kInk);
  img.FillCircle(22, 22, 18.5, pal::kStone[3]);
  img.FillCircle(22, 20, 16, pal::kStone[4]);
  img.ThickLine(14, 14, 30, 30, 4.5, pal::kInk);
  img.ThickLine(30, 14, 14, 30, 4.5, pal::kInk);
  return img;
}

}  // namespace

void DrawAds(Sheet& s) {
  s.Add("ad_banner_meadow", Banner(pal::kGreen, 0));
  s.Add("ad_banner_keys", Banner(pal::kPurple, 1));
  s.NewRow();
  s.Add("ad_next_level", NextLevel());
  s.Add("ad_boss", Boss());
  s.NewRow();
  s.Add("ad_web", Web());
  s.Add("ad_close", Close());
}

}  // namespace td::artgen

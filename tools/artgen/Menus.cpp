#include <algorithm>
#include <cmath>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

// Fills the pixels whose centres lie inside a rounded rectangle, or only within `ring` of its
// edge when ring > 0.
void RoundedArea(Image& img, double x, double y, double w, double h, double r, Rgba c, double ring = 0) {
  for (int j = int(y); j < int(std::ceil(y + h)); ++j)
    for (int i = int(x); i < int(std::ceil(x + w)); ++i) {
      const double px = i + 0.5, py = j + 0.5;
      const double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
      const double d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
      if (d > r) continue;
      if (ring > 0 && d < r - ring && px > x + ring && px < x + w - ring && py > y + ring && py < y + h - ring) continue;
      img.Blend(i, j, c);
    }
}

// The focus frame: a gold rim with a soft glow outside and in, the middle left clear so the
// button shows through. Drawn stretched over the focused button.
Image FocusFrame() {
  const int S = 96;
  Image img(S, S);
  RoundedArea(img, 0, 0, S, S, 22, WithAlpha(pal::kGold[3], 60), 10);
  RoundedArea(img, 3, 3, S - 6, S - 6, 19, WithAlpha(pal::kInk, 255), 7);
  RoundedArea(img, 4, 4, S - 8, S - 8, 18, pal::kGold[2], 5);
  RoundedArea(img, 5, 5, S - 10, S - 12, 17, pal::kGold[3], 2);
  RoundedArea(img, 9, 9, S - 18, S - 18, 13, WithAlpha(pal::kGold[4], 70), 4);
  return img;
}

// The title banner: a wooden board with a parchment face and thistle heads at both ends.
Image TitleBanner() {
  const int W = 280, H = 66;
  Image img(W, H);
  RoundedArea(img, 14, 4, W - 28, H - 8, 12, pal::kInk);
  RoundedArea(img, 15, 5, W - 30, H - 10, 11, pal::kWood[1]);
  RoundedArea(img, 16, 6, W - 32, H - 13, 10, pal::kWood[2]);
  RoundedArea(img, 24, 12, W - 48, H - 24, 6, pal::kInk);
  RoundedArea(img, 25, 13, W - 50, H - 26, 5, pal::kPurple[1]);
  RoundedArea(img, 26, 14, W - 52, (H - 28) * 0.45, 4, pal::kPurple[2]);
  for (double cx : {12.0, W - 12.0}) {
    img.FillCircle(cx, H / 2.0 + 6, 9, pal::kInk);
    img.FillCircle(cx, H / 2.0 + 6, 8, pal::kGreen[2]);
    img.FillEllipse(cx, H / 2.0 - 6, 10, 12, pal::kInk);
    img.FillEllipse(cx, H / 2.0 - 6, 9, 11, pal::kPurple[2]);
    img.FillEllipse(cx - 2, H / 2.0 - 10, 4, 4, pal::kPurple[4]);
  }
  return img;
}

// A round teal button with three dots: more pages.
Image PagesButton() {
  const int S = 56;
  Image img(S, S);
  img.FillCircle(28, 28, 27.5, pal::kInk);
  img.FillCircle(28, 28, 26.2, pal::kTeal[1]);
  img.FillCircle(28, 26.5, 24.5, pal::kTeal[2]);
  img.FillEllipse(28, 15, 16, 8, pal::kTeal[3]);
  img.FillEllipse(22, 11, 5, 2, pal::kTeal[4]);
  Image g(S, S);
  for (double x : {16.0, 28.0, 40.0}) g.FillCircle(x, 28, 4.6, pal::kWhite);
  PasteOutlined(img, g, pal::kInk);
  return img;
}

}  // namespace

void DrawMenus(Sheet& s) {
  s.Add("focus_frame", FocusFrame());
  s.Add("btn_pages", PagesButton());
  s.NewRow();
  s.Add("menu_title", TitleBanner());
}

}  // namespace td::artgen

/*
 * Draws the sprites of the on-screen interface (buttons, icons, panel, slider, clock) and adds
 * them to a Sheet. DrawUi is the entry point: it hands an icon function, and for menu buttons a
 * colour ramp, to a builder, which paints the face, lets the icon draw on a separate layer,
 * outlines that layer and pastes it on top. The icon functions share one signature (image, centre
 * x, centre y, size s) and place their parts around that centre, largely in fractions of s, so an
 * icon can serve buttons of different sizes. Y grows downwards, and later calls paint over earlier
 * ones.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Keeps a pixel when its centre lies within r of the rectangle inset by r on each side, so the
// straight edges stay full and the corners are rounded off. Colours go through Blend rather than
// Set, because some callers pass translucent ones.
void RoundedRect(Image& img, double x, double y, double w, double h, double r, Rgba c) {
  for (int j = int(y); j < int(y + h); ++j)
    for (int i = int(x); i < int(x + w); ++i) {
      const double px = i + 0.5, py = j + 0.5;
      // With x = y = 0, w = h = 48 and r = 9, pixel (2,2) has its centre at 2.5 and its nearest
      // inset point at 9: twice 6.5 squared is 84.5, over 81, so it is skipped. Pixel (3,3) gives
      // 60.5 and is painted.
      const double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
      if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r) img.Blend(i, j, c);
    }
}

// A raised rounded button face: dark rim, body, lit top and shaded lip.
void ButtonFace(Image& img, double x, double y, double w, double h, double r, const Ramp& ramp, std::uint8_t alpha) {
  RoundedRect(img, x, y, w, h, r, WithAlpha(pal::kInk, alpha));
  RoundedRect(img, x + 1, y + 1, w - 2, h - 2, r - 1, WithAlpha(ramp[1], alpha));
  // Three pixels shorter than the layer before it, so a strip of ramp[1] stays visible as the lip:
  // with y = 0 and h = 48 the body ends at row 43 and rows 44 to 46 form the lip.
  RoundedRect(img, x + 1, y + 1, w - 2, h - 5, r - 1, WithAlpha(ramp[2], alpha));
  RoundedRect(img, x + 3, y + 3, w - 6, (h - 5) * 0.42, std::max(1.0, r - 3), WithAlpha(ramp[3], alpha));
  img.FillRect(int(x + r), int(y + 2), int(w - 2 * r), 1, WithAlpha(ramp[4], alpha));
}

// Icons are drawn in white on their own layer and outlined, then laid on the button.
Image Glyph(int w, int h) { return Image(w, h); }

// The outline is made before pasting, while the layer holds nothing but the icon, so the ink
// follows the icon's shape and not the button face.
void FinishGlyph(Image& button, Image glyph, int dy = 0) {
  glyph.Outline(pal::kInk);
  button.Paste(glyph, 0, dy);
}

Image TouchButton(void (*icon)(Image&, double, double, double)) {
  const int S = 64;
  Image img(S, S);
  // Translucent so the level shows through the on-screen controls.
  img.FillCircle(32, 32, 30.5, WithAlpha(pal::kInk, 170));
  img.FillCircle(32, 32, 29, WithAlpha(pal::kPurple[1], 150));
  // Centred 2 px higher than the disc under it: it spans 4 to 56 vertically against 3 to 61, which
  // leaves a thin dark edge on top and a thicker one below.
  img.FillCircle(32, 30, 26, WithAlpha(pal::kPurple[2], 140));
  img.FillEllipse(32, 18, 17, 8, WithAlpha(pal::kPurple[3], 110));
  Image g = Glyph(S, S);
  icon(g, 32, 31, 13);
  FinishGlyph(img, g);
  return img;
}

void IconArrowLeft(Image& g, double x, double y, double s) {
  g.FillPolygon({{x - s, y},
                 {x + s * 0.1, y - s},
                 {x + s * 0.1, y - s * 0.4},
                 {x + s, y - s * 0.4},
                 {x + s, y + s * 0.4},
                 {x + s * 0.1, y + s * 0.4},
                 {x + s * 0.1, y + s}},
                pal::kWhite);
}
// Mirrors the left arrow so that the two shapes stay identical. The flip maps x to width - x, so
// the centre is mirrored beforehand: in a 64 px image a centre of 20 is drawn at 44 and lands back
// on 20.
void IconArrowRight(Image& g, double x, double y, double s) {
  Image t(g.Width(), g.Height());
  IconArrowLeft(t, g.Width() - x, y, s);
  g.Paste(t.Flipped(true, false), 0, 0);
}
void IconArrowUp(Image& g, double x, double y, double s) {
  g.FillPolygon({{x, y - s},
                 {x + s, y + s * 0.05},
                 {x + s * 0.42, y + s * 0.05},
                 {x + s * 0.42, y + s},
                 {x - s * 0.42, y + s},
                 {x - s * 0.42, y + s * 0.05},
                 {x - s, y + s * 0.05}},
                pal::kWhite);
}
void IconFire(Image& g, double x, double y, double s) {
  // A thistle seed with motion lines: what the hero shoots.
  for (int i = -3; i <= 3; ++i) {
    // Seven lines fan out to the left, from -0.78 to 0.78 rad. The seed is filled afterwards and
    // covers the point where they meet.
    const double a = i * 0.26;
    g.ThickLine(x + s * 0.2, y, x + s * 0.2 - std::cos(a) * s * 1.15, y + std::sin(a) * s * 0.9, 2.0, pal::kWhite);
  }
  g.FillEllipse(x + s * 0.45, y, s * 0.5, s * 0.32, pal::kWhite);
  g.FillEllipse(x + s * 0.5, y, s * 0.3, s * 0.16, pal::kPurple[3]);
}
void IconPause(Image& g, double x, double y, double s) {
  g.FillRect(int(x - s * 0.75), int(y - s * 0.85), int(s * 0.5), int(s * 1.7), pal::kWhite);
  g.FillRect(int(x + s * 0.25), int(y - s * 0.85), int(s * 0.5), int(s * 1.7), pal::kWhite);
}
void IconPlay(Image& g, double x, double y, double s) {
  g.FillPolygon({{x - s * 0.6, y - s}, {x + s * 0.9, y}, {x - s * 0.6, y + s}}, pal::kWhite);
}
void IconSpeaker(Image& g, double x, double y, double s) {
  // The box reaches to about x - 0.4s while the cone starts at x - 0.5s; the overlap keeps the two
  // joined after the int casts drop fractions.
  g.FillRect(int(x - s), int(y - s * 0.35), int(s * 0.6), int(s * 0.7), pal::kWhite);
  g.FillPolygon(
      {{x - s * 0.5, y - s * 0.35}, {x + s * 0.1, y - s * 0.9}, {x + s * 0.1, y + s * 0.9}, {x - s * 0.5, y + s * 0.35}},
      pal::kWhite);
}
void IconNote(Image& g, double x, double y, double s) {
  g.FillEllipse(x - s * 0.55, y + s * 0.6, s * 0.38, s * 0.3, pal::kWhite);
  g.FillEllipse(x + s * 0.5, y + s * 0.4, s * 0.38, s * 0.3, pal::kWhite);
  g.FillRect(int(x - s * 0.3), int(y - s * 0.8), 2, int(s * 1.4), pal::kWhite);
  g.FillRect(int(x + s * 0.75), int(y - s * 1.0), 2, int(s * 1.4), pal::kWhite);
  g.FillPolygon(
      {{x - s * 0.3, y - s * 0.8}, {x + s * 0.85, y - s * 1.05}, {x + s * 0.85, y - s * 0.65}, {x - s * 0.3, y - s * 0.4}},
      pal::kWhite);
}
void IconHome(Image& g, double x, double y, double s) {
  g.FillPolygon({{x, y - s}, {x + s, y - s * 0.05}, {x - s, y - s * 0.05}}, pal::kWhite);
  g.FillRect(int(x - s * 0.7), int(y - s * 0.1), int(s * 1.4), int(s * 1.05), pal::kWhite);
  // The door is painted on, not cut out, so it keeps this purple whatever ramp the button uses.
  g.FillRect(int(x - s * 0.2), int(y + s * 0.3), int(s * 0.4), int(s * 0.65), pal::kPurple[1]);
}
void IconRestart(Image& g, double x, double y, double s) {
  for (int k = 0; k < 300; ++k) {
    // The arc leaves a gap of 1.3 rad on the right. At s = 12 the 300 discs sit about 0.15 px
    // apart, so they merge into one smooth stroke.
    const double a = 0.5 + k * (2 * kPi - 1.3) / 300;
    g.FillCircle(x + std::cos(a) * s * 0.75, y + std::sin(a) * s * 0.75, s * 0.17, pal::kWhite);
  }
  // Must equal the angle of k = 0 above: the arrowhead sits on the start of the arc and points up
  // into the gap.
  const double a = 0.5;
  const double tx = x + std::cos(a) * s * 0.75, ty = y + std::sin(a) * s * 0.75;
  g.FillPolygon({{tx - s * 0.45, ty - s * 0.05}, {tx + s * 0.45, ty - s * 0.05}, {tx, ty - s * 0.6}}, pal::kWhite);
}
void IconNext(Image& g, double x, double y, double s) {
  IconPlay(g, x - s * 0.35, y, s * 0.8);
  IconPlay(g, x + s * 0.45, y, s * 0.8);
}
void IconGrid(Image& g, double x, double y, double s) {
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i)
      g.FillRect(int(x + i * s * 0.62 - s * 0.24), int(y + j * s * 0.62 - s * 0.24), int(s * 0.48), int(s * 0.48), pal::kWhite);
}
void IconGear(Image& g, double x, double y, double s) {
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4;
    g.ThickLine(x, y, x + std::cos(a) * s * 0.95, y + std::sin(a) * s * 0.95, s * 0.38, pal::kWhite);
  }
  g.FillCircle(x, y, s * 0.7, pal::kWhite);
  g.FillCircle(x, y, s * 0.28, pal::kPurple[1]);
}
void IconClose(Image& g, double x, double y, double s) {
  g.ThickLine(x - s * 0.7, y - s * 0.7, x + s * 0.7, y + s * 0.7, s * 0.42, pal::kWhite);
  g.ThickLine(x + s * 0.7, y - s * 0.7, x - s * 0.7, y + s * 0.7, s * 0.42, pal::kWhite);
}
void IconStar(Image& g, double x, double y, double s) {
  std::vector<Vec2> pts;
  for (int k = 0; k < 10; ++k) {
    // Starts straight up and steps by 36 degrees; even k takes the outer radius and odd k the
    // inner one, which gives five points.
    const double a = -kPi / 2 + k * kPi / 5;
    const double r = k % 2 ? s * 0.45 : s;
    pts.push_back({x + std::cos(a) * r, y + 1 + std::sin(a) * r});
  }
  g.FillPolygon(pts, pal::kWhite);
}
void IconGlobe(Image& g, double x, double y, double s) {
  g.FillCircle(x, y, s * 0.95, pal::kWhite);
  const Rgba line = pal::kTeal[1];
  g.FillEllipse(x, y, s * 0.35, s * 0.95, line);
  // Covering the middle of the teal ellipse leaves only a curved line. The straight bars have to
  // come after this, or it would paint over them.
  g.FillEllipse(x, y, s * 0.2, s * 0.85, pal::kWhite);
  g.FillRect(int(x - s * 0.9), int(y) - 1, int(s * 1.8), 2, line);
  g.FillRect(int(x) - 1, int(y - s * 0.9), 2, int(s * 1.8), line);
}
void IconChat(Image& g, double x, double y, double s) {
  g.FillEllipse(x, y - s * 0.15, s, s * 0.72, pal::kWhite);
  g.FillPolygon({{x - s * 0.55, y + s * 0.3}, {x - s * 0.8, y + s * 0.95}, {x - s * 0.05, y + s * 0.45}}, pal::kWhite);
  for (int i = -1; i <= 1; ++i) g.FillCircle(x + i * s * 0.45, y - s * 0.15, s * 0.13, pal::kTeal[1]);
}
void IconShare(Image& g, double x, double y, double s) {
  const Vec2 a{x + s * 0.6, y - s * 0.65}, b{x - s * 0.6, y}, c{x + s * 0.6, y + s * 0.65};
  g.ThickLine(a.x, a.y, b.x, b.y, s * 0.22, pal::kWhite);
  g.ThickLine(c.x, c.y, b.x, b.y, s * 0.22, pal::kWhite);
  for (Vec2 p : {a, b, c}) g.FillCircle(p.x, p.y, s * 0.34, pal::kWhite);
}
void IconPower(Image& g, double x, double y, double s) {
  for (int k = 0; k < 300; ++k) {
    // The arc starts 0.6 rad past the top and stops about 0.6 rad before it, leaving a gap for the
    // upright bar.
    const double a = -kPi / 2 + 0.6 + k * (2 * kPi - 1.2) / 300;
    g.FillCircle(x + std::cos(a) * s * 0.75, y + std::sin(a) * s * 0.75, s * 0.16, pal::kWhite);
  }
  g.ThickLine(x, y - s * 0.95, x, y - s * 0.1, s * 0.3, pal::kWhite);
}

// A round menu button (56x56) in the given colour with an icon.
Image MenuButton(const Ramp& ramp, void (*icon)(Image&, double, double, double)) {
  const int S = 56;
  Image img(S, S);
  img.FillCircle(28, 28, 27.5, pal::kInk);
  img.FillCircle(28, 28, 26.2, ramp[1]);
  img.FillCircle(28, 26.5, 24.5, ramp[2]);
  img.FillEllipse(28, 15, 16, 8, ramp[3]);
  img.FillEllipse(22, 11, 5, 2, ramp[4]);
  Image g = Glyph(S, S);
  icon(g, 28, 27, 12);
  FinishGlyph(img, g);
  return img;
}

// Square toggle button (48x48) with an icon, and a red slash when off.
Image ToggleButton(void (*icon)(Image&, double, double, double), bool on, bool waves) {
  const int S = 48;
  Image img(S, S);
  ButtonFace(img, 0, 0, S, S, 9, on ? pal::kGreen : pal::kStone, 255);
  Image g = Glyph(S, S);
  // The speaker sits 3 px further left to make room for the waves. The muted button passes waves
  // as true too, so the speaker does not shift between the two states.
  icon(g, waves ? 20 : 23, 23, 11);
  if (waves && on)
    for (int r : {6, 10})
      for (int k = -20; k <= 20; ++k) {
        const double a = k * 0.04;
        g.FillCircle(24 + std::cos(a) * r, 23 + std::sin(a) * r * 1.1, 1.2, pal::kWhite);
      }
  FinishGlyph(img, g);
  if (!on) {
    Image slash(S, S);
    slash.ThickLine(10, 38, 38, 10, 4.5, pal::kRed[2]);
    slash.Outline(pal::kInk);
    img.Paste(slash, 0, 0);
  }
  return img;
}

// Wooden frame with a parchment middle; the corners and edges are 24 px for nine-slicing.
Image Panel() {
  const int S = 96;
  Image img(S, S);
  RoundedRect(img, 0, 0, S, S, 14, pal::kInk);
  RoundedRect(img, 1, 1, S - 2, S - 2, 13, pal::kWood[1]);
  RoundedRect(img, 2, 2, S - 4, S - 5, 12, pal::kWood[2]);
  RoundedRect(img, 3, 3, S - 6, 6, 10, pal::kWood[3]);
  for (int i = 14; i < S - 14; ++i) img.Set(i, 3, pal::kWood[4]);
  // Parchment, one flat colour in the middle so it stretches cleanly.
  RoundedRect(img, 10, 10, S - 20, S - 20, 6, pal::kInk);
  RoundedRect(img, 11, 11, S - 22, S - 22, 5, Hex(0xe8d8b4));
  // Starts 2 px below the top of the darker parchment but 1 px in from its other sides, so the
  // upper edge looks shaded by the frame.
  RoundedRect(img, 12, 13, S - 24, S - 25, 4, pal::kCream);
  // Thistle studs in the four corners, inside the corner cells.
  for (auto [cx, cy] : {std::pair{5.5, 5.5}, {S - 6.5, 5.5}, {5.5, S - 6.5}, {S - 6.5, S - 6.5}}) {
    img.FillCircle(cx, cy, 3.2, pal::kInk);
    img.FillCircle(cx, cy, 2.3, pal::kPurple[2]);
    img.Set(int(cx) - 1, int(cy) - 1, pal::kPurple[4]);
  }
  return img;
}

// A wide green button background (nine-slice borders of 16 px).
Image ButtonBg(bool pressed) {
  const int W = 160, H = 48;
  Image img(W, H);
  if (pressed) {
    // Starts 3 px lower than the raised face but ends on the same bottom row, so swapping the two
    // images looks like a push. The top 3 rows stay unpainted.
    RoundedRect(img, 0, 3, W, H - 3, 14, pal::kInk);
    RoundedRect(img, 1, 4, W - 2, H - 5, 13, pal::kGreen[1]);
    RoundedRect(img, 3, 6, W - 6, (H - 9) * 0.4, 10, pal::kGreen[2]);
  } else {
    ButtonFace(img, 0, 0, W, H, 14, pal::kGreen, 255);
  }
  return img;
}

// Both variants have the same size and ink rim, so the fill lines up exactly when laid over the
// back.
Image SliderBar(bool fill) {
  const int W = 160, H = 16;
  Image img(W, H);
  if (fill) {
    RoundedRect(img, 0, 0, W, H, 7, pal::kInk);
    RoundedRect(img, 1, 1, W - 2, H - 2, 6, pal::kRed[1]);
    RoundedRect(img, 2, 2, W - 4, H - 6, 5, pal::kRed[2]);
    img.FillRect(6, 3, W - 12, 2, pal::kRed[3]);
  } else {
    RoundedRect(img, 0, 0, W, H, 7, pal::kInk);
    RoundedRect(img, 1, 1, W - 2, H - 2, 6, Hex(0x3a2c46));
    img.FillRect(6, H - 4, W - 12, 1, Hex(0x5a4a68));
  }
  return img;
}

Image LevelButton(bool locked) {
  const int S = 64;
  Image img(S, S);
  ButtonFace(img, 0, 0, S, S, 12, locked ? pal::kStone : pal::kWood, 255);
  // The blades stand 3 px apart, so x alternates between even and odd and neighbours lean opposite
  // ways: the one at 8 tips to 7, the one at 11 to 12.
  if (!locked) {
    // A sprig of grass along the bottom lip; the level number is drawn as text over it.
    for (int x = 8; x < 56; x += 3) img.Line(x, 58, x + (x % 2 ? 1 : -1), 54 - (x * 7) % 3, pal::kGreen[3]);
    return img;
  }
  // Padlock.
  Image lock(S, S);
  // From pi to 2 pi is the upper half of the ellipse, since y grows downwards. It ends at x = 23
  // and x = 41, where the two straight legs carry on.
  for (int k = 0; k < 200; ++k) {
    const double a = kPi + k * kPi / 200;
    lock.FillCircle(32 + std::cos(a) * 9, 28 + std::sin(a) * 10, 2.4, pal::kStone[4]);
  }
  lock.FillRect(21, 27, 3, 6, pal::kStone[4]);
  lock.FillRect(40, 27, 3, 6, pal::kStone[4]);
  // Drawn after the legs, which run down to row 32, so the body from row 30 hides their ends.
  RoundedRect(lock, 17, 30, 30, 22, 4, pal::kGold[2]);
  RoundedRect(lock, 18, 31, 28, 8, 3, pal::kGold[3]);
  lock.FillCircle(32, 40, 3, pal::kInk);
  lock.FillRect(31, 41, 2, 6, pal::kInk);
  lock.Outline(pal::kInk);
  img.Paste(lock, 0, 0);
  return img;
}

// Only the face scales with size; the hands and the knob are in fixed pixels that suit the 24 px
// used by DrawUi. There the centre is 12 and the upright hand runs from row 12 to row 6.
Image Clock(int size) {
  Image img(size, size);
  const double c = size / 2.0;
  img.FillCircle(c, c + 0.5, c - 1.5, pal::kStone[3]);
  img.FillCircle(c, c + 0.5, c - 3.5, pal::kWhite);
  img.FillRect(int(c) - 2, 0, 4, 3, pal::kStone[3]);
  img.Line(int(c), int(c), int(c), int(c) - 6, pal::kInk);
  img.Line(int(c), int(c), int(c) + 4, int(c) + 2, pal::kRed[2]);
  img.Outline(pal::kInk);
  return img;
}

}  // namespace

// Paired states come from one builder, which keeps their sizes equal so they can replace each
// other: 48x48 for toggles, 64x64 for level buttons, 160x48 for button backgrounds and 160x16 for
// the slider.
void DrawUi(Sheet& s) {
  s.Add("btn_left", TouchButton(IconArrowLeft));
  s.Add("btn_right", TouchButton(IconArrowRight));
  s.Add("btn_jump", TouchButton(IconArrowUp));
  s.Add("btn_fire", TouchButton(IconFire));
  s.Add("btn_pause", TouchButton(IconPause));
  s.NewRow();
  s.Add("btn_sound_on", ToggleButton(IconSpeaker, true, true));
  s.Add("btn_sound_off", ToggleButton(IconSpeaker, false, true));
  s.Add("btn_music_on", ToggleButton(IconNote, true, false));
  s.Add("btn_music_off", ToggleButton(IconNote, false, false));
  s.Add("star_full", DrawStar(48, true));
  s.Add("star_empty", DrawStar(48, false));
  s.Add("star_small_full", DrawStar(24, true));
  s.Add("star_small_empty", DrawStar(24, false));
  s.Add("icon_coin", DrawCoinIcon(24));
  s.Add("icon_clock", Clock(24));
  s.NewRow();
  s.Add("btn_play", MenuButton(pal::kGreen, IconPlay));
  s.Add("btn_home", MenuButton(pal::kPurple, IconHome));
  s.Add("btn_restart", MenuButton(pal::kOrange, IconRestart));
  s.Add("btn_next", MenuButton(pal::kGreen, IconNext));
  s.Add("btn_levels", MenuButton(pal::kPurple, IconGrid));
  s.Add("btn_settings", MenuButton(pal::kStone, IconGear));
  s.Add("btn_close", MenuButton(pal::kRed, IconClose));
  s.Add("btn_quit", MenuButton(pal::kRed, IconPower));
  s.NewRow();
  s.Add("btn_rate", MenuButton(pal::kGold, IconStar));
  s.Add("btn_web", MenuButton(pal::kTeal, IconGlobe));
  s.Add("btn_chat", MenuButton(pal::kWater, IconChat));
  s.Add("btn_share", MenuButton(pal::kWater, IconShare));
  s.Add("level_button", LevelButton(false));
  s.Add("level_button_locked", LevelButton(true));
  s.Add("panel", Panel());
  s.NewRow();
  s.Add("button_bg", ButtonBg(false));
  s.Add("button_bg_pressed", ButtonBg(true));
  s.Add("slider_back", SliderBar(false));
  s.Add("slider_fill", SliderBar(true));
}

}  // namespace td::artgen

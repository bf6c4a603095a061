/*
 * Draws the collectable, control and scenery sprites in code and adds them to a sheet under fixed
 * names. Each drawing function builds and returns its own picture, painting from back to front
 * with coordinates chosen for its canvas. Where one part overlaps another, as with a sign's board
 * and post, each gets its own layer, is outlined there and is then pasted, so its border stays
 * visible across the part behind. Details added after Outline carry no border. The key and the
 * thistle seed are drawn once and reused inside the key slot and the power-up.
 */
#include <cmath>
#include <numbers>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Coin seen at a turn angle: the face narrows to the rim and widens again (mirrored).
Image Coin(int size, double turn, bool emblem) {
  Image img(size, size);
  const double c = size / 2.0, r = size / 2.0 - 1.5;
  // Only the width follows the turn. At size 24, r is 10.5, so turns of 0, 30, 60 and 90 degrees
  // give half-widths of 10.5, 9.1, 5.25 and the floor of 1.2, the last of which takes the edge-on
  // branch below.
  const double rx = std::max(1.2, r * std::abs(std::cos(turn)));
  const Ramp& g = pal::kGold;
  if (rx < 2.5) {
    // Edge-on: a thin bar with a ridged rim.
    img.FillRect(int(c - 1.5), int(c - r), 3, int(2 * r), g[2]);
    for (int y = int(c - r); y < int(c + r); y += 2) img.Set(int(c - 0.5), y, g[3]);
    img.Outline(pal::kInk);
    return img;
  }
  img.FillEllipse(c, c, rx, r, g[1]);
  // The shading sits half a pixel left while the front faces the viewer and half a pixel right
  // once the cosine turns negative, so the two sides of the turn differ slightly. Since rx is at
  // least 2.5 here, rx - 1.6 stays positive.
  img.ShadedEllipse(c - 0.5 * std::copysign(1.0, std::cos(turn)), c - 0.5, rx - 1.6, r - 1.6, g);
  // Half-widths from 2.5 to 3.5 would make this radius negative; it is held at zero, for which
  // FillEllipse draws nothing.
  img.FillEllipse(c, c, std::max(0.0, rx - 3.5), r - 3.5, g[3]);
  if (emblem && rx > r * 0.55) {
    // A four-pointed star stamped on the face, its lower right in shadow.
    const double sx = rx / r, R = r * 0.62, q = r * 0.2;
    // Only the x offsets are scaled by sx, so the star narrows with the face but keeps its height.
    // At 60 degrees rx is 0.5 r, below the 0.55 limit, and the plain bar replaces it.
    img.FillPolygon({{c, c - R},
                     {c + q * sx, c - q},
                     {c + R * sx, c},
                     {c + q * sx, c + q},
                     {c, c + R},
                     {c - q * sx, c + q},
                     {c - R * sx, c},
                     {c - q * sx, c - q}},
                    g[1]);
    img.FillPolygon(
        {{c, c - R + 1}, {c + q * sx * 0.6, c - q * 0.6}, {c, c}, {c - R * sx + 1, c}, {c - q * sx * 0.6, c - q * 0.6}}, g[4]);
  } else if (rx > 3.5) {
    img.FillEllipse(c, c, std::max(1.0, rx * 0.25), r * 0.45, g[1]);
  }
  // Glint on the upper left of the face.
  img.Set(int(c - rx * 0.45), int(c - r * 0.5), pal::kWhite);
  img.Set(int(c - rx * 0.45) + 1, int(c - r * 0.5), g[4]);
  img.Set(int(c - rx * 0.45), int(c - r * 0.5) + 1, g[4]);
  img.Outline(pal::kInk);
  return img;
}

Image BigCoin(int shine) {
  const int S = 40;
  Image img(S, S);
  const Ramp& g = pal::kGold;
  img.FillCircle(20, 20, 18.5, g[1]);
  img.ShadedEllipse(20, 20, 17, 17, g);
  img.FillCircle(20, 20, 13, g[1]);
  // Listing g[3] twice gives the middle light levels one flat tone, with dithering left only
  // towards the darkest and brightest entries.
  img.ShadedEllipse(20, 20, 12, 12, {g[2], g[3], g[3], g[4]});
  // Purple thistle gem in the middle.
  img.ShadedEllipse(20, 21, 6.5, 6, pal::kPurple);
  // Strands start 1.5 apart and end 2.6 apart, so they fan out. Adding 2 before the remainder
  // keeps it non-negative, so the index is 2 or 3 and never 1.
  for (int i = -2; i <= 2; ++i) img.ThickLine(20 + i * 1.5, 17, 20 + i * 2.6, 11, 1.5, pal::kPurple[2 + (i + 2) % 2]);
  img.Set(18, 18, pal::kWhite);
  img.Set(17, 19, pal::kPurple[4]);
  // Rim studs.
  for (int k = 0; k < 8; ++k) {
    // The extra eighth of pi puts the studs at 22.5 degrees, 67.5 and so on, clear of the axes.
    // Their radius of 15 lies on the rim between the inner disc at 13 and the edge at 18.5.
    const double a = k * kPi / 4 + kPi / 8;
    img.FillCircle(20 + std::cos(a) * 15, 20 + std::sin(a) * 15, 1.1, g[4]);
  }
  // A diagonal glint sweeping across in four steps.
  const double gx = -14 + shine * 9.0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      // Constant d is a diagonal line, and gx moves it through -14, -5, 4 and 13. For shine 1 the
      // lit pixels have x + y from 34 to 36. The radius test keeps the glint on the inner face,
      // off the rim.
      const double d = (x - 20) + (y - 20) - gx;
      if (std::abs(d) < 1.4 && img.Get(x, y).a && (x - 20) * (x - 20) + (y - 20) * (y - 20) < 12 * 12)
        img.Set(x, y, Mix(img.Get(x, y), pal::kWhite, 0.55));
    }
  img.Outline(pal::kInk);
  return img;
}

Image Key(const Ramp& r, int w, int h) {
  Image img(w, h);
  const double cy = h / 2.0;
  // Bow (ring), shaft and two teeth.
  img.FillCircle(8.5, cy, 6.5, r[2]);
  img.ShadedEllipse(8.5, cy, 6.2, 6.2, r);
  img.FillCircle(8.5, cy, 2.6, kClear);
  // Set replaces the pixels with transparency, which opens the ring. This must come before Outline
  // so that the border also follows the inside of the hole.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x + 0.5 - 8.5) * (x + 0.5 - 8.5) + (y + 0.5 - cy) * (y + 0.5 - cy) < 2.6 * 2.6) img.Set(x, y, kClear);
  // Shaft and teeth are measured from the right edge, so they stay joined when w changes: with w =
  // 32 the shaft covers columns 14 to 28 and the last tooth 27 to 28, while w = 28 moves both ends
  // four columns left. The free columns on the right leave room for the outline.
  img.FillRect(14, int(cy) - 2, w - 17, 4, r[3]);
  img.FillRect(14, int(cy) + 1, w - 17, 1, r[1]);
  img.FillRect(w - 9, int(cy) + 2, 3, 5, r[2]);
  img.FillRect(w - 5, int(cy) + 2, 2, 4, r[2]);
  img.Set(5, int(cy) - 4, pal::kWhite);
  img.Outline(pal::kInk);
  return img;
}

Image KeySlot(bool full) {
  Image img(32, 32);
  img.FillCircle(16, 16, 14.5, pal::kInk);
  img.FillCircle(16, 16, 13, Hex(0x4a3a58));
  img.FillEllipse(16, 17.5, 11.5, 11, Hex(0x3a2c46));
  Image key = Key(pal::kGold, 28, 20);
  if (!full) {
    // Empty slot: the key's shape pressed into the plate.
    key.Tint(Hex(0x6a5880));
  }
  // The offset centres the 28 by 20 key in the 32 by 32 slot. Tint has recoloured the key's ink
  // border too, so an empty slot shows one flat silhouette.
  img.Paste(key, 2, 6);
  if (full) {
    img.Set(7, 7, pal::kWhite);
    img.Set(25, 24, pal::kGold[4]);
  }
  return img;
}

Image Bullet(bool right) {
  // A thistle seed: a dark seed with its white parachute of down trailing behind.
  Image img(20, 12);
  // Seven strands fan from (12, 6) towards the left, up to 0.84 radians either side of level. For
  // negative odd i the remainder is -1, which still counts as true, so the two tones alternate
  // right across the fan.
  for (int i = -3; i <= 3; ++i) {
    const double a = i * 0.28;
    img.ThickLine(12, 6, 12 - std::cos(a) * 10, 6 + std::sin(a) * 7, 1.2, i % 2 ? pal::kWhite : Hex(0xdcd6e8));
  }
  img.FillEllipse(14.5, 6, 4.5, 2.6, pal::kEarth[2]);
  img.FillEllipse(15.5, 5.2, 2.2, 1.0, pal::kEarth[4]);
  img.Outline(pal::kInkSoft);
  img.FillEllipse(17.5, 6, 1.5, 1.5, pal::kPurple[4]);
  // Mirroring the finished picture keeps both directions identical in shape, with no second set of
  // coordinates to maintain.
  return right ? img : img.Flipped(true, false);
}

Image PowerUp(int frame) {
  Image img(32, 32);
  const double bob = frame ? -1.0 : 0.0;
  // Soft glow behind the orb.
  for (int r = 15; r > 10; --r) img.FillCircle(16, 16 + bob, r, WithAlpha(pal::kYellow[4], std::uint8_t(frame ? 40 : 28)));
  // The orb has its own layer because Outline treats alpha of 128 or more as solid: the stacked
  // glow discs add up to about 146 in frame 1, which would push the border out past the orb.
  Image orb(32, 32);
  orb.ShadedEllipse(16, 16 + bob, 10, 10, pal::kPurple);
  orb.Outline(pal::kInk);
  img.Paste(orb, 0, 0);
  // The seed it gives, drawn on the orb.
  Image seed = Bullet(true);
  // An offset of (6, 10) centres the 20 by 12 seed, and adding bob keeps it moving with the orb.
  img.Paste(seed, 6, 10 + int(bob));
  img.Set(11, int(10 + bob), pal::kWhite);
  img.Set(12, int(10 + bob), pal::kWhite);
  img.Set(11, int(11 + bob), pal::kWhite);
  // Twinkles.
  const int tx = frame ? 26 : 5, ty = frame ? 6 : 24;
  img.Set(tx, ty, pal::kWhite);
  img.Set(tx - 1, ty, pal::kYellow[4]);
  img.Set(tx + 1, ty, pal::kYellow[4]);
  img.Set(tx, ty - 1, pal::kYellow[4]);
  img.Set(tx, ty + 1, pal::kYellow[4]);
  return img;
}

Image Sign() {
  Image img(40, 44);
  Image post(40, 44);
  post.FillRect(17, 18, 6, 26, pal::kWood[1]);
  post.FillRect(17, 18, 2, 26, pal::kWood[2]);
  post.Outline(pal::kInk);
  img.Paste(post, 0, 0);
  Image board(40, 44);
  // Board shaped as an arrow pointing right.
  board.FillPolygon({{2, 5}, {28, 5}, {38, 14}, {28, 23}, {2, 23}}, pal::kWood[3]);
  // The strips end just inside the slanted side of the arrow: at y = 8 that side is at x = 31.3,
  // so ending at 31 keeps the highlight within the board.
  board.FillPolygon({{2, 5}, {28, 5}, {31, 8}, {2, 8}}, pal::kWood[4]);
  board.FillPolygon({{2, 19}, {32, 19}, {28, 23}, {2, 23}}, pal::kWood[2]);
  for (int x = 6; x < 28; x += 3) board.Set(x, 14, pal::kWood[1]);
  board.Set(5, 8, pal::kStone[3]);
  board.Set(5, 19, pal::kStone[3]);
  // Painted thistle on the board.
  board.FillCircle(18, 16, 2.5, pal::kGreen[2]);
  for (int i = -2; i <= 2; ++i) board.Line(18 + i, 13, 18 + i * 2, 10, pal::kPurple[2]);
  board.Outline(pal::kInk);
  img.Paste(board, 0, 0);
  // Grass at the foot of the post.
  for (int x = 13; x < 28; x += 2) img.Line(x, 43, x + (x % 4 ? 1 : -1), 40, pal::kGreen[3]);
  return img;
}

Image Lever(bool on) {
  Image img(32, 32);
  Image stick(32, 32);
  const double a = on ? 0.65 : -0.65;
  const double bx = 16, by = 22;
  // The angle is measured from straight up, so a positive one leans right. The knob lands near
  // (24.5, 10.9) when on and (7.5, 10.9) when off.
  const double tx = bx + std::sin(a) * 14, ty = by - std::cos(a) * 14;
  stick.ThickLine(bx, by, tx, ty, 2.6, pal::kStone[3]);
  stick.ShadedEllipse(tx, ty, 3.6, 3.6, on ? pal::kGreen : pal::kRed);
  stick.Outline(pal::kInk);
  img.Paste(stick, 0, 0);
  // The base is pasted after the stick so that it hides the stick's lower end and the handle seems
  // to come out of it.
  Image base(32, 32);
  base.FillPolygon({{5, 31}, {8, 21}, {24, 21}, {27, 31}}, pal::kStone[2]);
  base.FillRect(8, 21, 16, 3, pal::kStone[3]);
  base.FillRect(5, 29, 22, 2, pal::kStone[1]);
  base.FillCircle(16, 22, 2.5, pal::kStone[1]);
  base.Outline(pal::kInk);
  img.Paste(base, 0, 0);
  // Indicator lamp.
  img.Set(11, 26, on ? pal::kGreen[4] : pal::kRed[2]);
  img.Set(21, 26, on ? pal::kGreen[4] : pal::kRed[2]);
  return img;
}

Image ExitDoor() {
  const int W = 48, H = 64;
  Image img(W, H);
  // Stone arch.
  Image arch(W, H);
  arch.FillRect(2, 18, 44, 46, pal::kStone[2]);
  arch.FillEllipse(24, 20, 22, 18, pal::kStone[2]);
  // Every other course is shifted by 5, half the joint spacing of 10: the course at y = 4 starts
  // at x = 2 and the one at y = 10 at x = 7. Each joint is 5 high, which leaves the sixth row for
  // the horizontal seam drawn next.
  for (int y = 4; y < H; y += 6)
    for (int x = 2 + ((y / 6) % 2) * 5; x < 46; x += 10) arch.FillRect(x, y, 1, 5, pal::kStone[1]);
  for (int y = 9; y < H; y += 6) arch.FillRect(2, y, 44, 1, pal::kStone[1]);
  arch.FillRect(0, 60, W, 4, pal::kStone[1]);
  arch.Outline(pal::kInk);
  img.Paste(arch, 0, 0);
  // Wooden door inside the arch, slightly open to a warm glow.
  Image door(W, H);
  door.FillRect(10, 22, 28, 38, pal::kWood[2]);
  door.FillEllipse(24, 23, 14, 12, pal::kWood[2]);
  // The seams are drawn only where the door already has pixels, so they follow its rounded top
  // instead of sticking out above it.
  for (int x = 13; x < 38; x += 6)
    for (int y = 12; y < 60; ++y)
      if (door.Get(x, y).a) door.Set(x, y, pal::kWood[1]);
  door.FillRect(10, 30, 28, 2, pal::kWood[0]);
  door.FillRect(10, 48, 28, 2, pal::kWood[0]);
  door.FillCircle(32, 40, 1.8, pal::kGold[3]);
  door.Outline(pal::kInk);
  img.Paste(door, 0, 0);
  // Vines with thistle buds over the arch.
  for (int x = 3; x < 46; ++x) {
    // A gentle wave around y = 8 that hangs lower towards both sides: outside columns 12 to 36
    // each further column adds one row, so x = 3 ends up at y = 19 while x = 24 is at y = 10.
    const int y = 8 + int(std::lround(2.5 * std::sin(x * 0.35))) + (x < 12 || x > 36 ? (x < 12 ? 12 - x : x - 36) : 0);
    img.Set(x, y, pal::kGreen[2]);
    if (x % 5 == 0) img.FillEllipse(x + 0.5, y + 1.5, 1.6, 1.2, pal::kGreen[3]);
  }
  for (int bx : {9, 24, 39}) {
    img.FillCircle(bx, 6, 2, pal::kPurple[2]);
    img.Set(bx, 5, pal::kPurple[4]);
  }
  return img;
}

Image Flag(int frame) {
  const int W = 32, H = 64;
  Image img(W, H);
  Image pole(W, H);
  pole.FillRect(5, 6, 3, 56, pal::kStone[3]);
  pole.FillRect(5, 6, 1, 56, pal::kStone[4]);
  pole.FillCircle(6.5, 5, 3, pal::kGold[3]);
  pole.FillRect(2, 60, 10, 4, pal::kStone[1]);
  pole.Outline(pal::kInk);
  img.Paste(pole, 0, 0);
  Image cloth(W, H);
  // Three frames split one full wave evenly, so the step from frame 2 back to frame 0 is as large
  // as the others and the loop has no jump.
  const double ph = frame * 2 * kPi / 3;
  std::vector<Vec2> top, bot;
  for (int i = 0; i <= 10; ++i) {
    const double x = 8 + i * 2.2;
    // The swing grows from 1 pixel at the pole to 2.8 at the free end, as cloth held on one side
    // would move.
    const double wave = std::sin(i * 0.7 - ph) * (1.0 + i * 0.18);
    // The edges close in on each other along the cloth, by 0.35 from above and 0.9 from below per
    // step, so its height tapers from 18 at the pole to 5.5 at the tip.
    top.push_back({x, 9 + wave + i * 0.35});
    bot.push_back({x, 27 + wave - i * 0.9});
  }
  // The lower edge is appended in reverse so the points run once around the cloth; in forward
  // order the sides would cross.
  std::vector<Vec2> poly = top;
  for (auto it = bot.rbegin(); it != bot.rend(); ++it) poly.push_back(*it);
  cloth.FillPolygon(poly, pal::kPurple[2]);
  // Shade the folds by the wave slope.
  for (int y = 0; y < H; ++y)
    for (int x = 8; x < W; ++x)
      if (cloth.Get(x, y).a) {
        // Dividing by 2.2 turns the column back into the step i used for the edges, and the cosine
        // is the slope of that same sine. Change the 2.2, 0.7 or phase in one place only and the
        // shading drifts off the folds.
        const double s = std::cos((x - 8) / 2.2 * 0.7 - ph);
        cloth.Set(x, y, s > 0.4 ? pal::kPurple[3] : s < -0.4 ? pal::kPurple[1] : pal::kPurple[2]);
      }
  // A white thistle-down puff on the cloth.
  cloth.FillCircle(16, 17 + std::sin(3 * 0.7 - ph), 3, pal::kWhite);
  cloth.Outline(pal::kInk);
  img.Paste(cloth, 0, 0);
  return img;
}

// A floating platform object (moving or dropping): grassy top on a stone slab.
Image FloatingPlatform(bool cracked) {
  const int W = 96, H = 24;
  Image img(W, H);
  Image slab(W, H);
  slab.FillRect(2, 4, 92, 14, pal::kStone[2]);
  slab.FillRect(2, 4, 92, 3, pal::kStone[3]);
  slab.FillPolygon({{8, 18}, {88, 18}, {80, 23}, {16, 23}}, pal::kStone[1]);
  for (int x = 18; x < 94; x += 24) slab.FillRect(x, 7, 1, 11, pal::kStone[1]);
  for (int x = 2; x < 94; ++x) {
    // Grass depth varies from 2 to 4 rows, starting two rows above the stone. Even the shortest
    // blades therefore reach the slab at row 4, where their dark lower edge falls.
    const int d = 3 + int(std::lround(1.2 * std::sin(x * 0.6)));
    for (int y = 2; y < 2 + d; ++y) slab.Set(x, y, pal::kGreen[y == 2 ? 4 : 3]);
    slab.Set(x, 2 + d, pal::kGreen[1]);
  }
  if (cracked) {
    // The steps repeat as left, straight, right, so the crack zigzags without drifting: rows 6 to
    // 9 use columns 30, 29, 29, 30. The second crack adds 1 to y because it starts at row 8, which
    // gives it the same first step.
    int x = 30, y = 6;
    while (y < 20) {
      slab.Set(x, y, pal::kInk);
      x += (y % 3) - 1;
      ++y;
    }
    x = 66;
    y = 8;
    while (y < 21) {
      slab.Set(x, y, pal::kInk);
      x += ((y + 1) % 3) - 1;
      ++y;
    }
  } else {
    for (int bx : {10, 86}) {
      slab.FillCircle(bx, 12, 2, pal::kStone[4]);
      slab.Set(bx, 12, pal::kStone[1]);
    }
  }
  slab.Outline(pal::kInk);
  img.Paste(slab, 0, 0);
  return img;
}

}  // namespace

Image DrawHeart(int size, bool full) {
  Image img(size, size);
  // All coordinates are on a 24-unit grid, so other sizes keep the proportions, while the outline
  // stays one pixel wide.
  const double s = size / 24.0;
  // The conditional produces a temporary ramp, and binding it to a const reference keeps it alive
  // until the function returns.
  const Ramp& r = full ? pal::kRed : Ramp{Hex(0x2e2438), Hex(0x3e3248), Hex(0x4e4058), Hex(0x5e5068), Hex(0x706080)};
  img.FillCircle(7.5 * s, 9 * s, 5.5 * s, r[2]);
  img.FillCircle(16.5 * s, 9 * s, 5.5 * s, r[2]);
  // The triangle takes over where the lobes begin to curve in: at y = 11 the left circle's edge is
  // at 7.5 - sqrt(5.5² - 2²), about 2.4, so starting at 2.3 leaves no notch.
  img.FillPolygon({{2.3 * s, 11 * s}, {21.7 * s, 11 * s}, {12 * s, 21.5 * s}}, r[2]);
  img.FillCircle(16.5 * s, 10.5 * s, 4.0 * s, r[1]);
  img.FillPolygon({{13 * s, 13 * s}, {21 * s, 12 * s}, {12 * s, 20.5 * s}}, r[1]);
  img.FillCircle(7.5 * s, 8.5 * s, 3.6 * s, r[3]);
  img.FillCircle(6.5 * s, 7.5 * s, 1.3 * s, full ? pal::kWhite : r[4]);
  img.Outline(pal::kInk);
  return img;
}

Image DrawStar(int size, bool full) {
  Image img(size, size);
  const double c = size / 2.0, R = size / 2.0 - 1.5, r = R * 0.45;
  std::vector<Vec2> pts;
  for (int k = 0; k < 10; ++k) {
    // Starts straight up, since y points down, and steps 36 degrees between outer and inner
    // points. The centre is one pixel low because the lower tips reach only 0.81 R: at size 24 the
    // star spans 2.5 to 21.5, with equal margins.
    const double a = -kPi / 2 + k * kPi / 5;
    const double rr = k % 2 ? r : R;
    pts.push_back({c + std::cos(a) * rr, c + 1 + std::sin(a) * rr});
  }
  const Ramp& g = full ? pal::kGold : Ramp{Hex(0x3a3046), Hex(0x4a3e58), Hex(0x5c4e6c), Hex(0x6e6080), Hex(0x807494)};
  img.FillPolygon(pts, g[2]);
  // Facets: light on the upper-left arms, shade on the lower-right ones.
  for (int k = 0; k < 10; k += 2) {
    const double a = -kPi / 2 + k * kPi / 5;
    const Vec2 tip{c + std::cos(a) * R, c + 1 + std::sin(a) * R};
    const double a2 = a + kPi / 5;
    const Vec2 in{c + std::cos(a2) * r, c + 1 + std::sin(a2) * r};
    // Each facet covers the clockwise half of one arm, and the other half keeps the base colour,
    // which makes the ridge. k = 0 is the top arm, 8 the upper left and 4 the lower right.
    img.FillPolygon({{c, c + 1}, tip, in}, k == 0 || k == 8 ? g[3] : k == 4 ? g[1] : g[2]);
  }
  img.FillCircle(c, c + 1, r * 0.5, g[full ? 4 : 3]);
  img.Outline(pal::kInk);
  return img;
}

Image DrawCoinIcon(int size) { return Coin(size, 0.0, true); }

void DrawItems(Sheet& s) {
  // Six frames 30 degrees apart cover half a turn, after which the widths repeat. Frame 3 is the
  // edge-on view.
  for (int i = 0; i < 6; ++i) s.Add("coin_" + std::to_string(i), Coin(24, i * kPi / 6.0, true));
  s.NewRow();
  for (int i = 0; i < 4; ++i) s.Add("big_coin_" + std::to_string(i), BigCoin(i));
  s.Add("powerup_bullet_0", PowerUp(0));
  s.Add("powerup_bullet_1", PowerUp(1));
  s.Add("bullet_right", Bullet(true));
  s.Add("bullet_left", Bullet(false));
  s.NewRow();
  s.Add("key", Key(pal::kGold, 32, 20));
  s.Add("key_boss", Key(pal::kPurple, 32, 20));
  s.Add("key_slot_empty", KeySlot(false));
  s.Add("key_slot_full", KeySlot(true));
  s.Add("heart_full", DrawHeart(24, true));
  s.Add("heart_empty", DrawHeart(24, false));
  s.Add("lever_off", Lever(false));
  s.Add("lever_on", Lever(true));
  s.Add("sign", Sign());
  s.NewRow();
  s.Add("exit_door", ExitDoor());
  for (int i = 0; i < 3; ++i) s.Add("exit_flag_" + std::to_string(i), Flag(i));
  s.Add("platform_moving", FloatingPlatform(false));
  s.Add("platform_drop", FloatingPlatform(true));
}

}  // namespace td::artgen

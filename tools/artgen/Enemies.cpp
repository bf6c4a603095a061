/*
 * Draws the enemies, the toad boss, the enemy bullet and the dog, pose by pose. Larger figures are
 * built from back to front: a part is painted on a blank layer of the full cell size, outlined
 * there and pasted at 0, 0, so it keeps its own contour where it overlaps the parts behind. Eyes,
 * mouths and other small details go straight onto the finished picture afterwards, so they get no
 * outline. Frame arguments only shift a few offsets, and DrawEnemies chooses them and names the
 * results. DrawToad takes its colours as an argument, so other sheets can reuse it.
 */
#include <cmath>
#include <numbers>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Eye looking left with an angry brow slanting down towards the middle of the face.
void AngryEye(Image& img, double x, double y, double r, bool browDownRight) {
  img.FillEllipse(x, y, r, r * 1.15, pal::kWhite);
  // The pupil sits left of and below the centre of the white, which gives the gaze its direction.
  img.FillEllipse(x - r * 0.35, y + r * 0.2, r * 0.55, r * 0.75, pal::kInk);
  img.Set(int(x - r * 0.45), int(y - r * 0.2), pal::kWhite);
  // y grows downwards, so d = 1 lowers the brow's right end: for r = 2 it runs from 3 pixels above
  // the eye's centre on the left to 1.4 on the right. A pair of eyes facing the viewer needs
  // opposite values.
  const double d = browDownRight ? 1 : -1;
  img.ThickLine(x - r * 1.1, y - r * 1.1 - d * r * 0.4, x + r * 1.1, y - r * 1.1 + d * r * 0.4, 1.4, pal::kInk);
}

// Red shell beetle; art faces left. step cycles the legs, squash flattens it when stomped.
Image Beetle(int step, bool idle, int look, bool flat) {
  Image img(32, 32);
  const Rgba ink = pal::kInk;
  const double squash = flat ? 0.45 : 1.0;
  // The centre drops as the body flattens, from 20 to about 26, so the beetle stays on the ground
  // instead of shrinking in mid-air.
  const double cy = 31 - 11 * squash;
  // Legs, drawn first so the shell covers their roots.
  if (!flat) {
    Image legs(32, 32);
    for (int k = 0; k < 3; ++k) {
      const double bx = 11 + k * 7;
      // One step is a quarter turn, so four steps close the walk cycle. The offset per leg keeps
      // the three legs out of phase.
      const double ph = step * kPi / 2 + k * kPi * 0.66;
      const double sw = idle ? 0 : std::sin(ph) * 2.2;
      // Only the positive half of the cosine lifts the foot. For the other half of the cycle it
      // stays down at y = 30.
      const double lift = idle ? 0 : std::max(0.0, std::cos(ph)) * 1.5;
      legs.ThickLine(bx, 24, bx - 2 + sw, 30 - lift, 1.8, pal::kInkSoft);
      legs.ThickLine(bx - 2 + sw, 30 - lift, bx - 4 + sw, 30 - lift, 1.6, pal::kInkSoft);
    }
    legs.Outline(ink);
    img.Paste(legs, 0, 0);
  }
  // Head with antennae.
  Image head(32, 32);
  const double hx = 7.5, hy = cy + 1.5 * squash + (idle ? (look ? -0.5 : 0.5) : 0);
  // When walking, the antennae sway with the parity of step. When idle, look chooses the side,
  // along with the half-pixel nod in hy.
  const double tw = idle ? (look ? 1.5 : -1.0) : (step % 2 ? 0.8 : -0.8);
  if (!flat) {
    head.ThickLine(hx, hy - 3, hx - 3 + tw, hy - 9, 1.2, pal::kInkSoft);
    head.ThickLine(hx + 2, hy - 3, hx + 1 + tw, hy - 10, 1.2, pal::kInkSoft);
    head.FillCircle(hx - 3 + tw, hy - 9.5, 1.4, pal::kPurple[3]);
    head.FillCircle(hx + 1 + tw, hy - 10.5, 1.4, pal::kPurple[3]);
  }
  head.ShadedEllipse(hx, hy, 6, 5.5 * squash, pal::kStone);
  head.Outline(ink);
  img.Paste(head, 0, 0);
  // Shell: a dome split down the middle, with dark spots.
  Image shell(32, 32);
  const double sx = 18.5, rx = 11.5, ry = 10.5 * squash;
  shell.ShadedEllipse(sx, cy, rx, ry, pal::kRed);
  // Clearing the lower part of the ellipse leaves a dome, and the dark band just above the cut
  // becomes its rim. This has to come before Outline so that the contour follows the flat edge.
  shell.FillRect(6, int(cy) + 3, 26, 12, kClear);
  shell.FillRect(7, int(cy) + 2, 24, 2, pal::kRed[0]);
  for (int y = int(cy - ry); y < int(cy) + 2; ++y) shell.Set(int(sx + (cy - y) * 0.25), y, pal::kRed[0]);
  // Spot heights are relative to cy and scaled by squash, so the spots flatten and sink with the
  // shell.
  for (auto [px, py] : {std::pair{12.5, -3.5}, {23.5, -5.5}, {17.0, -7.5}, {26.0, -1.0}})
    shell.FillEllipse(px, cy + py * squash, 2.0, 1.7 * squash, pal::kInkSoft);
  shell.Set(12, int(cy - ry * 0.7), pal::kRed[4]);
  shell.Set(13, int(cy - ry * 0.7), pal::kRed[4]);
  shell.Outline(ink);
  img.Paste(shell, 0, 0);
  // Face on the head.
  if (flat) {
    // The flat pose shows two short sloping strokes in place of the eyes.
    img.Line(int(hx) - 3, int(hy), int(hx) - 1, int(hy) - 1, ink);
    img.Line(int(hx) + 1, int(hy) - 1, int(hx) + 3, int(hy), ink);
  } else {
    AngryEye(img, hx - 2.2 + (idle && look ? 1 : 0), hy - 0.6, 1.9, true);
    AngryEye(img, hx + 2.2 + (idle && look ? 1 : 0), hy - 0.6, 1.9, false);
    img.Line(int(hx) - 2, int(hy + 3), int(hx) + 1, int(hy + 3), ink);
  }
  return img;
}

// Carp that leaps out of the water; the art points upward, the game flips it when falling.
Image Fish(int frame) {
  Image img(32, 32);
  // The tail tips swing by 2.5 pixels either way, 5 between the two frames. The side fins get
  // opposite signs below, so one rises as the other falls.
  const double wag = frame ? 2.5 : -2.5;
  Image fins(32, 32);
  // Tail and side fins.
  fins.FillPolygon({{16, 22}, {9 + wag, 31}, {16 + wag * 0.3, 28}, {23 + wag, 31}}, pal::kOrange[3]);
  fins.FillPolygon({{9, 14}, {3, 18 + wag * 0.4}, {9, 19}}, pal::kOrange[3]);
  fins.FillPolygon({{23, 14}, {29, 18 - wag * 0.4}, {23, 19}}, pal::kOrange[3]);
  fins.Outline(pal::kInk);
  img.Paste(fins, 0, 0);
  Image body(32, 32);
  body.ShadedEllipse(16, 13, 7.5, 11, pal::kOrange);
  // Scales.
  for (int y = 12; y < 22; y += 3)
    for (int x = 11 + (y / 3) % 2 * 2; x < 21; x += 4) body.Set(x, y, pal::kOrange[1]);
  // The belly goes on after the scales and hides those in the middle. Scale rows alternate between
  // starting at x = 11 and x = 13, which staggers them.
  body.FillEllipse(16, 16, 3.5, 6, pal::kCream);
  body.Outline(pal::kInk);
  img.Paste(body, 0, 0);
  // Eyes near the top and an open mouth.
  for (double ex : {12.5, 19.5}) {
    img.FillCircle(ex, 6.5, 2.0, pal::kWhite);
    img.FillCircle(ex, 6.0, 1.1, pal::kInk);
  }
  img.FillEllipse(16, 2.8, 1.8, 1.3, Hex(0x7a2a3a));
  img.Set(16, 4, pal::kInk);
  return img;
}

Image Bee(int frame) {
  Image img(32, 32);
  const Rgba ink = pal::kInk;
  // Wings behind the body, up or down by frame.
  Image wings(32, 32);
  // Frame 0 has the wings high and tall, frame 1 lower and flattened, so two frames are enough for
  // a beat.
  const double wy = frame ? 10 : 7;
  wings.FillEllipse(15, wy, 5, frame ? 3 : 5, WithAlpha(pal::kWhite, 220));
  wings.FillEllipse(21, wy + 1, 4.5, frame ? 2.6 : 4.5, WithAlpha(Hex(0xd8ecf8), 220));
  wings.Outline(pal::kInkSoft);
  img.Paste(wings, 0, 0);
  Image body(32, 32);
  // Stinger.
  body.FillPolygon({{27, 17}, {31, 19}, {27, 21}}, pal::kStone[3]);
  body.ShadedEllipse(18, 19, 9.5, 7, pal::kYellow);
  // Stripes two pixels wide start at x = 15, 20 and 25. The alpha test makes them follow the
  // rounded body, and they must be painted before Outline, or they would run over the contour too.
  for (int x = 15; x < 28; x += 5)
    for (int y = 10; y < 28; ++y)
      if (body.Get(x, y).a) {
        body.Set(x, y, pal::kInkSoft);
        body.Set(x + 1, y, pal::kInkSoft);
      }
  body.Outline(ink);
  img.Paste(body, 0, 0);
  Image head(32, 32);
  head.ShadedEllipse(8, 17, 5.5, 5.5, pal::kStone);
  head.ThickLine(6, 12, 3, 6, 1.1, pal::kInkSoft);
  head.ThickLine(9, 12, 9, 5, 1.1, pal::kInkSoft);
  head.FillCircle(3, 6, 1.3, pal::kYellow[3]);
  head.FillCircle(9, 5, 1.3, pal::kYellow[3]);
  head.Outline(ink);
  img.Paste(head, 0, 0);
  AngryEye(img, 6.0, 16.5, 2.0, true);
  img.Line(4, 20, 7, 20, ink);
  // Little legs tucked under.
  img.Line(14, 26, 13, 28, ink);
  img.Line(18, 26, 17, 29, ink);
  img.Line(22, 25, 22, 28, ink);
  return img;
}

}  // namespace

// The boss: a big toad wearing a crown of thistles; art faces left.
Image DrawToad(int frame, const Ramp& skin) {
  // The skin needs at least five steps, as the wart highlights use skin[4].
  const int W = 96, H = 88;
  Image img(W, H);
  const Rgba ink = pal::kInk;
  const bool jump = frame == 2;
  const double breath = frame == 1 ? 1.5 : 0;
  // A breath lowers the top of the body from y = 33 to about 34.2 while its underside hardly
  // moves. The jump pose is narrower and taller, with its centre 10 pixels higher. Belly, eyes,
  // mouth and crown are placed from these four values and follow the pose.
  const double rx = jump ? 34 : 38, ry = jump ? 30 : 27 - breath * 0.5;
  const double cx = 50, cy = jump ? 50 : 60 + breath * 0.3;
  // Back leg.
  Image legs(W, H);
  if (jump) {
    legs.FillPolygon({{60, 62}, {82, 80}, {70, 86}, {50, 72}}, skin[1]);
    legs.FillPolygon({{30, 66}, {22, 86}, {36, 86}, {42, 70}}, skin[1]);
  } else {
    legs.ShadedEllipse(78, 76, 13, 10, skin);
    legs.FillEllipse(84, 85, 9, 3, skin[2]);
  }
  legs.Outline(ink);
  img.Paste(legs, 0, 0);
  // Body with warts and a pale belly.
  Image body(W, H);
  body.ShadedEllipse(cx, cy, rx, ry, skin);
  body.FillEllipse(cx - 8, cy + ry * 0.62, rx * 0.58, ry * 0.36, Hex(0xf0d8a0));
  body.FillEllipse(cx - 9, cy + ry * 0.66, rx * 0.46, ry * 0.24, Hex(0xf8e8b8));
  // The fixed seed gives the warts the same angles and relative distances in every frame and skin,
  // so they don't jump about during the animation.
  Rng rng(kSeed + 41);
  for (int k = 0; k < 14; ++k) {
    // Negative angles point up, as y grows downwards, so the warts keep to the upper half of the
    // body.
    const double a = rng.Range(-kPi * 0.95, -kPi * 0.05);
    const double d = rng.Range(0.35, 0.85);
    const double wx = cx + std::cos(a) * rx * d + 6, wy = cy + std::sin(a) * ry * d;
    body.FillCircle(wx, wy, rng.Range(1.2, 2.4), skin[1]);
    body.Set(int(wx) - 1, int(wy) - 1, skin[4]);
  }
  body.Outline(ink);
  img.Paste(body, 0, 0);
  // Front leg and hand.
  Image front(W, H);
  if (jump) {
    front.ThickLine(28, 66, 16, 80, 6, skin[2]);
    front.FillEllipse(14, 82, 6, 3, skin[3]);
  } else {
    front.ShadedEllipse(26, 78, 8, 8, skin);
    front.FillEllipse(20, 85, 9, 3, skin[3]);
    for (int t = 0; t < 3; ++t) front.Set(13 + t * 4, 86, skin[1]);
  }
  front.Outline(ink);
  img.Paste(front, 0, 0);
  // Eyes bulging on top of the head, angry and red-rimmed.
  const double ey = cy - ry + 4;
  for (double ex : {cx - 22, cx - 6}) {
    Image eye(W, H);
    eye.ShadedEllipse(ex, ey, 8, 8, skin);
    eye.Outline(ink);
    img.Paste(eye, 0, 0);
    img.FillCircle(ex, ey + 0.5, 5.5, pal::kYellow[3]);
    img.FillEllipse(ex - 1.5, ey + 1, 2.2, 4, ink);
    img.Set(int(ex - 2), int(ey - 1), pal::kWhite);
    // The test against cx - 10 is true only for the left eye, at cx - 22. It mirrors the brows so
    // that both slope down towards the gap between the eyes.
    img.ThickLine(ex - 8, ey - 7 + (ex < cx - 10 ? -2 : 2), ex + 8, ey - 7 + (ex < cx - 10 ? 2 : -2), 2.2, ink);
  }
  // Wide mouth with a frown, and two fangs.
  const double my = cy - 3;
  for (int x = int(cx - rx + 4); x < int(cx + 8); ++x) {
    // u runs from 0 to nearly 1 along the mouth, whose length is rx + 4. The sine lifts the middle
    // by 3 pixels: at rest the corners lie at y = 60 and the middle at 57, which makes the frown.
    const double u = (x - (cx - rx + 4)) / (rx + 4);
    const int y = int(my + std::sin(u * kPi) * -3 + 3);
    img.Set(x, y, ink);
    img.Set(x, y + 1, skin[0]);
  }
  img.FillPolygon({{cx - rx + 12, my + 1}, {cx - rx + 14, my + 6}, {cx - rx + 16, my + 1}}, pal::kWhite);
  img.FillPolygon({{cx - 6, my - 1}, {cx - 4, my + 4}, {cx - 2, my - 1}}, pal::kWhite);
  img.Set(int(cx - rx + 10), int(my + 4), pal::kBlush);
  // Crown: a gold band with thistle heads on top.
  Image crown(W, H);
  const double cyc = cy - ry - 1;
  for (int k = 0; k < 4; ++k) {
    const double bx = cx - 3 + k * 7.5;
    // Five bristles fan out from -0.6 to 0.6 radians. The + 2 in the colour index keeps the
    // remainder from going negative, so it alternates between purple steps 2 and 3.
    for (int i = -2; i <= 2; ++i) {
      const double a = i * 0.3;
      crown.ThickLine(bx + i * 0.8, cyc - 6, bx + i * 0.8 + std::sin(a) * 8, cyc - 6 - std::cos(a) * 8, 1.8,
                      pal::kPurple[2 + (i + 2) % 2]);
    }
    // The green cup covers the roots of the bristles, and the gold band drawn later covers the
    // foot of the cup.
    crown.ShadedEllipse(bx, cyc - 4, 3.2, 3, pal::kGreen);
  }
  crown.FillRect(int(cx - 7), int(cyc - 2), 34, 6, pal::kGold[2]);
  crown.FillRect(int(cx - 7), int(cyc - 2), 34, 2, pal::kGold[4]);
  for (int k = 0; k < 4; ++k) crown.FillCircle(cx - 2 + k * 8, cyc + 1.5, 1.4, pal::kRed[2]);
  crown.Outline(ink);
  img.Paste(crown, 0, 0);
  return img;
}

namespace {

Image EnemyBullet(int frame) {
  Image img(16, 16);
  // A burr: a red seed ball with hooked spines, turned a little each frame.
  for (int k = 0; k < 8; ++k) {
    // Spines are 45 degrees apart and frame 1 turns them by 22.5, half the gap. Going back to
    // frame 0 therefore looks like another turn of the same size.
    const double a = k * kPi / 4 + frame * kPi / 8;
    img.ThickLine(8, 8, 8 + std::cos(a) * 7, 8 + std::sin(a) * 7, 1.2, pal::kRed[1]);
  }
  img.ShadedEllipse(8, 8, 4.5, 4.5, pal::kRed);
  img.Outline(pal::kInk);
  img.Set(6, 6, pal::kRed[4]);
  return img;
}

// The boss level's friendly dog, sitting and wagging; it leaps when the lever is pulled.
Image Dog(int frame) {
  Image img(32, 32);
  const Ramp fur = {Hex(0x6a4028), Hex(0xa86c40), Hex(0xd8a060), Hex(0xf0c888), Hex(0xfbe6c0)};
  const bool jump = frame == 2;
  // A negative lift moves the dog up by 4 pixels. Body, head, tail and face add it, while the feet
  // of the jump pose stay at y = 30, so the legs look stretched.
  const double lift = jump ? -4 : 0;
  Image tail(32, 32);
  // The tail's tip is at y = 17 in frame 0 and y = 12 in frame 1, which makes the wag.
  const double tw = frame == 1 ? -3 : 2;
  tail.ThickLine(24, 22 + lift, 29, 15 + tw + lift, 2.4, fur[2]);
  tail.FillCircle(29, 15 + tw + lift, 1.8, fur[4]);
  tail.Outline(pal::kInk);
  img.Paste(tail, 0, 0);
  Image body(32, 32);
  body.ShadedEllipse(19, 22 + lift, 8, 7, fur);
  if (jump) {
    body.ThickLine(13, 26 + lift, 8, 30, 3, fur[2]);
    body.ThickLine(24, 26 + lift, 28, 30, 3, fur[2]);
  } else {
    body.FillEllipse(14, 29, 3.5, 2.2, fur[3]);
    body.FillEllipse(23, 29, 3.5, 2.2, fur[2]);
  }
  body.Outline(pal::kInk);
  img.Paste(body, 0, 0);
  Image head(32, 32);
  head.ShadedEllipse(11, 13 + lift, 7, 6.5, fur);
  head.FillEllipse(6, 16 + lift, 4, 3, fur[4]);
  head.Outline(pal::kInk);
  img.Paste(head, 0, 0);
  Image ear(32, 32);
  // The ear has its own layer above the head, and in the jump it rises 3 pixels more than the
  // rest, as if flung up.
  ear.FillEllipse(15, 12 + lift + (jump ? -3 : 0), 2.6, 5, fur[0]);
  ear.Outline(pal::kInk);
  img.Paste(ear, 0, 0);
  img.FillCircle(9, 11.5 + lift, 1.3, pal::kInk);
  img.Set(9, 11 + int(lift), pal::kWhite);
  img.FillEllipse(3.5, 15 + lift, 1.6, 1.2, pal::kInk);
  img.Set(6, int(18 + lift), pal::kRed[2]);
  img.Set(7, int(18 + lift), pal::kRed[3]);
  // Collar.
  img.ThickLine(13, 18 + lift, 16, 19 + lift, 2, pal::kPurple[2]);
  img.Set(14, int(20 + lift), pal::kGold[3]);
  return img;
}

}  // namespace

// Frame names are built from the same numbers that select the pose. The walk takes steps 0 to 3,
// since step 4 would repeat step 0. Idle poses differ only in look, as idle stops the legs.
void DrawEnemies(Sheet& s) {
  for (int i = 0; i < 4; ++i) s.Add("beetle_walk_" + std::to_string(i), Beetle(i, false, 0, false));
  s.Add("beetle_idle_0", Beetle(0, true, 0, false));
  s.Add("beetle_idle_1", Beetle(0, true, 1, false));
  s.Add("beetle_flat", Beetle(0, false, 0, true));
  s.NewRow();
  s.Add("fish_0", Fish(0));
  s.Add("fish_1", Fish(1));
  s.Add("bee_0", Bee(0));
  s.Add("bee_1", Bee(1));
  s.Add("enemy_bullet_0", EnemyBullet(0));
  s.Add("enemy_bullet_1", EnemyBullet(1));
  s.Add("dog_idle_0", Dog(0));
  s.Add("dog_idle_1", Dog(1));
  s.Add("dog_jump", Dog(2));
  s.NewRow();
  s.Add("boss_idle_0", DrawToad(0, pal::kTeal));
  s.Add("boss_idle_1", DrawToad(1, pal::kTeal));
  s.Add("boss_jump", DrawToad(2, pal::kTeal));
}

}  // namespace td::artgen

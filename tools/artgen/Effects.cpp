/*
 * Draws the frames of seven short effect animations and adds them to one sheet. DrawEffects walks
 * a table of name, frame count and drawing function, and gives each animation its own row. A
 * drawing function turns frame f of n into a progress t = f / (n - 1), from 0 to 1, and derives
 * positions, sizes and opacity from t alone, so frames can be drawn in any order. Functions with
 * random particles reseed on each call, which lets a particle follow one path through the whole
 * animation.
 */
#include <cmath>
#include <numbers>

#include "tools/artgen/Art.h"
#include "tools/artgen/Palette.h"

namespace td::artgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Four-pointed twinkle of radius r.
void Twinkle(Image& img, double x, double y, double r, Rgba outer, Rgba inner) {
  // Callers shrink r towards zero, and a star that small has no shape left, so a radius below 1,
  // zero included, becomes one pixel in the inner colour.
  if (r < 1.0) {
    img.Set(int(x), int(y), inner);
    return;
  }
  // q places the four notches between the points. It is 30% of r but at least 0.8, so r = 9.5
  // gives 2.85 while r = 2 gives 0.8 rather than 0.6.
  const double q = std::max(0.8, r * 0.3);
  img.FillPolygon(
      {{x, y - r}, {x + q, y - q}, {x + r, y}, {x + q, y + q}, {x, y + r}, {x - q, y + q}, {x - r, y}, {x - q, y - q}}, outer);
  img.FillCircle(x, y, std::max(0.7, q * 0.9), inner);
}

// A round puff, lit from above, with a soft rim.
void Puff(Image& img, double x, double y, double r, const Ramp& ramp, std::uint8_t alpha) {
  if (r < 0.8) return;
  // The layer has the size of img, so the same coordinates serve both and the paste needs no
  // offset. The ramp must have three steps, or four once r exceeds 2.5.
  Image p(img.Width(), img.Height());
  p.FillCircle(x, y, r + 1, WithAlpha(ramp[0], alpha));
  p.FillCircle(x, y, r, WithAlpha(ramp[1], alpha));
  p.FillCircle(x - r * 0.2, y - r * 0.25, r * 0.7, WithAlpha(ramp[2], alpha));
  if (r > 2.5) p.FillCircle(x - r * 0.35, y - r * 0.4, r * 0.3, WithAlpha(ramp[3], alpha));
  img.Paste(p, 0, 0);
}

Image Dust(int f, int n) {
  Image img(32, 32);
  const double t = double(f) / (n - 1);
  const Ramp dust = {Hex(0xa08878), Hex(0xd8c4a8), Hex(0xf0e4cc), Hex(0xfffaf0)};
  const std::uint8_t a = std::uint8_t(255 - t * 90);
  // Puffs roll out sideways from the feet, rise a little and shrink away.
  for (int side : {-1, 1}) {
    for (int k = 0; k < 3; ++k) {
      // Outer puffs start further out and travel further: k = 0 goes from 2 to 8 pixels, k = 2
      // from 8 to 19.
      const double dist = 2 + k * 3.0 + t * (6 + k * 2.5);
      const double x = 16 + side * dist, y = 26 - t * (3 + k) - k * 1.2;
      // The radius for k = 2 falls from 2.9 to 1.08, which stays above the 0.8 below which Puff
      // draws nothing.
      const double r = (4.6 - k * 1.0) * (1.0 - t * 0.7) + 0.3;
      Puff(img, x, y, r, dust, a);
    }
  }
  if (f <= 1) Puff(img, 16, 26, 4.5 - f * 1.5, dust, 255);
  return img;
}

Image CoinSparkle(int f, int n) {
  Image img(32, 32);
  const double t = double(f) / (n - 1);
  // A central flash that shrinks while five twinkles fly out and fade to single pixels.
  Twinkle(img, 16, 16, 9 * (1 - t) + 0.5, pal::kGold[3], pal::kWhite);
  for (int k = 0; k < 5; ++k) {
    // The five twinkles start straight up, 72 degrees apart, and turn by 0.6 radians over the
    // animation. Their radius ends at 3.5 * 0.2 = 0.7, under Twinkle's limit of 1, which is what
    // makes them single pixels.
    const double a = -kPi / 2 + k * 2 * kPi / 5 + t * 0.6;
    const double d = 4 + t * 10;
    Twinkle(img, 16 + std::cos(a) * d, 16 + std::sin(a) * d, 3.5 * (1 - t * 0.8), pal::kGold[2], pal::kGold[4]);
  }
  return img;
}

Image PickupSparkle(int f, int n) {
  Image img(32, 32);
  const double t = double(f) / (n - 1);
  // Ring of light that widens and thins, with purple and white motes.
  const double r = 4 + t * 11;
  const double w = 3.0 * (1 - t) + 0.8;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Adding 0.5 measures from the pixel's centre, so the ring is symmetric about the middle of
      // the cell. A solid band of width w gets a softer rim one pixel wide on both sides.
      const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
      if (std::abs(d - r) < w / 2)
        img.Set(x, y, t < 0.5 ? pal::kWhite : pal::kPurple[4]);
      else if (std::abs(d - r) < w / 2 + 1)
        img.Set(x, y, WithAlpha(pal::kPurple[3], 200));
    }
  for (int k = 0; k < 6; ++k) {
    const double a = k * kPi / 3 + 0.4;
    const double d = 3 + t * 13;
    Twinkle(img, 16 + std::cos(a) * d, 16 + std::sin(a) * d, 2.6 * (1 - t), k % 2 ? pal::kPurple[3] : pal::kYellow[3],
            pal::kWhite);
  }
  return img;
}

Image Splash(int f, int n) {
  const int S = 48;
  Image img(S, S);
  const double t = double(f) / (n - 1);
  const Ramp& w = pal::kWater;
  // Crown of water at the surface, rising then collapsing.
  const double h = 18 * std::sin(std::min(1.0, 0.25 + t * 1.1) * kPi) + 2;
  {
    // With five frames the height h runs 14.7, 19.9, about 13, then 2 and 2, because min() holds
    // the sine at its zero once t passes 0.68. Even points are peaks and odd ones dips at 45%, and
    // the shape factor lowers the ends to 0.4 of the middle.
    std::vector<Vec2> crown;
    crown.push_back({8, 46});
    for (int i = 0; i <= 8; ++i) {
      const double x = 10 + i * 3.5;
      const double shape = 1 - std::abs(i - 4) * 0.15;
      crown.push_back({x, 46 - h * (i % 2 ? 0.45 : 1.0) * shape});
    }
    crown.push_back({40, 46});
    Image c(S, S);
    c.FillPolygon(crown, w[2]);
    c.FillPolygon({{14, 46}, {24, 46 - h * 0.6}, {34, 46}}, w[3]);
    c.FillRect(8, 44, 32, 3, w[3]);
    c.Outline(w[0]);
    img.Paste(c, 0, 0);
  }
  // Droplets thrown up and out on parabolas.
  Rng rng(kSeed + 17);
  for (int k = 0; k < 10; ++k) {
    const double side = k % 2 ? 1 : -1;
    // All three random values are drawn before the continue below, so a droplet that has sunk
    // doesn't shift the numbers of those after it.
    const double vx = side * rng.Range(6, 20), vy = rng.Range(-60, -40);
    const double r = rng.Range(1.6, 2.8);
    const double tt = 0.12 + t * 0.9;
    // With vy = -50 a droplet peaks near y = 31.5 at tt = 0.5 and is back at about 45 in the last
    // frame. Slower ones pass the surface at 46 earlier and are skipped.
    const double x = 24 + vx * tt, y = 44 + vy * tt + 50 * tt * tt;
    if (y > 46) continue;
    const double rr = r * (1 - t * 0.45);
    img.FillCircle(x, y, rr + 1, w[0]);
    img.FillCircle(x, y, rr, w[3]);
    img.Set(int(x - rr * 0.4), int(y - rr * 0.4), w[4]);
  }
  // Ripple on the surface.
  const double rw = 10 + t * 13;
  for (int x = 0; x < S; ++x) {
    const double dx = std::abs(x + 0.5 - 24);
    // Taking the distance from the middle yields two bands four pixels wide, moving apart as rw
    // grows from 10 to 23. Their alpha falls from 255 to 25.
    if (dx > rw - 4 && dx < rw) img.Set(x, 46, WithAlpha(w[4], std::uint8_t(230 * (1 - t) + 25)));
  }
  return img;
}

Image Explosion(int f, int n) {
  const int S = 48;
  Image img(S, S);
  const double t = double(f) / (n - 1);
  const Ramp fire = {Hex(0x7a1a20), Hex(0xd8472a), Hex(0xf89a2a), Hex(0xffe066), Hex(0xfffbe8)};
  const Ramp smoke = {Hex(0x4e4058), Hex(0x7a6c8a), Hex(0x9a8eaa), Hex(0xc0b6cc)};
  Rng rng(kSeed + 29);
  // The first frame is the flash alone. Returning early costs the later frames nothing, since each
  // call has its own generator.
  if (f == 0) {
    img.FillCircle(24, 24, 9, fire[3]);
    img.FillCircle(24, 24, 6, fire[4]);
    Twinkle(img, 24, 24, 16, WithAlpha(fire[4], 220), fire[4]);
    return img;
  }
  // Smoke puffs drift outwards and up; the fireball inside them shrinks away.
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4 + rng.Range(-0.3, 0.3);
    const double d = 5 + t * rng.Range(10, 15);
    const double x = 24 + std::cos(a) * d, y = 24 + std::sin(a) * d - t * 6;
    const double r = (6.5 - t * 4.5) * rng.Range(0.8, 1.1);
    // With six frames only t = 0.2 is drawn as fire. From t = 0.4 the same puffs turn to smoke,
    // fading from about 240 to 150.
    if (t > 0.3)
      Puff(img, x, y, r, smoke, std::uint8_t(255 - (t - 0.3) * 150));
    else
      Puff(img, x, y, r, {fire[0], fire[1], fire[2], fire[3]}, 255);
  }
  // The core radius goes 7, 5, 3, 1 and then -1, so the last frame has no fireball.
  const double core = 10 * (1 - t) - 1;
  if (core > 0.5) {
    img.FillCircle(24, 24, core + 2, fire[1]);
    img.FillCircle(24, 23, core, fire[2]);
    img.FillCircle(23, 22, core * 0.6, fire[3]);
  }
  // Embers.
  for (int k = 0; k < 6; ++k) {
    const double a = k * kPi / 3 + 0.5;
    const double d = 8 + t * 18;
    if (t < 0.9) img.FillCircle(24 + std::cos(a) * d, 24 + std::sin(a) * d, 1.2, k % 2 ? fire[3] : fire[2]);
  }
  return img;
}

Image StompStars(int f, int n) {
  Image img(48, 32);
  const double t = double(f) / (n - 1);
  // Three stars spin round over the flattened enemy's head.
  for (int k = 0; k < 4; ++k) {
    // Four stars sit a quarter turn apart on a flat ellipse and travel 135 degrees along it. The
    // sine term in r makes those at the front, lower down, slightly larger.
    const double a = t * kPi * 0.75 + k * kPi / 2 + 0.4;
    const double x = 24 + std::cos(a) * 16, y = 17 + std::sin(a) * 5 - t * 3;
    const double r = 5.0 - t * 1.8 + std::sin(a) * 0.8;
    Image st(48, 32);
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
      const double b = -kPi / 2 + i * kPi / 5 + t;
      const double rr = i % 2 ? r * 0.45 : r;
      pts.push_back({x + std::cos(b) * rr, y + std::sin(b) * rr});
    }
    st.FillPolygon(pts, pal::kYellow[3]);
    st.FillCircle(x - 0.4, y - 0.4, r * 0.3, pal::kYellow[4]);
    st.Outline(pal::kInk);
    img.Paste(st, 0, 0);
  }
  return img;
}

Image BulletImpact(int f, int n) {
  Image img(24, 24);
  const double t = double(f) / (n - 1);
  // Short rays flying off the point of impact.
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4 + (k % 2) * 0.3;
    // The inner end moves from 1 to 8 while the ray shortens from 5 pixels to 1, so the rays seem
    // to fly off rather than grow.
    const double r0 = 1 + t * 7, r1 = r0 + 4 * (1 - t) + 1;
    img.ThickLine(12 + std::cos(a) * r0, 12 + std::sin(a) * r0, 12 + std::cos(a) * r1, 12 + std::sin(a) * r1, k % 2 ? 1.0 : 1.6,
                  k % 2 ? pal::kPurple[3] : pal::kWhite);
  }
  if (f < 2) img.FillCircle(12, 12, 3.5 - f * 1.5, pal::kWhite);
  // Bits of down floating away.
  for (int k = 0; k < 3; ++k) {
    const double a = k * 2.1 + 1;
    img.Set(int(12 + std::cos(a) * (3 + t * 9)), int(12 + std::sin(a) * (3 + t * 9) - t * 2), pal::kCream);
  }
  return img;
}

}  // namespace

// The table's frame count is also passed on as n, so changing it retimes the animation. It must be
// at least 2, because t divides by n - 1.
void DrawEffects(Sheet& s) {
  struct Anim {
    const char* name;
    int frames;
    Image (*draw)(int, int);
  };
  const Anim anims[] = {{"dust", 5, Dust},          {"sparkle", 5, CoinSparkle}, {"pickup", 5, PickupSparkle},
                        {"splash", 5, Splash},      {"explosion", 6, Explosion}, {"stomp", 4, StompStars},
                        {"impact", 4, BulletImpact}};
  for (const Anim& a : anims) {
    s.NewRow();
    for (int i = 0; i < a.frames; ++i) s.Add(std::string(a.name) + "_" + std::to_string(i), a.draw(i, a.frames));
  }
}

}  // namespace td::artgen

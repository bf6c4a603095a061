/*
 * Rasterises simple shapes into a plain pixel array and writes the result out as a PNG. The shape
 * routines walk a bounding box or scanlines, decide coverage at the pixel centre (x + 0.5, y +
 * 0.5) without antialiasing, and hand covered pixels to Blend. Blend is where clipping and
 * compositing happen, so shapes may run past the picture's edge. Set, by contrast, overwrites,
 * which is how outlines, scaling and erasing work. Later calls paint over earlier ones, so call
 * order is stacking order.
 */
#include "tools/artgen/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace td::artgen {

// Works in double so that y - x may go negative, and the clamped t keeps the result between both
// inputs, so the narrowing cast cannot wrap: 200 to 100 at t = 0.55 gives 145.
Rgba Mix(Rgba a, Rgba b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(double(x) + (double(y) - double(x)) * t)); };
  return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba WithAlpha(Rgba c, std::uint8_t a) {
  c.a = a;
  return c;
}

double Bayer(int x, int y) {
  static constexpr int kM[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // Adding 0.5 centres the thresholds, which run from 0.03125 to 0.96875 and average 0.5. The mask
  // also wraps negative coordinates, so -1 picks entry 3.
  return (kM[y & 3][x & 3] + 0.5) / 16.0;
}

void Image::Blend(int x, int y, Rgba c) {
  // A fully transparent colour changes nothing here; clearing a pixel takes Set.
  if (!Inside(x, y) || c.a == 0) return;
  Rgba& d = px_[Index(x, y)];
  if (c.a == 255 || d.a == 0) {
    d = c;
    return;
  }
  const double sa = c.a / 255.0, da = d.a / 255.0;
  // White at alpha 128 over opaque black gives oa = 1 and channels of 128. Colours are stored
  // unmultiplied, hence the division by oa, which is above zero because c.a is not 0 here.
  const double oa = sa + da * (1.0 - sa);
  auto ch = [&](std::uint8_t s, std::uint8_t t) { return std::uint8_t(std::lround((s * sa + t * da * (1.0 - sa)) / oa)); };
  d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), std::uint8_t(std::lround(oa * 255.0))};
}

void Image::Clear(Rgba c) { std::fill(px_.begin(), px_.end(), c); }

void Image::FillRect(int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Blend(i, j, c);
}

void Image::StrokeRect(int x, int y, int w, int h, Rgba c) {
  for (int i = x; i < x + w; ++i) {
    Blend(i, y, c);
    Blend(i, y + h - 1, c);
  }
  // Starts and stops one row in, so with w and h of at least 2 a translucent colour is not laid
  // twice on the corners.
  for (int j = y + 1; j < y + h - 1; ++j) {
    Blend(x, j, c);
    Blend(x + w - 1, j, c);
  }
}

void Image::FillEllipse(double cx, double cy, double rx, double ry, Rgba c) {
  if (rx <= 0 || ry <= 0) return;
  const int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
  const int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) Blend(x, y, c);
    }
}

void Image::ShadedEllipse(double cx, double cy, double rx, double ry, const Ramp& ramp, double lightX, double lightY) {
  if (rx <= 0 || ry <= 0 || ramp.empty()) return;
  // 0.36 is 0.6 squared, the fixed z part of the light, so the length is never zero even when
  // lightX and lightY are.
  const double ll = std::sqrt(lightX * lightX + lightY * lightY + 0.36);
  const double lx = lightX / ll, ly = lightY / ll, lz = 0.6 / ll;
  const int n = int(ramp.size());
  const int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
  const int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      const double d = nx * nx + ny * ny;
      if (d > 1.0) continue;
      // Treats the ellipse as a dome and recovers the height of its unit normal; the dot product
      // with the light then gives the brightness. At the centre the default light yields 0.576,
      // which on a five-colour ramp is v = 2.3 and lands on entry 2 whatever the dither adds.
      const double nz = std::sqrt(1.0 - d);
      const double lit = std::clamp(nx * lx + ny * ly + nz * lz, 0.0, 1.0);
      const double v = lit * (n - 1) + (Bayer(x, y) - 0.5) * 0.4;
      Blend(x, y, ramp[std::size_t(std::clamp(int(std::lround(v)), 0, n - 1))]);
    }
}

void Image::GradientRect(int x, int y, int w, int h, const Ramp& ramp) {
  if (ramp.empty() || h <= 0) return;
  const int n = int(ramp.size());
  for (int j = 0; j < h; ++j) {
    const double v = (h == 1 ? 0.0 : double(j) / (h - 1)) * (n - 1);
    for (int i = 0; i < w; ++i) {
      // The fraction of v decides how many pixels move to the next colour: at v = 1.25, the 4 of
      // 16 thresholds above 0.75 give entry 2 and the rest entry 1.
      const int k = std::clamp(int(std::floor(v + Bayer(x + i, y + j) - 0.5 + 0.5)), 0, n - 1);
      Blend(x + i, y + j, ramp[std::size_t(k)]);
    }
  }
}

void Image::FillPolygon(const std::vector<Vec2>& pts, Rgba c) {
  if (pts.size() < 3) return;
  double minY = pts[0].y, maxY = pts[0].y;
  for (const Vec2& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  std::vector<double> xs;
  for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
    const double sy = y + 0.5;
    xs.clear();
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
      // The half-open test counts a vertex shared by two edges once and skips horizontal edges, so
      // crossings come in pairs and b.y - a.y is never zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // Fills between crossing pairs by the even-odd rule. Crossings at 2.3 and 5.6 fill columns 2
    // to 5, whose centres lie between them.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = int(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) Blend(x, y, c);
  }
}

void Image::Line(int x0, int y0, int x1, int y1, Rgba c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Blend(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Both tests must use this one value, since the first changes err. From (0,0) to (3,1) the
    // pixels are (0,0), (1,0), (2,1), (3,1).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Image::ThickLine(double x0, double y0, double x1, double y1, double width, Rgba c) {
  const double r = width / 2.0;
  const int bx0 = int(std::floor(std::min(x0, x1) - r)), bx1 = int(std::ceil(std::max(x0, x1) + r));
  const int by0 = int(std::floor(std::min(y0, y1) - r)), by1 = int(std::ceil(std::max(y0, y1) + r));
  const double vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
  for (int y = by0; y <= by1; ++y)
    for (int x = bx0; x <= bx1; ++x) {
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // Clamping to the segment rounds off both ends, and a zero-length line becomes a disc.
      const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
      const double ex = px - t * vx, ey = py - t * vy;
      if (ex * ex + ey * ey <= r * r) Blend(x, y, c);
    }
}

void Image::Outline(Rgba c) {
  // Neighbours are read from a copy; otherwise each new border pixel would count as opaque and the
  // border would spread.
  const Image src = *this;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (src.Opaque(x, y)) continue;
      if (src.Opaque(x - 1, y) || src.Opaque(x + 1, y) || src.Opaque(x, y - 1) || src.Opaque(x, y + 1)) Set(x, y, c);
    }
}

void Image::Paste(const Image& src, int dx, int dy, bool flipX, bool flipY) {
  for (int y = 0; y < src.h_; ++y)
    for (int x = 0; x < src.w_; ++x) {
      const int sx = flipX ? src.w_ - 1 - x : x, sy = flipY ? src.h_ - 1 - y : y;
      Blend(dx + x, dy + y, src.Get(sx, sy));
    }
}

void Image::Tint(Rgba c) {
  for (Rgba& p : px_)
    if (p.a) p = Rgba{c.r, c.g, c.b, p.a};
}

Image Image::Flipped(bool flipX, bool flipY) const {
  Image out(w_, h_);
  out.Paste(*this, 0, 0, flipX, flipY);
  return out;
}

Image Image::Scaled(int factor) const {
  Image out(w_ * factor, h_ * factor);
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) out.Set(x, y, Get(x / factor, y / factor));
  return out;
}

bool Image::Empty() const {
  return std::none_of(px_.begin(), px_.end(), [](Rgba p) { return p.a != 0; });
}

std::string SavePng(const Image& img, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.Width(), img.Height(), 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return std::string("cannot create a surface: ") + SDL_GetError();
  SDL_LockSurface(s);
  for (int y = 0; y < img.Height(); ++y) {
    // Rows are located by pitch, which may be larger than four bytes per pixel.
    auto* row = static_cast<std::uint8_t*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
    for (int x = 0; x < img.Width(); ++x) {
      const Rgba p = img.Get(x, y);
      // Fully transparent pixels are stored as zero so the bytes never depend on stray colour.
      const std::uint8_t v[4] = {p.a ? p.r : std::uint8_t(0), p.a ? p.g : std::uint8_t(0), p.a ? p.b : std::uint8_t(0), p.a};
      std::memcpy(row + std::size_t(x) * 4, v, 4);
    }
  }
  SDL_UnlockSurface(s);
  const int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return path + ": cannot write PNG: " + IMG_GetError();
  return "";
}

}  // namespace td::artgen

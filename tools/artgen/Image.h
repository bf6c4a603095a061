#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace td::artgen {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba&) const = default;
};

constexpr Rgba Hex(std::uint32_t rgb, std::uint8_t a = 255) {
  return Rgba{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), a};
}
constexpr Rgba kClear{0, 0, 0, 0};

Rgba Mix(Rgba a, Rgba b, double t);
Rgba WithAlpha(Rgba c, std::uint8_t a);

struct Vec2 {
  double x = 0, y = 0;
};

// A colour ramp from darkest to lightest; shaded shapes pick from it by light level.
using Ramp = std::vector<Rgba>;

// RGBA picture with y pointing down, the unit every sprite is drawn in.
class Image {
 public:
  Image() = default;
  Image(int w, int h) : w_(w), h_(h), px_(std::size_t(w) * std::size_t(h)) {}

  int Width() const { return w_; }
  int Height() const { return h_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

  Rgba Get(int x, int y) const { return Inside(x, y) ? px_[Index(x, y)] : kClear; }
  void Set(int x, int y, Rgba c) {
    if (Inside(x, y)) px_[Index(x, y)] = c;
  }
  // Source-over compositing, so half-transparent strokes soften what is under them.
  void Blend(int x, int y, Rgba c);
  bool Opaque(int x, int y) const { return Get(x, y).a >= 128; }

  void Clear(Rgba c = kClear);
  void FillRect(int x, int y, int w, int h, Rgba c);
  void StrokeRect(int x, int y, int w, int h, Rgba c);
  void FillEllipse(double cx, double cy, double rx, double ry, Rgba c);
  void FillCircle(double cx, double cy, double r, Rgba c) { FillEllipse(cx, cy, r, r, c); }
  void FillPolygon(const std::vector<Vec2>& pts, Rgba c);
  void Line(int x0, int y0, int x1, int y1, Rgba c);
  void ThickLine(double x0, double y0, double x1, double y1, double width, Rgba c);
  // Ellipse lit from the upper left, stepped through the ramp with ordered dithering.
  void ShadedEllipse(double cx, double cy, double rx, double ry, const Ramp& ramp, double lightX = -0.55, double lightY = -0.65);
  // Vertical gradient through the ramp (top = first), dithered between steps.
  void GradientRect(int x, int y, int w, int h, const Ramp& ramp);

  // Adds a one-pixel border of colour c around every opaque region (4-neighbourhood).
  void Outline(Rgba c);
  // Draws src onto this picture with its top-left at (dx, dy), optionally mirrored.
  void Paste(const Image& src, int dx, int dy, bool flipX = false, bool flipY = false);
  // Replaces every opaque pixel's colour, keeping alpha; used for silhouettes.
  void Tint(Rgba c);
  Image Flipped(bool flipX, bool flipY) const;
  Image Scaled(int factor) const;
  // True when no pixel has any alpha.
  bool Empty() const;

  const std::vector<Rgba>& Pixels() const { return px_; }

 private:
  std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(w_) + std::size_t(x); }
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

// 4x4 ordered-dither threshold in [0, 1).
double Bayer(int x, int y);

// Writes the picture as a PNG through an SDL RGBA32 surface; returns an error text or "".
std::string SavePng(const Image& img, const std::string& path);

}  // namespace td::artgen

#pragma once

namespace td {

// The size of the picture being drawn, in pixels. The drawing layer keeps it up to date; runs
// without a window see the default (the reference resolution of a default canvas).
struct Screen {
  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 480;
  static int width();
  static int height();
  // Pixels per window point: mouse coordinates come in points, which differ on high-DPI screens.
  static float pixelsPerPoint();
  static void Set(int width, int height, float pixelsPerPoint = 1.0f);
  static void Reset();
};

}  // namespace td

/*
 * Keeps one process-wide picture size and pixel ratio, which Set replaces whole and the getters
 * read.
 */
#include "engine/render/Screen.h"

namespace td {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
float g_ppp = 1.0f;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::pixelsPerPoint() { return g_ppp; }
void Screen::Set(int width, int height, float pixelsPerPoint) {
  // Zero or negative sizes become 1, so both stay positive.
  g_width = width > 0 ? width : 1;
  g_height = height > 0 ? height : 1;
  g_ppp = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
}
void Screen::Reset() { Set(kDefaultWidth, kDefaultHeight, 1.0f); }

}  // namespace td

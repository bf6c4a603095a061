/*
 * Guards reads and writes of a tile grid against a bad size or position, keeps the map on a roster
 * while enabled, and raises a version on each successful write so that drawing caches notice.
 */
#include "engine/render/TilemapRenderer.h"

#include "engine/render/Roster.h"
#include "engine/render/SpriteRenderer.h"

namespace td {

TilemapRenderer::TilemapRenderer() : creation_(NextRendererOrder()) {}

void TilemapRenderer::OnEnable() { Roster<TilemapRenderer>::Add(this); }
void TilemapRenderer::OnDisable() { Roster<TilemapRenderer>::Remove(this); }

int TilemapRenderer::Cell(int col, int row) const {
  if (!valid() || col < 0 || row < 0 || col >= width || row >= height) return 0;
  return cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)];
}

bool TilemapRenderer::SetCell(int col, int row, int value) {
  if (!valid() || col < 0 || row < 0 || col >= width || row >= height) return false;
  cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] = value;
  ++version_;
  return true;
}

const std::string& TilemapRenderer::FrameOf(int value) const {
  static const std::string kNone;
  const int index = value & kFrameMask;
  if (index <= 0 || static_cast<size_t>(index) > frames.size()) return kNone;
  // Index 1 is frames[0], since 0 means an empty cell; FrameOf has already turned away anything
  // outside 1 to frames.size().
  return frames[static_cast<size_t>(index) - 1];
}

}  // namespace td

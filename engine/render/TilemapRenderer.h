#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace td {

// A grid of tile pictures drawn as one thing: a whole map layer on one object instead of an
// object per tile. Cell (col, row) counts rows downwards from the top; the grid's bottom-left
// corner is at the object's position, one world unit a cell, so the cell's centre is at
// (col + 0.5, height - row - 0.5) from it. Each tile is drawn as a SpriteRenderer of its frame
// at that centre would be (pivot, pixels per unit, flips), unturned and unscaled by the object.
//
// A cell holds 0 (empty) or the 1-based index of its frame in `frames`, plus the flip bits
// below. The drawing side prepares the grid in chunks and draws one picture per visible chunk,
// in the same order as sprites: by sortingOrder, then z, then creation.
class TilemapRenderer : public Component {
  TD_COMPONENT(TilemapRenderer)
 public:
  static constexpr int kFlipX = 1 << 24;
  static constexpr int kFlipY = 1 << 25;
  // Mirrored across the diagonal first (Tiled's flag); with the others this makes quarter turns.
  static constexpr int kFlipDiagonal = 1 << 26;
  static constexpr int kFrameMask = (1 << 24) - 1;

  std::vector<std::string> frames;
  int width = 0, height = 0;
  std::vector<int> cells;  // width * height, rows from the top
  Color color;             // tint and alpha of every tile
  int sortingOrder = 0;

  static void Describe(Fields<TilemapRenderer>& f) {
    f.field("frames", &TilemapRenderer::frames)
        .field("width", &TilemapRenderer::width)
        .field("height", &TilemapRenderer::height)
        .field("cells", &TilemapRenderer::cells)
        .field("color", &TilemapRenderer::color)
        .field("sortingOrder", &TilemapRenderer::sortingOrder);
  }

  TilemapRenderer();

  // The cell's value; 0 outside the grid or when the cells do not match the size.
  int Cell(int col, int row) const;
  // Changes one cell (0 empties it); false outside the grid. Prepared chunks are made again.
  bool SetCell(int col, int row, int value);
  // The frame name of a cell value; empty for 0 or an index past `frames`.
  const std::string& FrameOf(int value) const;
  bool valid() const {
    return width > 0 && height > 0 && cells.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
  }

  // Call after changing the fields in code; SetCell does it itself.
  void MarkChanged() { ++version_; }
  // Rises whenever the cells change, so prepared chunks know they are stale.
  unsigned long long version() const { return version_; }
  // Shared with SpriteRenderer: the draw order among renderers of equal sortingOrder and z.
  unsigned long long creationOrder() const { return creation_; }
  // A number no other tile map gets, for caches that outlive this component.
  unsigned long long id() const { return creation_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  unsigned long long creation_;
  unsigned long long version_ = 1;
};

}  // namespace td

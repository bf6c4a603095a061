#pragma once
#include <set>
#include <string>
#include <vector>

#include "tools/artgen/Image.h"

namespace td::artgen {

constexpr int kPixelsPerUnit = 32;

// One named picture of a sheet. The pivot is in pixels from the frame's bottom-left corner.
struct Frame {
  std::string name;
  Image img;
  int pivotX = 0, pivotY = 0;
  int x = 0, y = 0;  // top-left in the sheet, filled in by packing
};

// Property of a tile in the Tiled tileset.
struct TileProp {
  std::string name, type, value;  // value is written raw for bool/int, quoted for string
};

// Frames packed row by row with transparent padding, written as <name>.png + <name>.json.
class Sheet {
 public:
  explicit Sheet(std::string name, int maxWidth = 512) : name_(std::move(name)), maxWidth_(maxWidth) {}
  // Pivot defaults to the frame centre.
  void Add(const std::string& name, Image img);
  void Add(const std::string& name, Image img, int pivotX, int pivotY);
  // Starts a new row so that related frames stay together.
  void NewRow() { breaks_.insert(frames_.size()); }
  const std::string& Name() const { return name_; }
  const std::vector<Frame>& Frames() const { return frames_; }
  // Packs and writes; returns an error text or "".
  std::string Write(const std::string& dir);

 private:
  std::string name_;
  int maxWidth_;
  std::vector<Frame> frames_;
  std::set<std::size_t> breaks_;
};

// A regular grid of 32x32 cells that Tiled can use as a tileset: margin and spacing are fixed,
// and every cell holds exactly one frame. Small pieces sit centred in their own cell.
class TileSheet {
 public:
  static constexpr int kTile = 32, kMargin = 1, kSpacing = 2, kColumns = 8;
  explicit TileSheet(std::string name = "tiles") : name_(std::move(name)) {}
  void Add(const std::string& name, Image tile, std::vector<TileProp> props);
  // A picture smaller than a cell (crate fragments): the frame rect covers only the picture.
  void AddPiece(const std::string& name, Image piece);
  const std::vector<Frame>& Frames() const { return frames_; }
  // Writes <name>.png, <name>.json into spriteDir and, when mapDir has none yet, <name>.tsj;
  // an existing tileset is only checked against the drawn tiles (ids, frames, sizes).
  std::string Write(const std::string& spriteDir, const std::string& mapDir);

 private:
  std::string CheckTileset(const std::string& tsj, int w, int h, int count) const;
  struct Cell {
    std::size_t frame;
    std::vector<TileProp> props;
    bool tile;
  };
  std::string name_;
  std::vector<Frame> frames_;
  std::vector<Cell> cells_;
};

// A class a level places and the picture the game draws for it.
struct Picture {
  std::string cls;
  const Image* img = nullptr;
};
// Writes a Tiled tileset of such pictures, `cell` pixels a tile, centred as the game draws
// them about their middle: mapDir/<name>.png and, when there is none yet, mapDir/<name>.tsj,
// each tile's class the template it shows (an existing tileset is only checked against it).
std::string WritePictureTileset(const std::string& name, int cell, const std::vector<Picture>& pictures, const std::string& mapDir);

// Writes the frames of a sheet in the shared sprite-sheet layout.
std::string WriteSheetJson(const std::string& path, const std::string& image, const std::vector<Frame>& frames);
std::string WriteTextFile(const std::string& path, const std::string& text);

}  // namespace td::artgen

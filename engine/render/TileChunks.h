#pragma once
#include <SDL.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Painter.h"

namespace td {

class Camera;
class TilemapRenderer;
struct DrawStats;

// The drawing side of TilemapRenderer: each map is cut into square chunks of cells, and a
// chunk's tiles are composed once into a picture at the camera's pixels per unit, so a frame
// costs one unscaled copy per visible chunk. The whole layer is placed on whole screen pixels,
// so chunks meet without seams. While the scale keeps changing (a zoom) tiles are drawn one by
// one until it settles. Pictures not drawn for a while go first when the budget is full.
class TileChunkCache {
 public:
  explicit TileChunkCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TileChunkCache();
  TileChunkCache(const TileChunkCache&) = delete;
  TileChunkCache& operator=(const TileChunkCache&) = delete;

  void Draw(const Camera& cam, const TilemapRenderer& map, Painter& painter, DrawStats& stats);
  // Once a frame, after drawing: forgets maps not drawn and trims pictures over the budget.
  void EndFrame();

  long long PicturePixels() const { return pixels_; }
  size_t PictureCount() const;

  // Cells a chunk has on a side at `pixelsPerUnit`: a power of two, so a chunk's picture is at
  // most about 1024 pixels a side.
  static int ChunkCells(float pixelsPerUnit);

 private:
  struct Chunk {
    SDL_Texture* texture = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // layer pixels (see Draw)
    bool made = false;               // empty chunks are made too, with no picture
    bool failed = false;             // tiles but no picture: drawn one by one
    long long lastUsed = 0;
    std::vector<Painter::Band> bands;
  };
  struct MapCache {
    unsigned long long version = 0;
    float k = 0;    // screen pixels per unit the pictures are made at
    int cells = 0;  // chunk side in cells
    int cols = 0, rows = 0;
    int margin = 0;                     // cells a tile's picture may reach past its own cell
    long long kChanged = -(1LL << 40);  // frame of the last change of scale
    long long lastDrawn = 0;
    std::vector<Chunk> chunks;
  };

  void Reset(MapCache& m, const TilemapRenderer& map, float k, Painter& painter);
  void Make(MapCache& m, Chunk& c, int ci, int cj, const TilemapRenderer& map, Painter& painter);
  void Drop(Chunk& c);
  void DrawTiles(const Camera& cam, const TilemapRenderer& map, Painter& painter, int c0, int r0, int c1, int r1,
                 DrawStats& stats);

  SDL_Renderer* renderer_;
  std::unordered_map<unsigned long long, MapCache> maps_;
  std::set<std::string> unknown_;
  long long pixels_ = 0;
  long long frame_ = 0;
};

}  // namespace td

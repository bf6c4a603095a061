#include "engine/render/TileChunks.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/TilemapRenderer.h"

namespace td {
namespace {

// Chunk pictures kept in all, in pixels (4 bytes each); the visible ones always stay.
constexpr long long kPixelBudget = 16LL << 20;
// Frames a new scale must hold before chunks are made at it (a zoom draws tile by tile).
constexpr long long kSettleFrames = 10;
constexpr int kMaxChunkSide = 1024;

// How one tile lands: its picture's box in layer pixels and, for each pixel of the box, which
// texel of the frame it shows. A quarter turn makes the box's columns walk the frame's rows.
struct Placement {
  int x0, y0, x1, y1;
  bool turned;
  // Texel column (or row, when turned) for box column i, and texel row (column) for box row j.
  std::vector<int> across, down;
};

// Where a cell's tile goes at `k` layer pixels per unit, drawn as a SpriteRenderer at the
// cell's centre would be; false when it covers no pixel. Layer pixels count from the grid's
// top-left corner, y down.
bool Place(const SpriteFrame& f, int value, int col, int row, float k, Placement& p) {
  const bool d = value & TilemapRenderer::kFlipDiagonal;
  const bool h = value & TilemapRenderer::kFlipX, v = value & TilemapRenderer::kFlipY;
  // As the importer states Tiled's flags: a diagonal flip is a quarter turn of a mirrored picture.
  const bool fx = d ? h == v : h, fy = d ? false : v;
  const int turn = d ? (h ? -90 : 90) : 0;  // degrees, counter-clockwise
  const double ppu = f.pixelsPerUnit, w = f.w, fh = f.h;
  // The unturned picture about the pivot (world units, y up).
  const double pvx = fx ? w - f.pivot.x : f.pivot.x, pvy = fy ? fh - f.pivot.y : f.pivot.y;
  double l = -pvx / ppu, r = (w - pvx) / ppu, b = -pvy / ppu, t = (fh - pvy) / ppu;
  if (turn == 90)
    std::tie(l, r, b, t) = std::make_tuple(-t, -b, l, r);
  else if (turn == -90)
    std::tie(l, r, b, t) = std::make_tuple(b, t, -r, -l);
  const double cx = col + 0.5, cy = row + 0.5;  // y down from the top, in cells
  p.x0 = static_cast<int>(std::lround((cx + l) * k));
  p.x1 = static_cast<int>(std::lround((cx + r) * k));
  p.y0 = static_cast<int>(std::lround((cy - t) * k));
  p.y1 = static_cast<int>(std::lround((cy - b) * k));
  if (p.x1 <= p.x0 || p.y1 <= p.y0) return false;
  p.turned = turn != 0;
  // A pixel centre's offset from the pivot (world, y up) mapped back through the turn and flips.
  p.across.resize(static_cast<size_t>(p.x1 - p.x0));
  p.down.resize(static_cast<size_t>(p.y1 - p.y0));
  auto texelX = [&](double u) {  // u: unturned offset across
    double tx = u * ppu + pvx;
    if (fx) tx = w - tx;
    return std::clamp(static_cast<int>(std::floor(tx)), 0, f.w - 1);
  };
  auto texelY = [&](double vUp) {  // vUp: unturned offset upwards
    double ty = fh - (vUp * ppu + pvy);
    if (fy) ty = fh - ty;
    return std::clamp(static_cast<int>(std::floor(ty)), 0, f.h - 1);
  };
  for (int i = p.x0; i < p.x1; ++i) {
    const double u = (i + 0.5) / k - cx;  // across, world
    // Turned +90: an unturned point (a, b) lands at (-b, a), so across = -vUp.
    p.across[static_cast<size_t>(i - p.x0)] = turn == 0 ? texelX(u) : turn == 90 ? texelY(-u) : texelY(u);
  }
  for (int j = p.y0; j < p.y1; ++j) {
    const double vUp = cy - (j + 0.5) / k;
    p.down[static_cast<size_t>(j - p.y0)] = turn == 0 ? texelY(vUp) : turn == 90 ? texelX(vUp) : texelX(-vUp);
  }
  return true;
}

// Straight-alpha "over" of one RGBA32 pixel onto another, as drawing each tile in turn would.
inline void Over(uint8_t* dst, const uint8_t* src) {
  const unsigned sa = src[3];
  if (sa == 0) return;
  const unsigned da = dst[3];
  if (sa == 255 || da == 0) {
    std::copy(src, src + 4, dst);
    return;
  }
  const unsigned outA = sa * 255 + da * (255 - sa);  // times 255
  for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * sa * 255 + dst[c] * da * (255 - sa) + outA / 2) / outA);
  dst[3] = static_cast<uint8_t>((outA + 127) / 255);
}

}  // namespace

TileChunkCache::~TileChunkCache() {
  for (auto& [id, m] : maps_)
    for (Chunk& c : m.chunks) Drop(c);
}

size_t TileChunkCache::PictureCount() const {
  size_t n = 0;
  for (const auto& [id, m] : maps_)
    for (const Chunk& c : m.chunks) n += c.texture ? 1 : 0;
  return n;
}

int TileChunkCache::ChunkCells(float k) {
  int cells = 32;
  while (cells > 1 && static_cast<float>(cells) * k > static_cast<float>(kMaxChunkSide)) cells /= 2;
  return cells;
}

void TileChunkCache::Drop(Chunk& c) {
  if (c.texture) {
    SDL_DestroyTexture(c.texture);
    pixels_ -= static_cast<long long>(c.w) * c.h;
  }
  c = Chunk{};
}

void TileChunkCache::Reset(MapCache& m, const TilemapRenderer& map, float k, Painter& painter) {
  for (Chunk& c : m.chunks) Drop(c);
  if (m.k != 0 && m.k != k) m.kChanged = frame_;  // a new scale, not the first one
  m.version = map.version();
  m.k = k;
  m.cells = ChunkCells(k);
  m.cols = (map.width + m.cells - 1) / m.cells;
  m.rows = (map.height + m.cells - 1) / m.cells;
  m.chunks.assign(static_cast<size_t>(m.cols) * static_cast<size_t>(m.rows), Chunk{});
  // How far any frame of the map reaches past its cell, in whole cells, in any orientation.
  double reach = 0.5;
  const SpriteLibrary* lib = painter.library();
  for (const std::string& name : map.frames)
    if (const SpriteFrame* f = lib ? lib->Find(name) : nullptr)
      reach = std::max(reach, static_cast<double>(std::max({f->pivot.x, static_cast<float>(f->w) - f->pivot.x, f->pivot.y,
                                                            static_cast<float>(f->h) - f->pivot.y})) /
                                  static_cast<double>(f->pixelsPerUnit));
  m.margin = static_cast<int>(std::ceil(reach - 0.5 - 1e-6));
}

void TileChunkCache::Make(MapCache& m, Chunk& chunk, int ci, int cj, const TilemapRenderer& map, Painter& painter) {
  chunk.made = true;
  const SpriteLibrary* lib = painter.library();
  if (!lib) return;
  const int c0 = ci * m.cells, r0 = cj * m.cells;
  const int c1 = std::min(map.width, c0 + m.cells), r1 = std::min(map.height, r0 + m.cells);
  struct Piece {
    const SpriteFrame* frame;
    Placement at;
  };
  std::vector<Piece> pieces;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const int value = map.Cell(c, r);
      if ((value & TilemapRenderer::kFrameMask) == 0) continue;
      const std::string& name = map.FrameOf(value);
      const SpriteFrame* f = name.empty() ? nullptr : lib->Find(name);
      if (!f) {
        const std::string shown = name.empty() ? "#" + std::to_string(value & TilemapRenderer::kFrameMask) : name;
        if (unknown_.insert(shown).second)
          Log::Warn("tile frame '" + shown + "' on '" + map.gameObject()->Path() + "' is in no sprite sheet");
        continue;
      }
      Piece p{f, {}};
      if (!Place(*f, value, c, r, m.k, p.at)) continue;
      if (pieces.empty()) std::tie(x0, y0, x1, y1) = std::make_tuple(p.at.x0, p.at.y0, p.at.x1, p.at.y1);
      x0 = std::min(x0, p.at.x0), y0 = std::min(y0, p.at.y0), x1 = std::max(x1, p.at.x1), y1 = std::max(y1, p.at.y1);
      pieces.push_back(std::move(p));
    }
  if (pieces.empty()) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, x1 - x0, y1 - y0, 32, SDL_PIXELFORMAT_RGBA32);
  chunk.failed = true;
  if (!s) return;
  SDL_memset(s->pixels, 0, static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h));
  auto* out = static_cast<uint8_t*>(s->pixels);
  for (const Piece& p : pieces) {
    const SpriteSheet& sheet = lib->Sheet(p.frame->sheet);
    const auto* in = static_cast<const uint8_t*>(sheet.image->pixels);
    const int inPitch = sheet.image->pitch;
    for (int j = p.at.y0; j < p.at.y1; ++j) {
      uint8_t* row = out + static_cast<ptrdiff_t>(j - y0) * s->pitch;
      const int dj = p.at.down[static_cast<size_t>(j - p.at.y0)];
      for (int i = p.at.x0; i < p.at.x1; ++i) {
        const int di = p.at.across[static_cast<size_t>(i - p.at.x0)];
        const int tx = p.at.turned ? dj : di, ty = p.at.turned ? di : dj;
        Over(row + static_cast<ptrdiff_t>(i - x0) * 4,
             in + static_cast<ptrdiff_t>(p.frame->y + ty) * inPitch + static_cast<ptrdiff_t>(p.frame->x + tx) * 4);
      }
    }
  }
  chunk.texture = painter.MakeTexture(s);
  chunk.bands = Painter::FindBands(s);
  SDL_FreeSurface(s);
  if (!chunk.texture) {
    Log::Warn("'" + map.gameObject()->Path() + "': cannot make a tile chunk picture: " + SDL_GetError());
    return;
  }
  chunk.failed = false;
  SDL_SetTextureBlendMode(chunk.texture, SDL_BLENDMODE_BLEND);
  chunk.x = x0, chunk.y = y0, chunk.w = x1 - x0, chunk.h = y1 - y0;
  pixels_ += static_cast<long long>(chunk.w) * chunk.h;
}

void TileChunkCache::Draw(const Camera& cam, const TilemapRenderer& map, Painter& painter, DrawStats& stats) {
  if (!map.valid() || !painter.library()) return;
  const SDL_Color tint = ToSDL(map.color);
  if (tint.a == 0) return;
  const float k = cam.PixelsPerUnit();
  if (!(k > 0) || !std::isfinite(k)) return;
  MapCache& m = maps_[map.id()];
  m.lastDrawn = frame_;
  if (m.version != map.version() || m.k != k) Reset(m, map, k, painter);

  // The grid's top-left corner on whole screen pixels: every chunk moves by the same pixels.
  const Vec3 pos = map.transform()->position();
  const Vec2 corner = cam.WorldToScreen({pos.x, pos.y + static_cast<float>(map.height), pos.z});
  const long long ox = std::llround(corner.x), oy = std::llround(corner.y);
  const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // Visible cells, widened by how far a tile may reach out of its cell.
  const int c0 = std::max(0, static_cast<int>(std::floor(static_cast<float>(-ox) / k)) - m.margin);
  const int c1 = std::min(map.width, static_cast<int>(std::ceil((sw - static_cast<float>(ox)) / k)) + m.margin);
  const int r0 = std::max(0, static_cast<int>(std::floor(static_cast<float>(-oy) / k)) - m.margin);
  const int r1 = std::min(map.height, static_cast<int>(std::ceil((sh - static_cast<float>(oy)) / k)) + m.margin);
  if (c0 >= c1 || r0 >= r1) return;

  if (frame_ - m.kChanged < kSettleFrames) {
    DrawTiles(cam, map, painter, c0, r0, c1, r1, stats);
    return;
  }
  const int i0 = c0 / m.cells, i1 = (c1 - 1) / m.cells, j0 = r0 / m.cells, j1 = (r1 - 1) / m.cells;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      Chunk& c = m.chunks[static_cast<size_t>(j) * static_cast<size_t>(m.cols) + static_cast<size_t>(i)];
      if (!c.made) Make(m, c, i, j, map, painter);
      c.lastUsed = frame_;
      if (!c.texture) {
        if (c.failed)
          DrawTiles(cam, map, painter, std::max(c0, i * m.cells), std::max(r0, j * m.cells), std::min(c1, (i + 1) * m.cells),
                    std::min(r1, (j + 1) * m.cells), stats);
        continue;
      }
      const SDL_Rect at{static_cast<int>(ox + c.x), static_cast<int>(oy + c.y), c.w, c.h};
      if (at.x + at.w <= 0 || at.y + at.h <= 0 || at.x >= static_cast<int>(sw) || at.y >= static_cast<int>(sh)) continue;
      painter.CopyBanded(c.texture, c.bands, SDL_Rect{0, 0, c.w, c.h}, at, tint);
      ++stats.tileChunksDrawn;
    }
  // One chunk of the ring around the view made ahead a frame, so scrolling seldom waits.
  for (int j = std::max(0, j0 - 1); j <= std::min(m.rows - 1, j1 + 1); ++j)
    for (int i = std::max(0, i0 - 1); i <= std::min(m.cols - 1, i1 + 1); ++i) {
      Chunk& c = m.chunks[static_cast<size_t>(j) * static_cast<size_t>(m.cols) + static_cast<size_t>(i)];
      if (c.made) continue;
      Make(m, c, i, j, map, painter);
      c.lastUsed = frame_;
      return;
    }
}

void TileChunkCache::DrawTiles(const Camera& cam, const TilemapRenderer& map, Painter& painter, int c0, int r0, int c1, int r1,
                               DrawStats& stats) {
  const SpriteLibrary* lib = painter.library();
  const Color tint = map.color;
  const Vec3 pos = map.transform()->position();
  const float k = cam.PixelsPerUnit();
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const int value = map.Cell(c, r);
      if ((value & TilemapRenderer::kFrameMask) == 0) continue;
      const std::string& name = map.FrameOf(value);
      const SpriteFrame* f = name.empty() ? nullptr : lib->Find(name);
      if (!f) continue;
      Placement p;
      if (!Place(*f, value, c, r, k, p)) continue;
      const Vec2 corner = cam.WorldToScreen({pos.x, pos.y + static_cast<float>(map.height), pos.z});
      const SDL_FRect dst{std::round(corner.x) + static_cast<float>(p.x0), std::round(corner.y) + static_cast<float>(p.y0),
                          static_cast<float>(p.x1 - p.x0), static_cast<float>(p.y1 - p.y0)};
      const bool d = value & TilemapRenderer::kFlipDiagonal;
      const bool h = value & TilemapRenderer::kFlipX, v = value & TilemapRenderer::kFlipY;
      if (!d) {
        painter.DrawFrame(*f, dst, tint, h, v);
      } else if (SDL_Texture* tex = painter.SheetTexture(f->sheet)) {
        // The unturned box has the turned one's centre and swapped sides.
        const SDL_FRect un{dst.x + (dst.w - dst.h) / 2, dst.y + (dst.h - dst.w) / 2, dst.h, dst.w};
        const SDL_Rect src{f->x, f->y, f->w, f->h};
        const SDL_Color sc = ToSDL(tint);
        SDL_SetTextureColorMod(tex, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(tex, sc.a);
        SDL_RenderCopyExF(renderer_, tex, &src, &un, h ? 90.0 : -90.0, nullptr, h == v ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
      }
      ++stats.spritesDrawn;
    }
}

void TileChunkCache::EndFrame() {
  for (auto it = maps_.begin(); it != maps_.end();) {
    if (it->second.lastDrawn != frame_) {
      for (Chunk& c : it->second.chunks) Drop(c);
      it = maps_.erase(it);
    } else {
      ++it;
    }
  }
  while (pixels_ > kPixelBudget) {
    Chunk* oldest = nullptr;
    for (auto& [id, m] : maps_)
      for (Chunk& c : m.chunks)
        if (c.texture && c.lastUsed < frame_ && (!oldest || c.lastUsed < oldest->lastUsed)) oldest = &c;
    if (!oldest) break;
    Drop(*oldest);  // made again when it comes back into view
  }
  ++frame_;
}

}  // namespace td

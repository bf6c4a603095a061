#include "game/presentation/PitShade.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"

namespace td {
namespace {

// Whether a cell's picture is fully opaque from `fraction` of its height (0: its top) down.
// An empty cell or a frame without a picture is not. A flipped or turned tile is judged whole
// (its rows are not where they were); a row over is judged too, as a tile's edges round to
// whole pixels when drawn.
bool OpaqueBelow(const TilemapRenderer& map, int value, double fraction, const SpriteLibrary* lib) {
  if ((value & TilemapRenderer::kFrameMask) == 0 || !lib) return false;
  const SpriteFrame* f = lib->Find(map.FrameOf(value));
  if (!f || f->sheet < 0 || static_cast<size_t>(f->sheet) >= lib->SheetCount()) return false;
  const SDL_Surface* s = lib->Sheet(f->sheet).image;
  if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32 || f->x < 0 || f->y < 0 || f->w <= 0 || f->h <= 0 ||
      f->x + f->w > s->w || f->y + f->h > s->h)
    return false;
  const bool turned = value & (TilemapRenderer::kFlipX | TilemapRenderer::kFlipY | TilemapRenderer::kFlipDiagonal);
  const int start = turned ? 0 : std::max(0, std::min(f->h, static_cast<int>(fraction * f->h)) - 1);
  for (int y = f->y + start; y < f->y + f->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int x = f->x; x < f->x + f->w; ++x)
      if (row[4 * x + 3] != 255) return false;  // RGBA32: alpha is the fourth byte
  }
  return true;
}

}  // namespace

void PitShade::Awake() {
  auto* renderer = GetComponent<SpriteRenderer>();
  GameObject* layer = gameObject()->engine()->Find(ground);
  const TilemapRenderer* map = layer ? layer->GetComponent<TilemapRenderer>() : nullptr;
  if (!renderer) return;
  if (!map || !map->valid()) {
    renderer->SetEnabled(false);
    return;
  }
  const int w = map->width, h = map->height;
  // The lowest ground top, in cells from the grid's bottom.
  int lowest = -1;
  for (int c = 1; c + 1 < w; ++c)
    for (int r = 0; r < h; ++r)
      if (map->Cell(c, r) & TilemapRenderer::kFrameMask) {
        lowest = lowest < 0 ? h - r : std::min(lowest, h - r);
        break;
      }
  if (lowest < 0) {
    renderer->SetEnabled(false);
    return;
  }
  const double top = lowest - 0.25;
  const auto* lib = gameObject()->engine()->GetSystem<SpriteLibrary>();
  std::vector<Vec2> spans;
  const float half = static_cast<float>(w) / 2;
  for (int c = 0; c < w;) {
    auto seen = [&](int col) {
      for (int r = static_cast<int>(h - top); r < h; ++r)
        if (!OpaqueBelow(*map, map->Cell(col, r), std::max(0.0, (h - r) - top), lib)) return true;
      return false;
    };
    if (!seen(c)) {
      ++c;
      continue;
    }
    const int first = c;
    while (c < w && seen(c)) ++c;
    spans.push_back({std::max(0.0f, static_cast<float>(first) - margin) - half, std::min(static_cast<float>(w), c + margin) - half});
  }
  const Vec3 at = map->transform()->position();
  const Vec3 own = transform()->position();
  transform()->SetPosition({at.x + half, at.y + static_cast<float>(top), own.z});
  renderer->drawMode = SpriteDrawMode::Tiled;
  renderer->size = {static_cast<float>(w), depth};
  renderer->spans = std::move(spans);
  if (renderer->spans.empty()) renderer->SetEnabled(false);
}

}  // namespace td

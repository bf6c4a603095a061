#pragma once
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace td {

// The next number of the one creation order sprite and tile map renderers share.
unsigned long long NextRendererOrder();

enum class SpriteDrawMode { Simple = 0, Tiled = 1 };
template <>
struct EnumNames<SpriteDrawMode> {
  static constexpr std::array<std::pair<std::string_view, SpriteDrawMode>, 2> values{
      {{"Simple", SpriteDrawMode::Simple}, {"Tiled", SpriteDrawMode::Tiled}}};
};

// Draws a sprite frame at its object's world position, rotation and scale, placed by the
// frame's pivot, sized by its sheet's pixels per unit. Flips mirror about the pivot.
//
// Draw order: lower sortingOrder first; within one order the larger z first (farther away),
// so a smaller z is drawn on top; then the order the renderers were made in.
//
// Tiled: the frame repeats over `size` (world units), the pivot placed at the same fraction of
// that area as in the frame; with `spans`, only those stretches across it are drawn (each
// [from, to] in local units from the object's position), the rest of the area left out, so a
// shade seen only in a level's pits is not blended behind all of its ground. Either mode
// honours the material's "_MainTex" offset, so a Simple sprite with an offset wraps around
// inside its own rectangle.
class SpriteRenderer : public Component {
  TD_COMPONENT(SpriteRenderer)
  Sprite sprite;
  bool flipX = false;
  bool flipY = false;
  Color color;  // tint and alpha
  int sortingOrder = 0;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  Vec2 size{1, 1};          // Tiled: the area covered, in world units
  std::vector<Vec2> spans;  // Tiled: the parts of the area drawn across; empty: all of it
  // The picture only, never the collider: drawn this much larger about the pivot and moved by
  // drawOffset (world units), as a squash or a stretch.
  Vec2 drawScale{1, 1};
  Vec2 drawOffset;
  // Laid over the picture in its own shape, at this colour's alpha (1: a silhouette in the
  // colour, as a white hit flash). Drawn only; never kept in a scene.
  Color fill{1, 1, 1, 0};

  static void Describe(Fields<SpriteRenderer>& f) {
    f.field("sprite", &SpriteRenderer::sprite)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("drawMode", &SpriteRenderer::drawMode)
        .field("size", &SpriteRenderer::size)
        .range(0.001, 1e4)
        .field("spans", &SpriteRenderer::spans);
  }

  // This renderer's own material instance (never shared with another object).
  Material& material() { return material_; }
  const Material& material() const { return material_; }

  void OnEnable() override;
  void OnDisable() override;
  unsigned long long creationOrder() const { return creation_; }
  SpriteRenderer();

 private:
  Material material_;
  unsigned long long creation_;
};

}  // namespace td

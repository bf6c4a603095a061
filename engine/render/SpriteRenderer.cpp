/*
 * Puts sprite renderers on a roster while they are enabled, numbers them from a counter that tile
 * maps also draw on, and keeps a material's texture offsets in a list searched by name.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/Roster.h"

namespace td {
namespace {
unsigned long long g_created = 0;
}

unsigned long long NextRendererOrder() { return ++g_created; }

void Material::SetTextureOffset(const std::string& name, Vec2 offset) {
  for (auto& [n, v] : offsets_)
    if (n == name) {
      v = offset;
      return;
    }
  offsets_.emplace_back(name, offset);
}

Vec2 Material::GetTextureOffset(const std::string& name) const {
  for (const auto& [n, v] : offsets_)
    if (n == name) return v;
  // A name never set gives a default Vec2.
  return {};
}

SpriteRenderer::SpriteRenderer() : creation_(NextRendererOrder()) {}

void SpriteRenderer::OnEnable() { Roster<SpriteRenderer>::Add(this); }
void SpriteRenderer::OnDisable() { Roster<SpriteRenderer>::Remove(this); }

}  // namespace td

/*
 * Forwards queries to the current engine's physics system and turns layer names into mask bits
 * through the project settings. With no physics installed, a query answers null, an empty list or
 * a default RayHit.
 */
#include "engine/physics/Physics2D.h"

namespace td {

Collider2D* Physics2D::OverlapBox(Vec2 centre, Vec2 size, float angleDeg, int layerMask) {
  PhysicsSystem* s = PhysicsSystem::Of(Engine::Current());
  // Among several hits this is the collider that joined the system first, not the nearest one.
  return s ? s->OverlapBox(centre, size, angleDeg, layerMask) : nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 centre, Vec2 size, float angleDeg, int layerMask) {
  PhysicsSystem* s = PhysicsSystem::Of(Engine::Current());
  return s ? s->OverlapBoxAll(centre, size, angleDeg, layerMask) : std::vector<Collider2D*>{};
}

PhysicsSystem::RayHit Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  PhysicsSystem* s = PhysicsSystem::Of(Engine::Current());
  return s ? s->Raycast(origin, direction, distance, layerMask) : PhysicsSystem::RayHit{};
}

int LayerMask::GetMask(std::initializer_list<std::string> names) { return GetMask(std::vector<std::string>(names)); }

int LayerMask::GetMask(const std::vector<std::string>& names) {
  const ProjectSettings& p = Engine::Current().project();
  uint32_t mask = 0;
  for (const std::string& n : names) {
    const int layer = p.LayerIndex(n);
    // The range check keeps the shift defined and drops unknown names, which come as -1. Layers 0
    // and 3 give 1 | 8 = 9.
    if (layer >= 0 && layer < 32) mask |= 1u << layer;
  }
  // Layer 31 makes the result negative; the queries cast it back to unsigned, so no bit is lost.
  return static_cast<int>(mask);
}

int LayerMask::NameToLayer(const std::string& name) { return Engine::Current().project().LayerIndex(name); }

std::string LayerMask::LayerToName(int layer) {
  const ProjectSettings& p = Engine::Current().project();
  if (layer < 0 || static_cast<size_t>(layer) >= p.layers.size()) return "";
  return p.layers[static_cast<size_t>(layer)];
}

// A number is taken as the mask itself, a list as layer names. Unlike GetMask, an unknown name
// throws here.
void FieldTraits<LayerMaskField>::Read(LayerMaskField& v, const Json& j, LoadContext& ctx) {
  if (j.is_number()) {
    FieldTraits<int>::Read(v.value, j, ctx);
    return;
  }
  if (!j.is_array()) throw FieldError(std::string("expected a list of layer names, got ") + JsonKindName(j));
  // Clears the default first, so an empty list gives mask 0, which matches nothing in the queries.
  v.value = 0;
  for (const auto& n : j) {
    if (!n.is_string()) throw FieldError("expected a list of layer names");
    const int layer = LayerMask::NameToLayer(n.get<std::string>());
    if (layer < 0) throw FieldError("unknown layer '" + n.get<std::string>() + "'");
    v.value |= 1 << layer;
  }
}

}  // namespace td

#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/physics/PhysicsSystem.h"

namespace td {

// Queries against the current engine's physics world; empty answers when it has none.
struct Physics2D {
  static Collider2D* OverlapBox(Vec2 centre, Vec2 size, float angleDeg, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapBoxAll(Vec2 centre, Vec2 size, float angleDeg, int layerMask = kAllLayers);
  static PhysicsSystem::RayHit Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask = kAllLayers);
};

// Layer names from the current engine's project settings.
struct LayerMask {
  // Bits of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string> names);
  static int GetMask(const std::vector<std::string>& names);
  static int NameToLayer(const std::string& name);  // -1 when no layer has that name
  static std::string LayerToName(int layer);        // "" for an unnamed or impossible layer
};

// Physics layers as a bit mask; a scene gives layer names (["Ground", "Platform"]) or a number.
struct LayerMaskField {
  int value = 0;
};

template <>
struct FieldTraits<LayerMaskField> {
  static std::string Name() { return "layer names or a mask"; }
  static void Read(LayerMaskField& v, const Json& j, LoadContext& ctx);
  static Json Write(const LayerMaskField& v) { return v.value; }
};

}  // namespace td

#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace td {

struct GizmoLine {
  Vec2 a, b;  // world units
  Color color;
};

// Debug guides in world units, drawn over the scene while Engine::drawGizmos is on (F3). Only
// calls made from Component::OnDrawGizmos are collected; anywhere else they do nothing.
struct Gizmos {
  static void DrawLine(Vec3 from, Vec3 to, Color color = {1, 1, 1, 1});
  static void DrawWireCube(Vec3 centre, Vec3 size, Color color = {1, 1, 1, 1});
  static void DrawWireCircle(Vec3 centre, float radius, Color color = {1, 1, 1, 1});

  // The drawing layer collects into `out` between Begin and End.
  static void BeginCollecting(std::vector<GizmoLine>* out);
  static void EndCollecting();
};

}  // namespace td

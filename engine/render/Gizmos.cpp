/*
 * Turns debug shapes into line segments and appends them to one shared list, which is set only
 * between BeginCollecting and EndCollecting; outside that span the pointer is null and the draw
 * calls return without effect. The list belongs to the caller, and z is dropped from the points.
 */
#include "engine/render/Gizmos.h"

#include <cmath>

namespace td {
namespace {
std::vector<GizmoLine>* g_out = nullptr;
constexpr int kCircleSegments = 32;
}  // namespace

void Gizmos::BeginCollecting(std::vector<GizmoLine>* out) { g_out = out; }
void Gizmos::EndCollecting() { g_out = nullptr; }

void Gizmos::DrawLine(Vec3 from, Vec3 to, Color color) {
  if (g_out) g_out->push_back({from.xy(), to.xy(), color});
}

void Gizmos::DrawWireCube(Vec3 centre, Vec3 size, Color color) {
  if (!g_out) return;
  const float hx = size.x * 0.5f, hy = size.y * 0.5f;
  const Vec2 c = centre.xy();
  // The corners run round the rectangle, so joining each to the next, with index 3 wrapping to 0,
  // closes it.
  const Vec2 p[4] = {{c.x - hx, c.y - hy}, {c.x + hx, c.y - hy}, {c.x + hx, c.y + hy}, {c.x - hx, c.y + hy}};
  for (int i = 0; i < 4; ++i) g_out->push_back({p[i], p[(i + 1) % 4], color});
}

void Gizmos::DrawWireCircle(Vec3 centre, float radius, Color color) {
  if (!g_out) return;
  const Vec2 c = centre.xy();
  Vec2 prev{c.x + radius, c.y};
  for (int i = 1; i <= kCircleSegments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kCircleSegments;
    const Vec2 next{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    g_out->push_back({prev, next, color});
    prev = next;
  }
}

}  // namespace td

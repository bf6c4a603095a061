/*
 * Maps between world units and screen pixels for an orthographic view, and picks the camera to use
 * from a roster that cameras join when enabled and leave when disabled. Both mappings take their
 * scale from PixelsPerUnit, so they undo each other in x and y while shake is zero.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/render/Roster.h"
#include "engine/render/Screen.h"

namespace td {

void Camera::OnEnable() { Roster<Camera>::Add(this); }
void Camera::OnDisable() { Roster<Camera>::Remove(this); }

Camera* Camera::main() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? MainOf(*engine) : nullptr;
}

Camera* Camera::MainOf(const Engine& e) {
  const Engine* engine = &e;
  if (Camera* tagged = Roster<Camera>::First(engine, [](Camera* c) { return c->CompareTag("MainCamera"); })) return tagged;
  return Roster<Camera>::First(engine, [](Camera*) { return true; });
}

float Camera::PixelsPerUnit() const {
  // The floor keeps the division finite for a zero or negative size. With a size of 5 and a screen
  // 1000 pixels high the scale is 1000 / 10 = 100 pixels a unit.
  const float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
  return static_cast<float>(Screen::height()) / (2.0f * size);
}

Vec2 Camera::ViewSize() const {
  const float k = PixelsPerUnit();
  return {static_cast<float>(Screen::width()) / k, static_cast<float>(Screen::height()) / k};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
  Vec3 c = transform()->position();
  c.x += shake.x;
  c.y += shake.y;
  const float k = PixelsPerUnit();
  return {(world.x - c.x) * k + static_cast<float>(Screen::width()) * 0.5f,
          static_cast<float>(Screen::height()) * 0.5f - (world.y - c.y) * k};
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
  const Vec3 c = transform()->position();
  const float k = PixelsPerUnit();
  return {c.x + (screen.x - static_cast<float>(Screen::width()) * 0.5f) / k,
          c.y + (static_cast<float>(Screen::height()) * 0.5f - screen.y) / k, 0};
}

}  // namespace td

#pragma once
#include "engine/core/Fields.h"

namespace td {

class Engine;

// An orthographic camera at its object's position. orthographicSize is half the height of the
// view in world units; the width follows the screen's shape. Screen points are pixels from the
// top-left corner of the picture (y down), world points have y up.
class Camera : public Behaviour {
  TD_COMPONENT(Camera)
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Moves the drawn picture only (world units; a screen shake): WorldToScreen, which drawing uses,
  // sees it; the camera's place, ScreenToWorld and everything in the world do not.
  Vec2 shake;

  static void Describe(Fields<Camera>& f) {
    f.field("orthographicSize", &Camera::orthographicSize).range(0.01, 1e4).field("backgroundColor", &Camera::backgroundColor);
  }

  // The first active camera tagged "MainCamera", else the first active camera; nullptr for none.
  static Camera* main();
  static Camera* MainOf(const Engine& engine);

  float PixelsPerUnit() const;  // screen pixels per world unit
  Vec2 ViewSize() const;        // width and height of the view in world units
  Vec2 WorldToScreen(Vec3 world) const;
  Vec3 ScreenToWorld(Vec2 screen) const;  // z = 0

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace td

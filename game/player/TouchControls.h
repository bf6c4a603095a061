#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

// Shows the on-screen buttons on handheld devices, and on a desktop once a finger has touched
// the screen. It drives its own child, so the level controller can still hide the whole panel.
class TouchControls : public Behaviour {
  TD_COMPONENT(TouchControls)
  Ref<GameObject> buttons;
  static void Describe(Fields<TouchControls>& f) { f.field("buttons", &TouchControls::buttons); }
  void Update() override;
  void Start() override { Update(); }
};

}  // namespace td

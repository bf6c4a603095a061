#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Widgets.h"

namespace td {

// The controls screen: every control a player may rebind with its keys and controller buttons,
// rebound by pressing the new key or button after choosing the row (Escape or the pad's Back
// keeps the old one). `rows` holds one child per control, in order, each with "Name", "Keys"
// and "Pad" texts; rows beyond the game's controls are hidden. A refused choice (a key that
// another control has) says why in `message` and changes nothing.
class ControlsCtrl : public Behaviour {
  TD_COMPONENT(ControlsCtrl)
  Ref<GameObject> rows;
  Ref<Text> message;

  static void Describe(Fields<ControlsCtrl>& f) {
    f.field("rows", &ControlsCtrl::rows)
        .field("message", &ControlsCtrl::message)
        .method("Rebind", &ControlsCtrl::Rebind)
        .method("ResetToDefaults", &ControlsCtrl::ResetToDefaults);
  }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Rebind(int control);
  void ResetToDefaults();
  int Listening() const { return listening_; }

 private:
  void Refresh();
  int listening_ = -1;
};

}  // namespace td

#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/input/Bindings.h"
#include "engine/ui/Widgets.h"

namespace td {

// The controls screen: every control a player may rebind, each with three buttons: its first
// key, its second key and its controller button, each rebound on its own by pressing the new
// key or button after choosing it (Escape, the pad's Back, or a press of the other kind keeps
// the old one). `rows` holds one child per control, in order, each with a "Name" text and the
// buttons "Key1", "Key2" and "Pad" (each with a "Label" text); rows beyond the game's controls
// are hidden. A key another control has is swapped with the chosen slot's old one, and
// `message` says so; one the game keeps for itself is refused there.
class ControlsCtrl : public Behaviour {
  TD_COMPONENT(ControlsCtrl)
  Ref<GameObject> rows;
  Ref<Text> message;

  static void Describe(Fields<ControlsCtrl>& f) {
    f.field("rows", &ControlsCtrl::rows)
        .field("message", &ControlsCtrl::message)
        .method("RebindPrimary", &ControlsCtrl::RebindPrimary)
        .method("RebindSecondary", &ControlsCtrl::RebindSecondary)
        .method("RebindPad", &ControlsCtrl::RebindPad)
        .method("ResetToDefaults", &ControlsCtrl::ResetToDefaults);
  }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Rebind(int control, BindSlot slot);
  void RebindPrimary(int control) { Rebind(control, BindSlot::Primary); }
  void RebindSecondary(int control) { Rebind(control, BindSlot::Secondary); }
  void RebindPad(int control) { Rebind(control, BindSlot::Pad); }
  void ResetToDefaults();
  int Listening() const { return listening_; }
  BindSlot ListeningSlot() const { return slot_; }

 private:
  void Refresh();
  int listening_ = -1;
  BindSlot slot_ = BindSlot::Primary;
};

}  // namespace td

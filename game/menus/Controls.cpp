/*
 * Runs the rebinding screen as a small state machine around `listening_`, the index of the control
 * waiting for a press, or -1 when idle. Rebind starts an input capture, Update polls it each frame
 * and settles the result, and Refresh rewrites the rows from the current bindings. Closing the
 * screen or resetting to defaults ends a capture that is still running.
 */
#include "game/menus/Controls.h"

#include <SDL.h>

#include "engine/input/InputSystem.h"

namespace td {
namespace {

Text* RowText(GameObject* row, const char* name) {
  for (Transform* t : row->transform()->children())
    if (t->gameObject()->name == name) return t->gameObject()->GetComponent<Text>();
  return nullptr;
}

void Say(Text* text, const std::string& s) {
  if (text) text->text = s;
}

}  // namespace

void ControlsCtrl::OnEnable() {
  listening_ = -1;
  Refresh();
}

void ControlsCtrl::OnDisable() {
  if (listening_ >= 0) Input::System().StopCapture();
  listening_ = -1;
}

void ControlsCtrl::Rebind(int control) {
  const Bindings& b = Input::System().bindings();
  // An index outside the list is ignored before any state changes, so a wait already running for
  // another control goes on.
  if (control < 0 || static_cast<size_t>(control) >= b.controls().size()) return;
  listening_ = control;
  Input::System().StartCapture();
  Say(message.Get(), "Press a key or a controller button for " + b.controls()[static_cast<size_t>(control)].label +
                         " (Escape keeps it as it is)");
}

void ControlsCtrl::ResetToDefaults() {
  InputSystem& input = Input::System();
  if (listening_ >= 0) input.StopCapture();
  listening_ = -1;
  input.bindings().ResetToDefaults();
  input.ApplyBindings();
  Refresh();
  Say(message.Get(), "Every control is back to its own keys and buttons.");
}

void ControlsCtrl::Update() {
  if (listening_ < 0) return;
  InputSystem& input = Input::System();
  const auto pressed = input.TakeCapture();
  if (!pressed) {
    if (!input.Capturing()) listening_ = -1;  // someone else ended it
    return;
  }
  const auto control = static_cast<size_t>(listening_);
  // Cleared before the result is judged, so each way out below ends the wait, whether the press is
  // kept, refused or bound.
  listening_ = -1;
  Bindings& b = input.bindings();
  const std::string& label = b.controls()[control].label;
  // Tested before binding, which means Escape and Back cannot be assigned from this screen.
  if (pressed->key == SDLK_ESCAPE || pressed->button == SDL_CONTROLLER_BUTTON_BACK) {
    Say(message.Get(), label + " keeps " + b.KeyNames(control) + ".");
    return;
  }
  const std::string refused = pressed->key >= 0 ? b.BindKey(control, pressed->key) : b.BindButton(control, pressed->button);
  if (!refused.empty()) {
    Say(message.Get(), refused + "; " + label + " keeps what it had.");
    return;
  }
  // Bindings were only edited so far; they are handed to the input system after a successful
  // change, as in ResetToDefaults.
  input.ApplyBindings();
  Refresh();
  Say(message.Get(), label + ": " + (pressed->key >= 0 ? b.KeyNames(control) : b.ButtonNames(control)) + ".");
}

void ControlsCtrl::Refresh() {
  const Bindings& b = Input::System().bindings();
  const auto& kids = rows->transform()->children();
  for (size_t i = 0; i < kids.size(); ++i) {
    GameObject* row = kids[i]->gameObject();
    // With 5 controls and 8 rows, rows 0 to 4 are filled and 5 to 7 hidden.
    const bool used = i < b.controls().size();
    row->SetActive(used);
    if (!used) continue;
    Say(RowText(row, "Name"), b.controls()[i].label);
    Say(RowText(row, "Keys"), b.KeyNames(i));
    Say(RowText(row, "Pad"), b.ButtonNames(i));
  }
}

}  // namespace td

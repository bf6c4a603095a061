#include "game/menus/Controls.h"

#include <SDL.h>

#include "engine/input/InputSystem.h"

namespace td {
namespace {

GameObject* Child(GameObject* parent, const char* name) {
  for (Transform* t : parent->transform()->children())
    if (t->gameObject()->name == name) return t->gameObject();
  return nullptr;
}

Text* RowText(GameObject* row, const char* name) {
  GameObject* go = Child(row, name);
  if (go && !go->GetComponent<Text>()) go = Child(go, "Label");  // a slot's button
  return go ? go->GetComponent<Text>() : nullptr;
}

void Say(Text* text, const std::string& s) {
  if (text) text->text = s;
}

const char* SlotButton(BindSlot slot) {
  return slot == BindSlot::Primary ? "Key1" : slot == BindSlot::Secondary ? "Key2" : "Pad";
}
const char* SlotWords(BindSlot slot) {
  return slot == BindSlot::Primary ? "first key" : slot == BindSlot::Secondary ? "second key" : "controller button";
}

// What a slot's button shows: an empty slot says so rather than looking blank.
std::string Shown(const Bindings& b, size_t control, BindSlot slot) {
  const std::string names = b.SlotNames(control, slot);
  return names.empty() ? "none" : names;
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

void ControlsCtrl::Rebind(int control, BindSlot slot) {
  const Bindings& b = Input::System().bindings();
  if (control < 0 || static_cast<size_t>(control) >= b.controls().size()) return;
  listening_ = control;
  slot_ = slot;
  Input::System().StartCapture();
  Refresh();  // another slot that was waiting shows its keys again
  const auto c = static_cast<size_t>(control);
  if (GameObject* row = rows->transform()->children().at(c)->gameObject()) Say(RowText(row, SlotButton(slot)), "...");
  const std::string& label = b.controls()[c].label;
  Say(message.Get(),
      slot == BindSlot::Pad
          ? "Press a controller button for " + label + " (Back or a key keeps " + Shown(b, c, slot) + ")"
          : "Press the " + std::string(SlotWords(slot)) + " for " + label + " (Escape keeps " + Shown(b, c, slot) + ")");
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
    if (!input.Capturing()) {  // someone else ended it
      listening_ = -1;
      Refresh();
    }
    return;
  }
  const auto control = static_cast<size_t>(listening_);
  listening_ = -1;
  Bindings& b = input.bindings();
  const std::string& label = b.controls()[control].label;
  // Escape or Back keeps the slot, and so does a press of the other kind: a pad player who chose
  // a key slot by mistake gets out with any button.
  const bool wantsKey = slot_ != BindSlot::Pad, isKey = pressed->key >= 0;
  if (pressed->key == SDLK_ESCAPE || pressed->button == SDL_CONTROLLER_BUTTON_BACK || wantsKey != isKey) {
    Refresh();
    Say(message.Get(), label + " keeps " + Shown(b, control, slot_) + " as its " + SlotWords(slot_) + ".");
    return;
  }
  const BindResult r = isKey ? b.BindKey(control, slot_, pressed->key) : b.BindButton(control, pressed->button);
  Refresh();
  if (!r.done) {
    Say(message.Get(), r.note + "; " + label + " keeps " + Shown(b, control, slot_) + ".");
    return;
  }
  input.ApplyBindings();
  Say(message.Get(), label + ": " + Shown(b, control, slot_) + (r.note.empty() ? "." : " (" + r.note + ")."));
}

void ControlsCtrl::Refresh() {
  const Bindings& b = Input::System().bindings();
  const auto& kids = rows->transform()->children();
  for (size_t i = 0; i < kids.size(); ++i) {
    GameObject* row = kids[i]->gameObject();
    const bool used = i < b.controls().size();
    row->SetActive(used);
    if (!used) continue;
    Say(RowText(row, "Name"), b.controls()[i].label);
    for (BindSlot s : {BindSlot::Primary, BindSlot::Secondary, BindSlot::Pad}) Say(RowText(row, SlotButton(s)), Shown(b, i, s));
  }
}

}  // namespace td

/*
 * Lets the player choose new keys and buttons, one slot at a time. Rebind notes the control and
 * slot and starts a capture in the input system; Update then polls for the press, binds it or
 * keeps the old one, and reports the outcome in the message line. listening_ holds the control
 * that is waiting, or -1 when none is, and has to stay in step with the capture. Refresh redraws
 * the rows from the bindings, so it follows each change to them.
 */
#include "game/menus/Controls.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "engine/input/InputSystem.h"

namespace td {
namespace {

// Looks at direct children alone and returns the first match, or null.
GameObject* Child(GameObject* parent, const char* name) {
  for (Transform* t : parent->transform()->children())
    if (t->gameObject()->name == name) return t->gameObject();
  return nullptr;
}

// Gives null when the row lacks the text, which Say then ignores, so a row may leave out a part.
Text* RowText(GameObject* row, const char* name) {
  GameObject* go = Child(row, name);
  if (go && !go->GetComponent<Text>()) go = Child(go, "Label");  // a slot's button
  return go ? go->GetComponent<Text>() : nullptr;
}

void Say(Text* text, const std::string& msgid, TextArgs args = {}) {
  if (text) text->SetText(msgid, std::move(args));
}

// Key and button names as SDL gives them that read differently in other languages; letters
// and symbols stay as they are.
constexpr const char* kNames[] = {
    NC_("key", "Space"),      NC_("key", "Left"),        NC_("key", "Right"),      NC_("key", "Up"),
    NC_("key", "Down"),       NC_("key", "Return"),      NC_("key", "Escape"),     NC_("key", "Backspace"),
    NC_("key", "Tab"),        NC_("key", "Left Ctrl"),   NC_("key", "Right Ctrl"), NC_("key", "Left Shift"),
    NC_("key", "Right Shift"), NC_("key", "Left Alt"),   NC_("key", "Right Alt"),  NC_("key", "Delete"),
    NC_("key", "Insert"),     NC_("key", "Home"),        NC_("key", "End"),        NC_("key", "PageUp"),
    NC_("key", "PageDown"),   NC_("key", "Left stick"),  NC_("key", "Right stick"), NC_("key", "D-pad up"),
    NC_("key", "D-pad down"), NC_("key", "D-pad left"),  NC_("key", "D-pad right"), NC_("key", "Back"),
    NC_("key", "Start")};

// "Left, A" in the player's language, name by name.
std::string Shown(const std::string& names) {
  std::string out;
  // With "Left, A" the first pass takes 0 to 4 and moves to 6, the second takes A up to the end at
  // 7 and moves to 9, which ends the loop.
  for (size_t at = 0; at <= names.size();) {
    size_t end = names.find(", ", at);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(at, end - at);
    const bool known = std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
    out += (out.empty() ? "" : ", ") + (known ? TrC("key", name) : name);
    at = end + 2;
  }
  return out;
}

const char* SlotButton(BindSlot slot) {
  return slot == BindSlot::Primary ? "Key1" : slot == BindSlot::Secondary ? "Key2" : "Pad";
}
std::string SlotWords(BindSlot slot) {
  return Tr(slot == BindSlot::Primary ? N_("first key") : slot == BindSlot::Secondary ? N_("second key") : N_("controller button"));
}

// What a slot's button shows, in the player's language: an empty slot says so rather than
// looking blank.
std::string Shown(const Bindings& b, size_t control, BindSlot slot) {
  const std::string names = b.SlotNames(control, slot);
  return names.empty() ? Tr(N_("none")) : Shown(names);
}

}  // namespace

void ControlsCtrl::OnEnable() {
  listening_ = -1;
  Refresh();
}

// The waiting press is taken in Update, so a capture must not outlive the time this screen is on.
void ControlsCtrl::OnDisable() {
  if (listening_ >= 0) Input::System().StopCapture();
  listening_ = -1;
}

void ControlsCtrl::Rebind(int control, BindSlot slot) {
  const Bindings& b = Input::System().bindings();
  // An index outside the control list is dropped here, before any state changes.
  if (control < 0 || static_cast<size_t>(control) >= b.controls().size()) return;
  listening_ = control;
  slot_ = slot;
  Input::System().StartCapture();
  Refresh();  // another slot that was waiting shows its keys again
  const auto c = static_cast<size_t>(control);
  // Written after Refresh, which would otherwise put the slot's old keys back over the dots.
  if (GameObject* row = rows->transform()->children().at(c)->gameObject()) Say(RowText(row, SlotButton(slot)), "...");
  const std::string label = Tr(b.controls()[c].label);
  if (slot == BindSlot::Pad)
    Say(message.Get(), N_("Press a controller button for {control} (Back or a key keeps {keys})"),
        {{"control", label}, {"keys", Shown(b, c, slot)}});
  else
    Say(message.Get(), N_("Press the {slot} for {control} (Escape keeps {keys})"),
        {{"slot", SlotWords(slot)}, {"control", label}, {"keys", Shown(b, c, slot)}});
}

void ControlsCtrl::ResetToDefaults() {
  InputSystem& input = Input::System();
  // A capture under way is dropped first, so a late press cannot replace one of the defaults.
  if (listening_ >= 0) input.StopCapture();
  listening_ = -1;
  input.bindings().ResetToDefaults();
  input.ApplyBindings();
  Refresh();
  Say(message.Get(), N_("Every control is back to its own keys and buttons."));
}

void ControlsCtrl::Update() {
  if (listening_ < 0) return;
  InputSystem& input = Input::System();
  const auto pressed = input.TakeCapture();
  // No press yet: keep waiting while the capture runs, and go idle once it has stopped.
  if (!pressed) {
    if (!input.Capturing()) {  // someone else ended it
      listening_ = -1;
      Refresh();
    }
    return;
  }
  const auto control = static_cast<size_t>(listening_);
  // Cleared before the press is judged, so each way out below leaves the screen idle; the index
  // lives on in the local copy.
  listening_ = -1;
  Bindings& b = input.bindings();
  const std::string label = Tr(b.controls()[control].label);
  // Escape or Back keeps the slot, and so does a press of the other kind: a pad player who chose
  // a key slot by mistake gets out with any button.
  const bool wantsKey = slot_ != BindSlot::Pad, isKey = pressed->key >= 0;
  // Leaves before any Bind call, so the bindings stay untouched and the message names the keys the
  // slot still has.
  if (pressed->key == SDLK_ESCAPE || pressed->button == SDL_CONTROLLER_BUTTON_BACK || wantsKey != isKey) {
    Refresh();
    Say(message.Get(), N_("{control} keeps {keys} as its {slot}."),
        {{"control", label}, {"keys", Shown(b, control, slot_)}, {"slot", SlotWords(slot_)}});
    return;
  }
  // The kind of press matches the slot by now, so a key goes to one of the two key slots and a
  // button to the pad slot.
  const BindResult r = isKey ? b.BindKey(control, slot_, pressed->key) : b.BindButton(control, pressed->button);
  // Redrawn whether or not the bind went through: the dots have to go, and a swap changes another
  // control's row too.
  Refresh();
  if (!r.done) {
    Say(message.Get(), N_("{refusal}; {control} keeps {keys}."), {{"refusal", r.note}, {"control", label}, {"keys", Shown(b, control, slot_)}});
    return;
  }
  // A refused bind has returned above, so ApplyBindings runs just for a change that was made.
  input.ApplyBindings();
  if (r.note.empty())
    Say(message.Get(), N_("{control}: {keys}."), {{"control", label}, {"keys", Shown(b, control, slot_)}});
  else
    Say(message.Get(), N_("{control}: {keys} ({note})."), {{"control", label}, {"keys", Shown(b, control, slot_)}, {"note", r.note}});
}

void ControlsCtrl::Refresh() {
  const Bindings& b = Input::System().bindings();
  const auto& kids = rows->transform()->children();
  for (size_t i = 0; i < kids.size(); ++i) {
    GameObject* row = kids[i]->gameObject();
    const bool used = i < b.controls().size();
    // With 10 rows and 8 controls, rows 8 and 9 are switched off.
    row->SetActive(used);
    if (!used) continue;
    Say(RowText(row, "Name"), b.controls()[i].label);
    // The names are already in the player's language, so they go in as an argument and not as the
    // message to look up.
    for (BindSlot s : {BindSlot::Primary, BindSlot::Secondary, BindSlot::Pad}) Say(RowText(row, SlotButton(s)), "{keys}", {{"keys", Shown(b, i, s)}});
  }
}

}  // namespace td

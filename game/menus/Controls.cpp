#include "game/menus/Controls.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "engine/input/InputSystem.h"

namespace td {
namespace {

Text* RowText(GameObject* row, const char* name) {
  for (Transform* t : row->transform()->children())
    if (t->gameObject()->name == name) return t->gameObject()->GetComponent<Text>();
  return nullptr;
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
  if (control < 0 || static_cast<size_t>(control) >= b.controls().size()) return;
  listening_ = control;
  Input::System().StartCapture();
  Say(message.Get(), N_("Press a key or a controller button for {control} (Escape keeps it as it is)"),
      {{"control", Tr(b.controls()[static_cast<size_t>(control)].label)}});
}

void ControlsCtrl::ResetToDefaults() {
  InputSystem& input = Input::System();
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
  if (!pressed) {
    if (!input.Capturing()) listening_ = -1;  // someone else ended it
    return;
  }
  const auto control = static_cast<size_t>(listening_);
  listening_ = -1;
  Bindings& b = input.bindings();
  const std::string label = Tr(b.controls()[control].label);
  if (pressed->key == SDLK_ESCAPE || pressed->button == SDL_CONTROLLER_BUTTON_BACK) {
    Say(message.Get(), N_("{control} keeps {keys}."), {{"control", label}, {"keys", Shown(b.KeyNames(control))}});
    return;
  }
  const std::string refused = pressed->key >= 0 ? b.BindKey(control, pressed->key) : b.BindButton(control, pressed->button);
  if (!refused.empty()) {
    Say(message.Get(), N_("{refusal}; {control} keeps what it had."), {{"refusal", refused}, {"control", label}});
    return;
  }
  input.ApplyBindings();
  Refresh();
  Say(message.Get(), N_("{control}: {keys}."),
      {{"control", label}, {"keys", Shown(pressed->key >= 0 ? b.KeyNames(control) : b.ButtonNames(control))}});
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
    Say(RowText(row, "Keys"), "{keys}", {{"keys", Shown(b.KeyNames(i))}});
    Say(RowText(row, "Pad"), "{keys}", {{"keys", Shown(b.ButtonNames(i))}});
  }
}

}  // namespace td

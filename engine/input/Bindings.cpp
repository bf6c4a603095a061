/*
 * Holds the default input actions, a current copy that the player changes, and the controls, each
 * naming an action and a side of it. Reads go from a control's index through Slot to the action
 * and then to the key or button list for that side. Binding copies the action, edits one list and
 * puts the copy back with Replace. ToJson writes just the actions that differ from the defaults,
 * and Load lays such a document over the current ones.
 */
#include "engine/input/Bindings.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

namespace td {
namespace {

// Keys the game answers itself: cancelling a rebinding, full screen and the debug guides.
bool Reserved(int32_t key) { return key == SDLK_ESCAPE || key == SDLK_F11 || key == SDLK_F3; }

std::string KeyName(int32_t key) {
  const char* n = SDL_GetKeyName(key);
  // SDL gives an empty string, not null, for a key without a name, so both are tested before
  // falling back to the number.
  return n && *n ? n : "key " + std::to_string(key);
}

// Gives SDL's own mapping names, which ToJson saves; ButtonLabel is for the screen.
std::string ButtonName(int button) {
  const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return n ? n : "button " + std::to_string(button);
}

// What a player reads on the controls screen: the face and shoulder names most pads print.
std::string ButtonLabel(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "A";
    case SDL_CONTROLLER_BUTTON_B: return "B";
    case SDL_CONTROLLER_BUTTON_X: return "X";
    case SDL_CONTROLLER_BUTTON_Y: return "Y";
    case SDL_CONTROLLER_BUTTON_BACK: return "Back";
    case SDL_CONTROLLER_BUTTON_START: return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "L3";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "R3";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LB";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RB";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "D-pad up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "D-pad down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "D-pad left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "D-pad right";
    default: return ButtonName(button);
  }
}

template <class T, class F>
std::string Join(const std::vector<T>& items, F name) {
  std::string out;
  for (const T& i : items) out += (out.empty() ? "" : ", ") + name(i);
  return out;
}

nlohmann::json KeyList(const std::vector<int32_t>& keys) {
  nlohmann::json out = nlohmann::json::array();
  for (int32_t k : keys) out.push_back(KeyName(k));
  return out;
}

nlohmann::json ButtonList(const std::vector<int>& buttons) {
  nlohmann::json out = nlohmann::json::array();
  for (int b : buttons) out.push_back(ButtonName(b));
  return out;
}

// An action's keys or buttons for one side of a control (const or not, as the action is).
template <class A>
auto& KeysOf(A& a, int side) {
  // The result refers into the action passed in, so assigning to it edits that action; binding
  // therefore passes a copy.
  return side < 0 ? a.negativeKeys : side > 0 ? a.positiveKeys : a.keys;
}
template <class A>
auto& ButtonsOf(A& a, int side) {
  return side < 0 ? a.controllerNegative : side > 0 ? a.controllerPositive : a.controllerButtons;
}

bool SameSources(const InputAction& a, const InputAction& b) {
  // Lists are compared in order, so the same two keys swapped count as a change.
  return a.keys == b.keys && a.controllerButtons == b.controllerButtons && a.negativeKeys == b.negativeKeys &&
         a.positiveKeys == b.positiveKeys && a.controllerAxis == b.controllerAxis &&
         a.controllerNegative == b.controllerNegative && a.controllerPositive == b.controllerPositive;
}

}  // namespace

Bindings::Bindings(InputActions defaults, std::vector<ControlDef> controls)
    : defaults_(std::move(defaults)), current_(defaults_), controls_(std::move(controls)) {
  for (const ControlDef& c : controls_) {
    const InputAction* a = defaults_.Find(c.action);
    if (!a) throw std::invalid_argument("control '" + c.label + "' names unknown input action '" + c.action + "'");
    const bool axis = a->kind == ActionKind::Axis;
    // The side picks the list in KeysOf and ButtonsOf, so an axis with side 0 would reach the
    // button lists and a button with side 1 the axis lists. Both are refused here.
    if (axis ? (c.side != -1 && c.side != 1) : c.side != 0)
      throw std::invalid_argument("control '" + c.label + "': " + (axis ? "an axis needs side -1 or 1" : "a button has no side"));
  }
}

// Find's result is used without a null test because the constructor refused controls with unknown
// actions. An index out of range throws from at().
const InputAction& Bindings::Slot(size_t control) const { return *current_.Find(controls_.at(control).action); }

const std::vector<int32_t>& Bindings::Keys(size_t control) const { return KeysOf(Slot(control), controls_.at(control).side); }

const std::vector<int>& Bindings::Buttons(size_t control) const { return ButtonsOf(Slot(control), controls_.at(control).side); }

std::string Bindings::KeyNames(size_t control) const { return Join(Keys(control), KeyName); }
std::string Bindings::ButtonNames(size_t control) const {
  std::string out = Join(Buttons(control), ButtonLabel);
  // The stick drives both directions of its axis and is not rebound; it is shown all the same.
  if (controls_.at(control).side != 0 && Slot(control).controllerAxis >= 0) {
    // SDL numbers the left stick's axes 0 and 1, so anything up to LEFTY is the left stick. It is
    // listed first, as in "Left stick, D-pad left".
    const char* stick = Slot(control).controllerAxis <= SDL_CONTROLLER_AXIS_LEFTY ? "Left stick" : "Right stick";
    out = out.empty() ? stick : std::string(stick) + ", " + out;
  }
  return out;
}

// Returns an empty string on success, otherwise a message for the player, with the bindings left
// as they were.
std::string Bindings::BindKey(size_t control, int32_t key) {
  if (Reserved(key)) return KeyName(key) + " is kept for the game itself";
  for (size_t i = 0; i < controls_.size(); ++i) {
    const auto& keys = Keys(i);
    // The control itself is left out of the search, so binding a key it already has succeeds.
    if (i != control && std::find(keys.begin(), keys.end(), key) != keys.end())
      return KeyName(key) + " is already used by " + controls_[i].label;
  }
  InputAction a = Slot(control);
  // The new key replaces the whole list: a control with two keys keeps only the new one. The other
  // side of an axis is untouched.
  KeysOf(a, controls_[control].side) = {key};
  current_.Replace(a);
  return "";
}

std::string Bindings::BindButton(size_t control, int button) {
  if (button == SDL_CONTROLLER_BUTTON_BACK)  // cancels a rebinding
    return ButtonLabel(button) + " is kept for the game itself";
  for (size_t i = 0; i < controls_.size(); ++i) {
    const auto& buttons = Buttons(i);
    if (i != control && std::find(buttons.begin(), buttons.end(), button) != buttons.end())
      return ButtonLabel(button) + " is already used by " + controls_[i].label;
  }
  // As with keys, the action is copied because Slot gives only a const reference, and the one new
  // button replaces the side's list.
  InputAction a = Slot(control);
  ButtonsOf(a, controls_[control].side) = {button};
  current_.Replace(a);
  return "";
}

void Bindings::ResetToDefaults() { current_ = defaults_; }

bool Bindings::Changed() const {
  for (const InputAction& a : current_.all())
    if (!SameSources(a, *defaults_.Find(a.name))) return true;
  return false;
}

nlohmann::json Bindings::ToJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const InputAction& a : current_.all()) {
    if (SameSources(a, *defaults_.Find(a.name))) continue;
    nlohmann::json def;
    // An axis is written whole even if one side changed, because Load replaces whole actions and
    // would otherwise lose the other side.
    if (a.kind == ActionKind::Axis) {
      def["negative"] = KeyList(a.negativeKeys);
      def["positive"] = KeyList(a.positiveKeys);
      def["controllerNegative"] = ButtonList(a.controllerNegative);
      def["controllerPositive"] = ButtonList(a.controllerPositive);
      if (a.controllerAxis >= 0)
        def["controllerAxis"] = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a.controllerAxis));
      out["axes"][a.name] = def;
    } else {
      def["keys"] = KeyList(a.keys);
      def["controller"] = ButtonList(a.controllerButtons);
      out["buttons"][a.name] = def;
    }
  }
  return out;
}

std::vector<std::string> Bindings::Load(const nlohmann::json& saved) {
  std::vector<std::string> warnings;
  InputActions parsed;
  try {
    parsed = InputActions::FromJson(saved);
  } catch (const std::exception& e) {
    // Nothing has been applied yet, so a document that fails to parse leaves the current bindings
    // alone.
    return {std::string("bindings not used: ") + e.what()};
  }
  const InputActions before = current_;
  for (const InputAction& a : parsed.all()) {
    const InputAction* def = defaults_.Find(a.name);
    if (!def || def->kind != a.kind) {
      warnings.push_back("bindings for '" + a.name + "' not used: the game has no such " +
                         (a.kind == ActionKind::Axis ? "axis" : "button"));
      continue;
    }
    current_.Replace(a);
  }
  // Sharing is checked only after all actions are in. If two controls have swapped keys, replacing
  // the first alone would look like a clash with the second. A real clash brings back every
  // earlier binding, not just those of the two controls.
  if (std::string shared = SharedKeyOrButton(); !shared.empty()) {
    current_ = before;
    warnings.push_back("bindings not used: " + shared);
  }
  return warnings;
}

// Compares each pair of controls once and reports the first clash, or returns an empty string. A
// key listed twice within one control is no clash, and actions without a control are not looked
// at.
std::string Bindings::SharedKeyOrButton() const {
  for (size_t i = 0; i < controls_.size(); ++i)
    for (size_t j = i + 1; j < controls_.size(); ++j) {
      for (int32_t k : Keys(i))
        if (std::count(Keys(j).begin(), Keys(j).end(), k))
          return KeyName(k) + " is bound to both " + controls_[i].label + " and " + controls_[j].label;
      for (int b : Buttons(i))
        if (std::count(Buttons(j).begin(), Buttons(j).end(), b))
          return ButtonName(b) + " is bound to both " + controls_[i].label + " and " + controls_[j].label;
    }
  return "";
}

}  // namespace td

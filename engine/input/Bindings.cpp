/*
 * Holds the player's key and controller bindings over the game's defaults, and saves and loads
 * them. The same bindings are kept in two forms: slots_, one entry per control with primary keys,
 * secondary keys and pad buttons, and current_, the input actions with those lists joined. A
 * change is made in the slots and Apply then carries it into the action, so a slot written without
 * Apply leaves the two apart. Binding takes a key or button from the slot that had it and hands
 * over the old ones in exchange. Loading either leaves no key or button shared between controls or
 * puts back what was there.
 */
#include "engine/input/Bindings.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "engine/core/Catalog.h"

namespace td {
namespace {

// Keys the game answers itself: cancelling a rebinding, full screen and the debug guides.
bool Reserved(int32_t key) { return key == SDLK_ESCAPE || key == SDLK_F11 || key == SDLK_F3; }

// SDL's own name for the button, as written to the saved form; ButtonLabel gives the one shown to
// the player.
std::string ButtonName(int button) {
  const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return n ? n : "button " + std::to_string(button);
}

}  // namespace

std::string Bindings::KeyName(int32_t key) {
  // SDL gives an empty string, not null, for a key without a name, so both are tested before
  // falling back to the number.
  const char* n = SDL_GetKeyName(key);
  return n && *n ? n : "key " + std::to_string(key);
}

// What a player reads on the controls screen: the face and shoulder names most pads print.
std::string Bindings::ButtonLabel(int button) {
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

namespace {

template <class T, class F>
std::string Join(const std::vector<T>& items, F name) {
  std::string out;
  for (const T& i : items) out += (out.empty() ? "" : ", ") + name(i);
  return out;
}

nlohmann::json KeyList(const std::vector<int32_t>& keys) {
  // Made an array from the start, so that no keys are saved as [] and not as null.
  nlohmann::json out = nlohmann::json::array();
  for (int32_t k : keys) out.push_back(Bindings::KeyName(k));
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
  // Returns a reference into the action, so callers can write through it as well as read. Side 0
  // is a button's one list.
  return side < 0 ? a.negativeKeys : side > 0 ? a.positiveKeys : a.keys;
}
template <class A>
auto& ButtonsOf(A& a, int side) {
  return side < 0 ? a.controllerNegative : side > 0 ? a.controllerPositive : a.controllerButtons;
}

// Where a side's secondary keys are kept in the saved form.
const char* SecondaryField(int side) { return side < 0 ? "negativeSecondary" : side > 0 ? "positiveSecondary" : "secondaryKeys"; }

// Lists are compared in order: the same keys in another order count as a change.
bool SameSources(const InputAction& a, const InputAction& b) {
  return a.keys == b.keys && a.controllerButtons == b.controllerButtons && a.negativeKeys == b.negativeKeys &&
         a.positiveKeys == b.positiveKeys && a.controllerAxis == b.controllerAxis &&
         a.controllerAxisInverted == b.controllerAxisInverted && a.controllerNegative == b.controllerNegative &&
         a.controllerPositive == b.controllerPositive;
}

// Throws on the first bad entry, naming the action and the field; Load turns that into a warning
// and uses nothing from the file.
std::vector<int32_t> KeyCodes(const nlohmann::json& names, const std::string& action, const char* field) {
  const std::string where = "input action '" + action + "': \"" + field + "\"";
  if (!names.is_array()) throw std::runtime_error(where + " must be a list of names");
  std::vector<int32_t> out;
  for (const auto& n : names) {
    if (!n.is_string()) throw std::runtime_error(where + " must be a list of names");
    const SDL_Keycode k = SDL_GetKeyFromName(n.get<std::string>().c_str());
    if (k == SDLK_UNKNOWN)
      throw std::runtime_error("input action '" + action + "': unknown key '" + n.get<std::string>() + "' in \"" + field + "\"");
    out.push_back(k);
  }
  return out;
}

// `from` with `item` replaced, where it stood, by `with`.
template <class T>
std::vector<T> ReplacedBy(const std::vector<T>& from, T item, const std::vector<T>& with) {
  // The replacements go in at the item's place: {W, Up} with Up replaced by {I, K} gives {W, I,
  // K}. With nothing to put there, the item just goes.
  std::vector<T> out;
  for (T x : from) {
    if (x == item)
      out.insert(out.end(), with.begin(), with.end());
    else
      out.push_back(x);
  }
  return out;
}

// Index into Slots::keys: 0 for the primary slot, 1 for the secondary. The pad slot has no key
// list and throws.
size_t KeySlot(BindSlot slot) {
  if (slot == BindSlot::Pad) throw std::invalid_argument("the controller slot holds buttons, not keys");
  return slot == BindSlot::Primary ? 0 : 1;
}

}  // namespace

Bindings::Bindings(InputActions defaults, std::vector<ControlDef> controls)
    : defaults_(std::move(defaults)), current_(defaults_), controls_(std::move(controls)) {
  // Each control must name a known action and a side that fits its kind. Later code relies on this
  // when it uses the result of Find unchecked. One entry is added per control, so slots_,
  // defaultSlots_ and controls_ share their indexes.
  for (const ControlDef& c : controls_) {
    const InputAction* a = defaults_.Find(c.action);
    if (!a) throw std::invalid_argument("control '" + c.label + "' names unknown input action '" + c.action + "'");
    const bool axis = a->kind == ActionKind::Axis;
    if (axis ? (c.side != -1 && c.side != 1) : c.side != 0)
      throw std::invalid_argument("control '" + c.label + "': " + (axis ? "an axis needs side -1 or 1" : "a button has no side"));
    defaultSlots_.push_back(SplitDefaults(*a, c.side));
  }
  slots_ = defaultSlots_;
}

// The first key becomes the primary one and the rest the secondary: {W, Up, I} gives {W} and {Up,
// I}. Without keys both stay empty.
Bindings::Slots Bindings::SplitDefaults(const InputAction& a, int side) {
  Slots s;
  const auto& keys = KeysOf(a, side);
  if (!keys.empty()) {
    s.keys[0] = {keys.front()};
    s.keys[1].assign(keys.begin() + 1, keys.end());
  }
  s.pad = ButtonsOf(a, side);
  return s;
}

// Rebuilds one side of the action from the control's slots, primary keys first. It starts from a
// copy of the current action, so the other direction of an axis and its stick stay as they are.
void Bindings::Apply(size_t control) {
  const ControlDef& c = controls_.at(control);
  InputAction a = *current_.Find(c.action);
  const Slots& s = slots_[control];
  auto& keys = KeysOf(a, c.side);
  keys = s.keys[0];
  keys.insert(keys.end(), s.keys[1].begin(), s.keys[1].end());
  ButtonsOf(a, c.side) = s.pad;
  current_.Replace(a);
}

std::vector<int32_t> Bindings::Keys(size_t control) const {
  const Slots& s = slots_.at(control);
  std::vector<int32_t> out = s.keys[0];
  out.insert(out.end(), s.keys[1].begin(), s.keys[1].end());
  return out;
}

// Refers to the slot itself, so a later rebinding changes what the caller sees. The overload above
// returns a copy of both slots joined.
const std::vector<int32_t>& Bindings::Keys(size_t control, BindSlot slot) const { return slots_.at(control).keys[KeySlot(slot)]; }

const std::vector<int>& Bindings::Buttons(size_t control) const { return slots_.at(control).pad; }

std::string Bindings::KeyNames(size_t control) const { return Join(Keys(control), KeyName); }
std::string Bindings::ButtonNames(size_t control) const {
  std::string out = Join(Buttons(control), ButtonLabel);
  // The stick drives both directions of its axis and is not rebound; it is shown all the same.
  const InputAction& a = *current_.Find(controls_.at(control).action);
  // Only a control on an axis has a side, and a negative controllerAxis means the axis has no
  // stick.
  if (controls_[control].side != 0 && a.controllerAxis >= 0) {
    // SDL numbers the left stick's axes 0 and 1, ahead of the right stick's.
    const char* stick = a.controllerAxis <= SDL_CONTROLLER_AXIS_LEFTY ? "Left stick" : "Right stick";
    out = out.empty() ? stick : std::string(stick) + ", " + out;
  }
  return out;
}

std::string Bindings::SlotNames(size_t control, BindSlot slot) const {
  return slot == BindSlot::Pad ? Join(Buttons(control), ButtonLabel) : Join(Keys(control, slot), KeyName);
}

std::string Bindings::SlotTitle(size_t control, BindSlot slot) const {
  const char* pattern = slot == BindSlot::Primary     ? N_("{control}'s first key")
                        : slot == BindSlot::Secondary ? N_("{control}'s second key")
                                                      : N_("{control}'s controller button");
  return Tr(pattern, {{"control", Tr(controls_.at(control).label)}});
}

namespace {
// What the player is told when a key or button moves from another slot to the chosen one.
std::string MovedNote(const std::string& what, const std::string& slot, const std::string& old) {
  return old.empty() ? Tr(N_("{key} was {slot}; it has none now"), {{"key", what}, {"slot", slot}})
                     : Tr(N_("{key} was {slot}, which takes {keys} instead"), {{"key", what}, {"slot", slot}, {"keys", old}});
}
std::string KeptNote(const std::string& what) { return Tr(N_("{key} is kept for the game itself"), {{"key", what}}); }
}  // namespace

// Puts the key in the chosen slot and gives that slot's old keys to the slot that held it. With W
// on one control and S on another, binding S to the first leaves S there and W on the second. A
// reserved key is refused before anything changes.
BindResult Bindings::BindKey(size_t control, BindSlot slot, int32_t key) {
  const size_t mine = KeySlot(slot);
  std::vector<int32_t>& chosen = slots_.at(control).keys[mine];
  if (Reserved(key)) return {false, KeptNote(KeyName(key))};
  const std::vector<int32_t> old = chosen;
  std::string note;
  for (size_t i = 0; i < slots_.size(); ++i)
    for (size_t j = 0; j < 2; ++j) {
      std::vector<int32_t>& other = slots_[i].keys[j];
      // Only the chosen slot is passed over. The same control's other slot is searched too, so
      // binding its secondary key as primary swaps the two.
      if ((i == control && j == mine) || std::find(other.begin(), other.end(), key) == other.end()) continue;
      other = ReplacedBy(other, key, old);
      const std::string title = SlotTitle(i, j == 0 ? BindSlot::Primary : BindSlot::Secondary);
      note = MovedNote(KeyName(key), title, Join(old, KeyName));
      Apply(i);
    }
  // The slot ends with this one key even if it held several. Its old keys live on only where
  // another slot gave up the key.
  chosen = {key};
  // Needed even if the loop applied this control for its other slot, since the chosen slot still
  // held its old keys then.
  Apply(control);
  return {true, note};
}

// The same exchange as BindKey, but a control has a single pad slot, so only other controls can
// give up the button.
BindResult Bindings::BindButton(size_t control, int button) {
  const std::vector<int> old = slots_.at(control).pad;
  if (button == SDL_CONTROLLER_BUTTON_BACK)  // cancels a rebinding
    return {false, KeptNote(ButtonLabel(button))};
  std::string note;
  for (size_t i = 0; i < slots_.size(); ++i) {
    std::vector<int>& other = slots_[i].pad;
    if (i == control || std::find(other.begin(), other.end(), button) == other.end()) continue;
    other = ReplacedBy(other, button, old);
    note = MovedNote(ButtonLabel(button), SlotTitle(i, BindSlot::Pad), Join(old, ButtonLabel));
    Apply(i);
  }
  slots_[control].pad = {button};
  Apply(control);
  return {true, note};
}

// Both forms go back together, so no Apply is needed.
void Bindings::ResetToDefaults() {
  current_ = defaults_;
  slots_ = defaultSlots_;
}

bool Bindings::Changed() const {
  // The slots are compared as well as the actions because joining hides the split: {W} with {Up}
  // and {W, Up} with nothing give the same action. The loop below finds changes in actions that no
  // control rebinds.
  if (slots_ != defaultSlots_) return true;
  for (const InputAction& a : current_.all())
    if (!SameSources(a, *defaults_.Find(a.name))) return true;
  return false;
}

// Writes only the actions that differ from the defaults, each with all its lists; with no changes
// the result is an empty object. A control with W primary and Up secondary on a button is saved as
// "keys": ["W"] and "secondaryKeys": ["Up"].
nlohmann::json Bindings::ToJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const InputAction& a : current_.all()) {
    bool changed = !SameSources(a, *defaults_.Find(a.name));
    // A key moved between the two slots may leave the joined list equal, so the slots are asked as
    // well.
    for (size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].action == a.name && slots_[i] != defaultSlots_[i]) changed = true;
    if (!changed) continue;
    nlohmann::json def;
    // A side with a control keeps its slots apart; any other its keys as they are.
    const auto keys = [&](const char* field, int side) {
      for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].action == a.name && controls_[i].side == side) {
          def[field] = KeyList(slots_[i].keys[0]);
          def[SecondaryField(side)] = KeyList(slots_[i].keys[1]);
          return;
        }
      def[field] = KeyList(KeysOf(a, side));
    };
    // An axis is written as its two directions, a button as its single side 0, each in the section
    // Load looks for it in.
    if (a.kind == ActionKind::Axis) {
      keys("negative", -1);
      keys("positive", 1);
      def["controllerNegative"] = ButtonList(a.controllerNegative);
      def["controllerPositive"] = ButtonList(a.controllerPositive);
      if (a.controllerAxis >= 0)
        def["controllerAxis"] = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a.controllerAxis));
      if (a.controllerAxisInverted) def["controllerAxisInverted"] = true;
      out["axes"][a.name] = def;
    } else {
      keys("keys", 0);
      def["controller"] = ButtonList(a.controllerButtons);
      out["buttons"][a.name] = def;
    }
  }
  return out;
}

// Takes saved bindings over the current ones; actions the file does not name keep what they have.
// An unreadable file changes nothing. An action the game lacks, or has as the other kind, is
// skipped with a warning, while a shared key or button undoes the whole load.
std::vector<std::string> Bindings::Load(const nlohmann::json& saved) {
  std::vector<std::string> warnings;
  // The secondary lists are this form's own; the rest is the project's input form, checked by
  // its reader.
  nlohmann::json plain = saved;
  // Keyed by side too, as an axis can have a secondary list for each direction.
  std::map<std::pair<std::string, int>, std::vector<int32_t>> secondary;  // (action, side)
  InputActions parsed;
  try {
    // Axes have secondary lists for sides -1 and 1, buttons only for side 0.
    for (const auto& [section, sides] : {std::pair<const char*, std::vector<int>>{"axes", {-1, 1}}, {"buttons", {0}}}) {
      auto s = plain.is_object() ? plain.find(section) : plain.end();
      if (s == plain.end() || !s->is_object()) continue;
      for (auto& item : s->items()) {
        nlohmann::json& def = item.value();
        for (int side : sides)
          if (def.is_object() && def.contains(SecondaryField(side))) {
            secondary[{item.key(), side}] = KeyCodes(def[SecondaryField(side)], item.key(), SecondaryField(side));
            // Taken out of the copy, so the project's reader is given only its own fields.
            def.erase(SecondaryField(side));
          }
      }
    }
    parsed = InputActions::FromJson(plain);
  } catch (const std::exception& e) {
    return {std::string("bindings not used: ") + e.what()};
  }
  // Kept from before the first change, for the shared check at the end to put back.
  const InputActions before = current_;
  const std::vector<Slots> slotsBefore = slots_;
  for (const InputAction& a : parsed.all()) {
    const InputAction* def = defaults_.Find(a.name);
    if (!def || def->kind != a.kind) {
      warnings.push_back("bindings for '" + a.name + "' not used: the game has no such " +
                         (a.kind == ActionKind::Axis ? "axis" : "button"));
      continue;
    }
    bool controlled = false;
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].action != a.name) continue;
      controlled = true;
      const int side = controls_[i].side;
      Slots s = SplitDefaults(a, side);  // the older form: first key primary, the rest secondary
      // The field's presence decides, even when its list is empty. With "keys" of W and Up and an
      // empty secondary list, both keys are primary; without that list, Up becomes secondary.
      if (auto it = secondary.find({a.name, side}); it != secondary.end()) {
        s.keys[0] = KeysOf(a, side);
        s.keys[1] = it->second;
      }
      slots_[i] = s;
    }
    if (!controlled) {
      current_.Replace(a);  // an action no control rebinds takes what the file gives
      continue;
    }
    // The stick and the sides no control has stay the game's; the other sides take the slots.
    InputAction merged = *def;
    for (int side : {-1, 0, 1}) {
      const bool sideControlled = std::any_of(controls_.begin(), controls_.end(),
                                              [&](const ControlDef& c) { return c.action == a.name && c.side == side; });
      // The second test drops sides that do not fit the kind: 0 for an axis, -1 and 1 for a
      // button. What is left are sides the player cannot rebind here, which take the file's keys
      // and buttons, with the secondary keys after the others.
      if (sideControlled || (a.kind == ActionKind::Axis) == (side == 0)) continue;
      KeysOf(merged, side) = KeysOf(a, side);
      ButtonsOf(merged, side) = ButtonsOf(a, side);
      if (auto it = secondary.find({a.name, side}); it != secondary.end())
        KeysOf(merged, side).insert(KeysOf(merged, side).end(), it->second.begin(), it->second.end());
    }
    // Goes in before the Apply calls, because Apply copies the current action and rewrites only
    // its own side. The other order would lose the slots.
    current_.Replace(merged);
    for (size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].action == a.name) Apply(i);
  }
  // Checked only once all actions are in: a file that swaps the keys of two controls would seem to
  // share one halfway through. Clashes with controls the file does not name are found as well.
  if (std::string shared = SharedKeyOrButton(); !shared.empty()) {
    current_ = before;
    slots_ = slotsBefore;
    warnings.push_back("bindings not used: " + shared);
  }
  return warnings;
}

// Returns a message for the first clash found, or an empty string. It looks at the controls' slots
// only, not at actions without a control.
std::string Bindings::SharedKeyOrButton() const {
  const auto both = [&](const std::string& name, size_t i, size_t j) {
    return name + (i == j ? " is bound twice to " + controls_[i].label
                          : " is bound to both " + controls_[i].label + " and " + controls_[j].label);
  };
  // Every key slot and pad slot against every later one (a control's two key slots too).
  for (size_t i = 0; i < slots_.size(); ++i)
    for (size_t si = 0; si < 2; ++si)
      for (int32_t k : slots_[i].keys[si])
        for (size_t j = i; j < slots_.size(); ++j)
          for (size_t sj = (j == i ? si : 0); sj < 2; ++sj) {
            const auto& other = slots_[j].keys[sj];
            const auto n = std::count(other.begin(), other.end(), k);
            // A key meets itself once when its own list is searched, so there only a second copy
            // counts: {W, W} is bound twice, {W} is not. In any other list one match is enough.
            if (n > (j == i && sj == si ? 1 : 0)) return both(KeyName(k), i, j);
          }
  for (size_t i = 0; i < slots_.size(); ++i)
    for (int b : slots_[i].pad)
      for (size_t j = i; j < slots_.size(); ++j) {
        const auto n = std::count(slots_[j].pad.begin(), slots_[j].pad.end(), b);
        // As with the keys: one match in the button's own list is the button itself.
        if (n > (j == i ? 1 : 0)) return both(ButtonName(b), i, j);
      }
  return "";
}

}  // namespace td

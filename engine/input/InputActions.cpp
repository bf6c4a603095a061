/*
 * Turns the project's JSON input settings into a list of named actions and finds them again by
 * name. FromJson reads the axes and then the buttons, while small helpers turn SDL's key, button
 * and axis names into the numbers that SDL events carry. Reading is strict: the first unknown
 * field, wrong type or unknown name throws, so a caller gets the whole list or nothing. Replace
 * overwrites an entry where it stands, which keeps the indexes given out by IndexOf good after a
 * rebinding.
 */
#include "engine/input/InputActions.h"

#include <SDL.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace td {
namespace {

[[noreturn]] void Fail(const std::string& action, const std::string& fault) {
  throw std::runtime_error("input action '" + action + "': " + fault);
}

// A missing field gives an empty list, so every list of sources is optional. A lone string in
// place of a list is refused.
std::vector<std::string> Names(const nlohmann::json& def, const std::string& action, const char* field) {
  std::vector<std::string> out;
  auto it = def.find(field);
  if (it == def.end()) return out;
  if (!it->is_array()) Fail(action, std::string("\"") + field + "\" must be a list of names");
  for (const auto& n : *it) {
    if (!n.is_string()) Fail(action, std::string("\"") + field + "\" must be a list of names");
    out.push_back(n.get<std::string>());
  }
  return out;
}

std::vector<int32_t> Keys(const nlohmann::json& def, const std::string& action, const char* field) {
  std::vector<int32_t> out;
  for (const auto& name : Names(def, action, field)) {
    // SDL matches the names it uses itself, such as "Left" or "Space", and answers SDLK_UNKNOWN
    // for the rest.
    const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
    if (k == SDLK_UNKNOWN) Fail(action, "unknown key '" + name + "' in \"" + field + "\"");
    out.push_back(k);
  }
  return out;
}

std::vector<int> Buttons(const nlohmann::json& def, const std::string& action, const char* field) {
  std::vector<int> out;
  for (const auto& name : Names(def, action, field)) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) Fail(action, "unknown controller button '" + name + "' in \"" + field + "\"");
    out.push_back(b);
  }
  return out;
}

// A misspelt field would otherwise leave an action silently unbound.
void OnlyFields(const nlohmann::json& def, const std::string& action, std::initializer_list<const char*> known) {
  if (!def.is_object()) Fail(action, "must be an object");
  for (const auto& item : def.items()) {
    const std::string& key = item.key();
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
      Fail(action, "unknown field \"" + key + "\"");
  }
}

// The empty object is static because a reference to it is returned; a local one would be gone
// before the caller's loop. A null section counts as absent.
const nlohmann::json& Section(const nlohmann::json& j, const char* name) {
  static const nlohmann::json empty = nlohmann::json::object();
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return empty;
  if (!it->is_object()) throw std::runtime_error(std::string("input: \"") + name + "\" must be an object");
  return *it;
}

}  // namespace

InputActions InputActions::FromJson(const nlohmann::json& j) {
  InputActions out;
  if (j.is_null()) return out;
  if (!j.is_object()) throw std::runtime_error("input: settings must be an object");
  for (const auto& [key, value] : j.items())
    if (key != "axes" && key != "buttons") throw std::runtime_error("input: unknown field \"" + key + "\"");

  std::set<std::string> seen;
  for (const auto& [name, def] : Section(j, "axes").items()) {
    OnlyFields(def, name,
               {"negative", "positive", "controllerAxis", "controllerAxisInverted", "controllerNegative", "controllerPositive"});
    InputAction a;
    a.name = name;
    a.kind = ActionKind::Axis;
    a.negativeKeys = Keys(def, name, "negative");
    a.positiveKeys = Keys(def, name, "positive");
    // Without this field controllerAxis stays at -1, which AxisMerged in the input system takes as
    // "no stick".
    if (auto it = def.find("controllerAxis"); it != def.end()) {
      if (!it->is_string()) Fail(name, "\"controllerAxis\" must be a name");
      const std::string axis = it->get<std::string>();
      a.controllerAxis = SDL_GameControllerGetAxisFromString(axis.c_str());
      if (a.controllerAxis == SDL_CONTROLLER_AXIS_INVALID) Fail(name, "unknown controller axis '" + axis + "'");
    }
    if (auto it = def.find("controllerAxisInverted"); it != def.end()) {
      if (!it->is_boolean()) Fail(name, "\"controllerAxisInverted\" must be true or false");
      a.controllerAxisInverted = it->get<bool>();
    }
    a.controllerNegative = Buttons(def, name, "controllerNegative");
    a.controllerPositive = Buttons(def, name, "controllerPositive");
    seen.insert(name);
    out.actions_.push_back(std::move(a));
  }
  for (const auto& [name, def] : Section(j, "buttons").items()) {
    // IndexOf returns the first match, so a button that shared its name with an axis could never
    // be found.
    if (seen.count(name)) Fail(name, "is defined both as an axis and as a button");
    OnlyFields(def, name, {"keys", "controller"});
    InputAction a;
    a.name = name;
    a.kind = ActionKind::Button;
    a.keys = Keys(def, name, "keys");
    a.controllerButtons = Buttons(def, name, "controller");
    out.actions_.push_back(std::move(a));
  }
  return out;
}

int InputActions::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The entry keeps its place and its kind. Code that holds per-action data by index relies on both.
void InputActions::Replace(const InputAction& action) {
  const int i = IndexOf(action.name);
  if (i < 0) throw std::invalid_argument("unknown input action '" + action.name + "'");
  InputAction& slot = actions_[static_cast<size_t>(i)];
  if (slot.kind != action.kind) throw std::invalid_argument("input action '" + action.name + "' changes its kind");
  slot = action;
}

// The pointer leads into the action list itself: a later Replace of the same action shows through
// it, and it must not outlive this object.
const InputAction* InputActions::Find(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &actions_[static_cast<size_t>(i)];
}

}  // namespace td

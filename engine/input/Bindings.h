#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/input/InputActions.h"

namespace td {

// One thing a player can rebind: a button action, or one direction of an axis action.
struct ControlDef {
  std::string label;   // as the controls screen shows it: "move left"
  std::string action;  // "Horizontal"
  int side = 0;        // axes: -1 the negative direction, +1 the positive; buttons: 0
};

// The player's choice of keys and controller buttons for a set of controls, on top of the
// project's actions. Two controls never share a key or a button: such a choice is refused
// with a reason instead of being made silently.
class Bindings {
 public:
  // Every control must name an action of `defaults` (with a side exactly for axes);
  // std::invalid_argument otherwise.
  Bindings(InputActions defaults, std::vector<ControlDef> controls);

  const std::vector<ControlDef>& controls() const { return controls_; }
  const std::vector<int32_t>& Keys(size_t control) const;
  const std::vector<int>& Buttons(size_t control) const;
  // "Left, A" and "Left stick, D-pad left": what the controls screen lists.
  std::string KeyNames(size_t control) const;
  std::string ButtonNames(size_t control) const;

  // The key (or button) becomes the control's only one. Returns "" when done, else the reason
  // it was refused (used by another control, or kept by the game for itself); nothing changes then.
  std::string BindKey(size_t control, int32_t key);
  std::string BindButton(size_t control, int button);
  void ResetToDefaults();
  bool Changed() const;

  // The project's actions with the choices applied (InputSystem::SetBindings takes them).
  const InputActions& actions() const { return current_; }

  // The changed actions only, in the project's "input" form, so one reader checks both.
  nlohmann::json ToJson() const;
  // Takes saved choices. What cannot be used (a damaged form, an unknown action, two controls
  // sharing a key) leaves the defaults in place; the returned lines say what and why.
  std::vector<std::string> Load(const nlohmann::json& saved);

 private:
  const InputAction& Slot(size_t control) const;
  std::string SharedKeyOrButton() const;  // "" when every control has its own

  InputActions defaults_;
  InputActions current_;
  std::vector<ControlDef> controls_;
};

}  // namespace td

#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class ActionKind { Axis, Button };

// One named action and what feeds it. Keys are SDL keycodes; controller buttons and the axis
// are SDL game controller enumerations (kept as plain ints so game code needn't see SDL).
struct InputAction {
  std::string name;
  ActionKind kind = ActionKind::Button;
  // Buttons
  std::vector<int32_t> keys;
  std::vector<int> controllerButtons;
  // Axes
  std::vector<int32_t> negativeKeys, positiveKeys;
  int controllerAxis = -1;              // none
  bool controllerAxisInverted = false;  // a stick's y grows downwards; "up" axes flip it
  std::vector<int> controllerNegative, controllerPositive;
};

// The project's input actions, axes first, then buttons, each sorted by name; that order is
// also the order of lines within one frame of a recorded script.
class InputActions {
 public:
  // {"axes": {NAME: {...}}, "buttons": {NAME: {...}}}; null means no actions.
  // Throws std::runtime_error naming the action and the bad field, key or control.
  static InputActions FromJson(const nlohmann::json& j);

  const std::vector<InputAction>& all() const { return actions_; }
  int IndexOf(std::string_view name) const;  // -1 when unknown
  const InputAction* Find(std::string_view name) const;
  // Gives an action other sources (a player's bindings). The name must be known and the kind
  // the same; std::invalid_argument otherwise.
  void Replace(const InputAction& action);

 private:
  std::vector<InputAction> actions_;
};

}  // namespace td

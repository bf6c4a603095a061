#pragma once
#include <array>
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

// The three things of a control a player rebinds, each on its own: a primary key, a secondary
// key and a controller button. A slot may hold more than one (the project's defaults: jump's
// secondary is W and Up); a rebinding leaves it the one chosen.
enum class BindSlot { Primary, Secondary, Pad };

// What a rebinding did. Refused: nothing changed and `note` says why. Done: `note` is empty, or
// says where the key came from when another slot had it (that slot takes the chosen one's old
// keys in its place, so nothing is left unbound).
struct BindResult {
  bool done = false;
  std::string note;
};

// The player's choice of keys and controller buttons for a set of controls, on top of the
// project's actions. Two slots never share a key or a button: taking one another slot has
// swaps them.
class Bindings {
 public:
  // Every control must name an action of `defaults` (with a side exactly for axes);
  // std::invalid_argument otherwise. A control's first default key is its primary, the rest
  // its secondary.
  Bindings(InputActions defaults, std::vector<ControlDef> controls);

  const std::vector<ControlDef>& controls() const { return controls_; }
  // Both key slots, primary first, and the controller buttons.
  std::vector<int32_t> Keys(size_t control) const;
  const std::vector<int32_t>& Keys(size_t control, BindSlot slot) const;  // Primary or Secondary
  const std::vector<int>& Buttons(size_t control) const;
  // "Left, A" and "Left stick, D-pad left": every key or input of the control.
  std::string KeyNames(size_t control) const;
  std::string ButtonNames(size_t control) const;
  // One slot as its button on the controls screen shows it: "W, Up", "D-pad left"; "" for none.
  std::string SlotNames(size_t control, BindSlot slot) const;
  static std::string KeyName(int32_t key);
  static std::string ButtonLabel(int button);

  // The key becomes the only one of a key slot (Primary or Secondary), the button the only one of
  // the Pad slot. Refused for what the game keeps for itself (Escape, F11, F3; the pad's Back).
  BindResult BindKey(size_t control, BindSlot slot, int32_t key);
  BindResult BindButton(size_t control, int button);
  void ResetToDefaults();
  bool Changed() const;

  // The project's actions with the choices applied (InputSystem::SetBindings takes them).
  const InputActions& actions() const { return current_; }

  // The changed actions only, in the project's "input" form with each control's secondary keys
  // apart ("secondaryKeys"; "negativeSecondary", "positiveSecondary" for axes).
  nlohmann::json ToJson() const;
  // Takes saved choices, in that form or the older one without the secondary lists (whose first
  // key of a control is its primary and the rest its secondary). What cannot be used (a damaged
  // form, an unknown action, two slots sharing a key) leaves the defaults in place; the returned
  // lines say what and why.
  std::vector<std::string> Load(const nlohmann::json& saved);

 private:
  struct Slots {
    std::array<std::vector<int32_t>, 2> keys;  // primary, secondary
    std::vector<int> pad;
    bool operator==(const Slots&) const = default;
  };
  static Slots SplitDefaults(const InputAction& a, int side);
  void Apply(size_t control);                                  // the control's slots into current_
  std::string SharedKeyOrButton() const;                       // "" when every slot has its own
  std::string SlotTitle(size_t control, BindSlot slot) const;  // "jump's second key"

  InputActions defaults_;
  InputActions current_;
  std::vector<ControlDef> controls_;
  std::vector<Slots> defaultSlots_, slots_;
};

}  // namespace td

#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/input/Bindings.h"
#include "engine/input/InputActions.h"
#include "engine/input/InputScript.h"

namespace td {

// Named actions fed by the keyboard, game controllers (hot-plugged), a scripted source (tests,
// replays) and a virtual source (on-screen buttons). Events only change the sources; the values
// the game reads are fixed once a frame in ReadInput, so they hold still through the frame and
// a recording of them replays to the same frame-by-frame result.
//
// Buttons change at most once a frame as the game sees them: a press and release between two
// frames gives a down in the first frame and an up in the next. A key or d-pad button of an axis
// pressed and let go between two frames moves the axis for one frame.
// Axes take the strongest source: keys give -1/0/1 (both directions held cancel), a controller
// stick its raw value in -1..1 with a dead zone of 0.25, the d-pad ±1, scripted and virtual
// values as given. Equally strong opposite sources cancel.
class InputSystem : public EngineSystem {
 public:
  // Adds the input system to the engine. `actions` is the project's "input" object;
  // `mappingsDir` is where a user's "gamecontrollerdb.txt" may be (the data directory).
  // Throws std::runtime_error naming the bad action and key, or when input is installed already.
  static InputSystem* Install(Engine& engine, const nlohmann::json& actions, std::string mappingsDir = {});

  explicit InputSystem(InputActions actions);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // Sets the hint for controller events without window focus (headless runs never have
  // focus) and starts SDL's game controller subsystem; false, with a warning logged, when it
  // cannot start. The caller quits the subsystem after the engine is gone.
  static bool InitControllers(bool allowBackgroundEvents);

  void HandleEvent(const SDL_Event& e) override;
  void ReadInput() override;

  // This frame's values. Unknown action, or an axis asked as a button (and the reverse):
  // std::invalid_argument naming it.
  float GetAxisRaw(std::string_view action) const;
  bool GetButton(std::string_view action) const;
  bool GetButtonDown(std::string_view action) const;
  bool GetButtonUp(std::string_view action) const;

  // The menus' four directions this frame: the arrow keys, the controller's d-pad and left
  // stick whatever the bindings say, and what Horizontal and Vertical are bound to. Latched as
  // buttons are: a push shorter than a frame is held for one frame.
  enum class MenuMove { Left, Right, Down, Up };
  bool MenuHeld(MenuMove move) const;

  // The on-screen controls' source; an axis value is clamped to -1..1. Seen from the next frame.
  void SetVirtualAxis(std::string_view action, float value);
  void SetVirtualButton(std::string_view action, bool down);
  // Sets the scripted source now (seen from the next frame): an axis value in -1..1, 1 or 0 for
  // a button; anything else is std::invalid_argument.
  void SetScripted(std::string_view action, float value);

  // ---- scripts and recordings -----------------------------------------------------------
  // Checks the text against these actions; throws InputScriptError ("FILE:LINE: fault").
  ScriptedInput ParseScript(std::string_view text, const std::string& fileNameForErrors) const;
  // Reads and parses a script file; throws std::runtime_error naming the file.
  ScriptedInput LoadScript(const std::string& path) const;
  // Plays from the next frame (its frame 0); the scripted source starts from all released.
  void PlayScript(ScriptedInput script);
  bool ScriptFinished() const;  // true also when no script was played

  // Records from the next frame (its frame 0): each frame where an action's value changed,
  // starting from all zero, in the script format.
  void StartRecording();
  void StopRecording();
  bool Recording() const;
  std::string RecordedScript() const;

  // Pointer lines of a script are handed to the sink (the UI, which presses buttons with them)
  // when their frame comes. Real pointers are written to a recording through RecordPointer.
  using PointerSink = std::function<void(const ScriptedChange&)>;
  void SetPointerSink(PointerSink sink);
  void RecordPointer(const ScriptedChange& pointerChange);
  // Runs at the end of every ReadInput, once this frame's values are fixed (menu navigation),
  // whichever order the systems were installed in.
  void SetAfterRead(std::function<void()> fn);

  // ---- controllers ----------------------------------------------------------------------
  // The directory of "gamecontrollerdb.txt", read before the next controller is opened.
  void SetMappingsDir(std::string dir);
  int ControllerCount() const;
  // A short rumble on every open controller that has the motors; the rest ignore it. Returns how
  // many took it.
  int Rumble(float low, float high, int milliseconds);
  // The rumbles asked for, whether or not a controller took them: what the game meant to be felt.
  struct RumbleAsk {
    float low = 0, high = 0;
    int milliseconds = 0;
  };
  const RumbleAsk& LastRumble() const;
  int RumblesAsked() const;
  // A window that has lost focus takes no controller input: held buttons and sticks let go,
  // and nothing more counts until focus comes back. Off by default (headless runs have no focus).
  void IgnoreControllersWithoutFocus(bool ignore);

  const InputActions& actions() const;
  // Gives the named actions the keys and buttons of `actions` (a player's bindings); every
  // action must exist here with the same kind, std::invalid_argument otherwise.
  void SetBindings(const InputActions& actions);

  // ---- rebinding ------------------------------------------------------------------------
  // A press taken for rebinding: an SDL keycode or an SDL controller button (the other is -1).
  struct Pressed {
    int32_t key = -1;
    int button = -1;
  };
  // The next key or controller button pressed is kept for TakeCapture instead of reaching the
  // actions, so the press that picks a new key does nothing else (no menu press, no jump).
  void StartCapture();
  void StopCapture();
  bool Capturing() const;
  // The press once it came; the capture ends with it.
  std::optional<Pressed> TakeCapture();

  // The controls a player may rebind, over the project's own actions. Until this is called
  // bindings() throws std::logic_error. Throws std::invalid_argument for an unknown action.
  void SetControls(std::vector<ControlDef> controls);
  Bindings& bindings();
  // Puts bindings() into effect, then tells the listener (the app keeps them in its settings).
  void ApplyBindings();
  void OnBindingsApplied(std::function<void(const Bindings&)> listener);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Static access for game code: the current engine's input.
// Throws std::logic_error when that engine has no input installed.
class Input {
 public:
  static float GetAxisRaw(std::string_view action) { return System().GetAxisRaw(action); }
  static bool GetButton(std::string_view action) { return System().GetButton(action); }
  static bool GetButtonDown(std::string_view action) { return System().GetButtonDown(action); }
  static bool GetButtonUp(std::string_view action) { return System().GetButtonUp(action); }
  static void SetVirtualAxis(std::string_view action, float value) { System().SetVirtualAxis(action, value); }
  static void SetVirtualButton(std::string_view action, bool down) { System().SetVirtualButton(action, down); }
  static void SetScripted(std::string_view action, float value) { System().SetScripted(action, value); }
  static InputSystem& System();
};

}  // namespace td

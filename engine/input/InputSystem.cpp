/*
 * Merges keys, controllers, virtual values and scripted values into one state per action, and
 * shows the game a view of it that moves on once a frame. HandleEvent stores what SDL reports, and
 * Refresh notes each button change as it happens. ReadInput then applies the script changes that
 * are due, steps buttons and axes, and writes the recording; the action queries read what it
 * stored. An event handed over after ReadInput therefore shows one frame later. Everything is kept
 * in State, where action states and action definitions share their indexes.
 */
#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"

namespace td {
namespace {

// A plain cutoff with no rescaling: a stick at 0.24 reads as 0, one at 0.25 reads as 0.25.
constexpr float kDeadZone = 0.25f;
constexpr const char* kMappingsFile = "gamecontrollerdb.txt";
// 16 MiB, which also keeps the size well inside the int that SDL takes in LoadMappings.
constexpr uintmax_t kMaxMappingsBytes = 16u << 20;

// The handle is opened in OpenController and closed in CloseController or by the system's
// destructor. The id is SDL's instance id, which button, axis and removal events carry.
struct Controller {
  SDL_GameController* handle = nullptr;
  SDL_JoystickID id = -1;
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> pressedSinceRead{};  // see State::keysPressedSinceRead
  std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
};

// The raw range is lopsided: -32768 / 32767 falls just below -1, so it is clamped.
float AxisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

struct InputSystem::State {
  struct Action {
    float scripted = 0;
    float virtualValue = 0;
    // Buttons: the sources merged now, and the changes the frame view has yet to show.
    bool merged = false;
    // Set by Note and used up by StepButton. Both can be true at once, when a button went down and
    // up between two frames.
    bool sawPress = false, sawRelease = false;
    // This frame.
    bool held = false, down = false, up = false;
    float axis = 0;
    // The value last written to the recording, so that only changes produce a line.
    float recorded = 0;
  };

  InputActions actions;
  // Runs parallel to actions.all(): entry i holds the state of action i. It is sized once in the
  // constructor.
  std::vector<Action> state;
  // Menu directions are stepped like buttons but are not actions, so they work without any entry
  // in the project's settings and never reach a recording.
  std::array<Action, 4> menu{};  // by MenuMove
  std::set<SDL_Keycode> keys;
  // Keys pressed since the last frame was read: a press let go before that frame still moves
  // an axis in it (one step in a menu), as a button's press does.
  std::set<SDL_Keycode> keysPressedSinceRead;
  std::vector<Controller> controllers;
  RumbleAsk lastRumble;
  int rumblesAsked = 0;
  std::string mappingsDir;
  bool mappingsLoaded = false;

  ScriptedInput script;
  size_t scriptNext = 0;
  long long scriptFrame = 0;
  bool scriptActive = false;

  PointerSink pointerSink;
  std::function<void()> afterRead;

  bool recording = false;
  long long recordFrame = 0;
  std::string recorded;

  bool focused = true;
  bool capturing = false;
  // Holds the captured press until TakeCapture fetches it or a capture is started or stopped.
  std::optional<InputSystem::Pressed> captured;
  bool controllersNeedFocus = false;
  std::optional<Bindings> bindings;
  std::function<void(const Bindings&)> bindingsListener;

  // Asking for an action of the wrong kind throws like an unknown name does, so a mistake in game
  // code shows at once instead of reading as 0.
  size_t Index(std::string_view name, ActionKind kind) const {
    const int i = actions.IndexOf(name);
    if (i < 0) throw std::invalid_argument("unknown input action '" + std::string(name) + "'");
    const auto& a = actions.all()[static_cast<size_t>(i)];
    if (a.kind != kind)
      throw std::invalid_argument("input action '" + std::string(name) + "' is " +
                                  (a.kind == ActionKind::Axis ? "an axis, not a button" : "a button, not an axis"));
    return static_cast<size_t>(i);
  }
  size_t Index(std::string_view name) const {
    const int i = actions.IndexOf(name);
    if (i < 0) throw std::invalid_argument("unknown input action '" + std::string(name) + "'");
    return static_cast<size_t>(i);
  }

  bool AnyKey(const std::vector<int32_t>& list) const {
    return std::any_of(list.begin(), list.end(), [&](int32_t k) { return keys.count(k) > 0; });
  }
  bool AnyKeyThisFrame(const std::vector<int32_t>& list) const {
    return AnyKey(list) || std::any_of(list.begin(), list.end(), [&](int32_t k) { return keysPressedSinceRead.count(k) > 0; });
  }
  static bool AnyButton(const Controller& c, const std::vector<int>& list) {
    return std::any_of(list.begin(), list.end(), [&](int b) { return c.buttons[static_cast<size_t>(b)]; });
  }
  static bool AnyButtonThisFrame(const Controller& c, const std::vector<int>& list) {
    return AnyButton(c, list) ||
           std::any_of(list.begin(), list.end(), [&](int b) { return c.pressedSinceRead[static_cast<size_t>(b)]; });
  }

  // Looks at the sources as they are now. A tap shorter than a frame is not lost, because Refresh
  // runs on its press and Note keeps it in sawPress.
  bool ButtonMerged(size_t i) const {
    const auto& def = actions.all()[i];
    if (AnyKey(def.keys) || state[i].scripted != 0 || state[i].virtualValue != 0) return true;
    return std::any_of(controllers.begin(), controllers.end(),
                       [&](const Controller& c) { return AnyButton(c, def.controllerButtons); });
  }

  float AxisMerged(size_t i) const {
    const auto& def = actions.all()[i];
    // The strongest push each way is kept apart, so sources do not add up. A stick at 0.6 and a
    // held left key give 0.6 and -1, and the result is -1. A right key against a D-pad left gives
    // 1 and -1, a tie, and the result is 0.
    float strongestUp = 0, strongestDown = 0;
    const auto take = [&](float v) {
      strongestUp = std::max(strongestUp, v);
      strongestDown = std::min(strongestDown, v);
    };
    // Both keys together cancel to 0 before the keyboard is compared with the other sources.
    take(static_cast<float>(AnyKeyThisFrame(def.positiveKeys)) - static_cast<float>(AnyKeyThisFrame(def.negativeKeys)));
    for (const auto& c : controllers) {
      if (def.controllerAxis >= 0) {
        const float raw = c.axes[static_cast<size_t>(def.controllerAxis)];
        const float v = def.controllerAxisInverted ? -raw : raw;
        take(std::fabs(v) < kDeadZone ? 0.0f : v);
      }
      take(static_cast<float>(AnyButtonThisFrame(c, def.controllerPositive)) -
           static_cast<float>(AnyButtonThisFrame(c, def.controllerNegative)));
    }
    take(state[i].virtualValue);
    take(state[i].scripted);
    if (strongestUp > -strongestDown) return strongestUp;
    if (-strongestDown > strongestUp) return strongestDown;
    return 0;
  }

  // A menu direction from its own keys, pad and stick, or from the bound axis.
  bool MenuMerged(size_t move) const {
    // Both tables run left, right, down, up, and the arithmetic below needs that order: 2 and 3
    // are vertical, odd numbers are positive.
    static constexpr SDL_Keycode kKeys[4] = {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_UP};
    static constexpr int kPad[4] = {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_UP};
    // Twice the dead zone, so a stick resting at 0.3 moves an axis action but does not step
    // through a menu.
    constexpr float kPush = 0.5f;
    const bool vertical = move >= 2, positive = move % 2 == 1;
    // The sign turns a push the wanted way into a positive number. For down, a raw stick y of 0.8
    // becomes v = -0.8, times -1 is 0.8, which passes 0.5.
    const float sign = positive ? 1.0f : -1.0f;
    if (keys.count(kKeys[move])) return true;
    for (const auto& c : controllers) {
      if (c.buttons[static_cast<size_t>(kPad[move])]) return true;
      // The stick's y grows downwards.
      const float v = vertical ? -c.axes[SDL_CONTROLLER_AXIS_LEFTY] : c.axes[SDL_CONTROLLER_AXIS_LEFTX];
      if (v * sign >= kPush) return true;
    }
    // The bound axis is an extra source. When the project has no action of that name, or has it as
    // a button, the fixed keys, pad and stick still work.
    const int bound = actions.IndexOf(vertical ? "Vertical" : "Horizontal");
    if (bound < 0 || actions.all()[static_cast<size_t>(bound)].kind != ActionKind::Axis) return false;
    return AxisMerged(static_cast<size_t>(bound)) * sign >= kPush;
  }

  // Compares merged states, not single keys: pressing a second key of an action while the first is
  // held is no new press, and letting one of them go is no release.
  static void Note(Action& a, bool now) {
    if (now && !a.merged) a.sawPress = true;
    if (!now && a.merged) a.sawRelease = true;
    a.merged = now;
  }

  // Called after any source changed: notes each button's transitions for the next frame.
  void Refresh() {
    for (size_t i = 0; i < state.size(); ++i)
      if (actions.all()[i].kind == ActionKind::Button) Note(state[i], ButtonMerged(i));
    for (size_t m = 0; m < menu.size(); ++m) Note(menu[m], MenuMerged(m));
  }

  // The action's index when `value` suits it: 0 or 1 for a button, -1..1 for an axis.
  size_t CheckedScripted(std::string_view name, float value) const {
    const size_t i = Index(name);
    const bool button = actions.all()[i].kind == ActionKind::Button;
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (button ? (value != 0 && value != 1) : !(value >= -1 && value <= 1))
      throw std::invalid_argument("input action '" + std::string(name) + "': scripted value " + std::to_string(value) +
                                  (button ? " is not 0 or 1" : " is outside -1..1"));
    return i;
  }

  // Refreshing after each value lets two changes of one button in the same script frame both be
  // noted.
  void SetScripted(size_t i, float value) {
    state[i].scripted = value;
    Refresh();
  }

  Controller* FindController(SDL_JoystickID id) {
    for (auto& c : controllers)
      if (c.id == id) return &c;
    return nullptr;
  }

  void LoadMappings() {
    if (mappingsLoaded) return;
    // Set before the attempt, so a missing or unreadable file is tried once and not again for
    // every controller. SetMappingsDir clears it.
    mappingsLoaded = true;
    if (mappingsDir.empty()) return;
    const std::string path = mappingsDir + kMappingsFile;
    if (!platform::PathTaken(path)) return;
    // The data folder may hold anything under this name: a regular file of sane size only.
    std::vector<uint8_t> bytes;
    try {
      bytes = platform::ReadRegularFile(path, kMaxMappingsBytes);
    } catch (const platform::FileError& e) {
      Log::Warn(std::string("input: controller mappings not read: ") + e.what());
      return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL close the stream in this call. The stream reads straight from `bytes`, so it
    // has to be finished before that vector goes.
    const int added = rw ? SDL_GameControllerAddMappingsFromRW(rw, 1) : -1;
    if (added < 0)
      Log::Warn("input: cannot read controller mappings from " + path + ": " + SDL_GetError());
    else
      Log::Write("Input: " + std::to_string(added) + " controller mappings added from " + path);
  }

  void OpenController(int deviceIndex) {
    // Must come before SDL_IsGameController, which may know a joystick as a controller only
    // through these mappings.
    LoadMappings();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // One device can announce itself both as a joystick and as a controller. The instance id check
    // keeps it from being opened twice.
    if (id < 0 || FindController(id) || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
      Log::Warn(std::string("input: cannot open controller: ") + SDL_GetError());
      return;
    }
    Controller c;
    c.handle = gc;
    c.id = id;
    // A button already held when the controller arrives counts as pressed.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      c.buttons[static_cast<size_t>(b)] = SDL_GameControllerGetButton(gc, static_cast<SDL_GameControllerButton>(b)) != 0;
    for (int ax = 0; ax < SDL_CONTROLLER_AXIS_MAX; ++ax)
      c.axes[static_cast<size_t>(ax)] = AxisValue(SDL_GameControllerGetAxis(gc, static_cast<SDL_GameControllerAxis>(ax)));
    controllers.push_back(c);
    const char* name = SDL_GameControllerName(gc);
    Log::Write(std::string("Input: controller connected: ") + (name ? name : "unnamed"));
    Refresh();
  }

  void CloseController(SDL_JoystickID id) {
    auto it = std::find_if(controllers.begin(), controllers.end(), [&](const Controller& c) { return c.id == id; });
    if (it == controllers.end()) return;
    // The name belongs to the open controller, so it is read before the handle is closed.
    const char* name = SDL_GameControllerName(it->handle);
    Log::Write(std::string("Input: controller disconnected: ") + (name ? name : "unnamed"));
    SDL_GameControllerClose(it->handle);
    controllers.erase(it);
    // With the controller gone from the list, whatever it held merges to released, and the game
    // gets its button up.
    Refresh();
  }

  // One frame of the button as the game sees it: at most one change, towards the sources.
  static void StepButton(Action& a) {
    // A tap between two frames arrives with held false, merged false and both flags set. This
    // frame gives held and down; held then differs from merged, so sawRelease is set again and the
    // next frame gives up. A quick release and press of a held button works the other way round:
    // up first, then down.
    const bool was = a.held;
    a.down = a.up = false;
    if (!was && a.sawPress) {
      a.held = a.down = true;
    } else if (was && a.sawRelease) {
      a.held = false;
      a.up = true;
    }
    a.sawPress = a.sawRelease = false;
    // A press and release between two frames leaves the release for the next frame.
    if (a.held != a.merged) (a.merged ? a.sawPress : a.sawRelease) = true;
  }
};

// ---- installation ------------------------------------------------------------------------

InputSystem* InputSystem::Install(Engine& engine, const nlohmann::json& actions, std::string mappingsDir) {
  if (engine.GetSystem<InputSystem>()) throw std::runtime_error("input: already installed in this engine");
  // The settings are parsed before the engine is given anything, so a bad file throws and leaves
  // no half-installed system.
  auto system = std::make_unique<InputSystem>(InputActions::FromJson(actions));
  system->SetMappingsDir(std::move(mappingsDir));
  return engine.AddSystem(std::move(system));
}

InputSystem::InputSystem(InputActions actions) : s_(std::make_unique<State>()) {
  s_->actions = std::move(actions);
  s_->state.resize(s_->actions.all().size());
}

InputSystem::~InputSystem() {
  // Once the subsystem has quit, SDL has closed and freed the controllers itself.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
    for (auto& c : s_->controllers) SDL_GameControllerClose(c.handle);
}

bool InputSystem::InitControllers(bool allowBackgroundEvents) {
  if (allowBackgroundEvents) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // A failure is reported but not fatal: the keyboard and the other sources work without
  // controllers.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warn(std::string("input: controllers unavailable: ") + SDL_GetError());
    return false;
  }
  return true;
}

const InputActions& InputSystem::actions() const { return s_->actions; }

void InputSystem::SetBindings(const InputActions& actions) {
  // All actions are checked before the first is replaced, so a refused set changes nothing.
  // Actions that the set does not name keep their sources.
  for (const InputAction& a : actions.all()) {
    const InputAction* mine = s_->actions.Find(a.name);
    if (!mine || mine->kind != a.kind)
      throw std::invalid_argument("bindings name input action '" + a.name + "' that this game does not have");
  }
  for (const InputAction& a : actions.all()) s_->actions.Replace(a);
  s_->Refresh();  // a key held across the change counts by its new action from now on
}

// Arms the capture for one press. A press left over from an earlier capture is dropped, so it
// cannot be taken for the new choice.
void InputSystem::StartCapture() {
  s_->capturing = true;
  s_->captured.reset();
}

void InputSystem::StopCapture() {
  s_->capturing = false;
  s_->captured.reset();
}

bool InputSystem::Capturing() const { return s_->capturing; }

// Hands the press over once; the next call gives nothing until another capture has caught
// something.
std::optional<InputSystem::Pressed> InputSystem::TakeCapture() {
  auto p = s_->captured;
  s_->captured.reset();
  return p;
}

void InputSystem::IgnoreControllersWithoutFocus(bool ignore) { s_->controllersNeedFocus = ignore; }

// The actions as they stand at this call become the defaults of the bindings, so it belongs before
// saved choices are applied.
void InputSystem::SetControls(std::vector<ControlDef> controls) { s_->bindings.emplace(s_->actions, std::move(controls)); }

Bindings& InputSystem::bindings() {
  if (!s_->bindings) throw std::logic_error("no rebindable controls were set");
  return *s_->bindings;
}

void InputSystem::ApplyBindings() {
  // Comes before the listener, which is then told of bindings already in force. If SetBindings
  // throws, the listener is not called.
  SetBindings(bindings().actions());
  if (s_->bindingsListener) s_->bindingsListener(*s_->bindings);
}

void InputSystem::OnBindingsApplied(std::function<void(const Bindings&)> listener) { s_->bindingsListener = std::move(listener); }

void InputSystem::SetMappingsDir(std::string dir) {
  // The file name is appended directly to the folder, hence the closing slash. An empty name stays
  // empty and means there are no mappings to read.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  s_->mappingsDir = std::move(dir);
  // The new folder is read when the next controller arrives, not here.
  s_->mappingsLoaded = false;
}

int InputSystem::ControllerCount() const { return static_cast<int>(s_->controllers.size()); }

const InputSystem::RumbleAsk& InputSystem::LastRumble() const { return s_->lastRumble; }
int InputSystem::RumblesAsked() const { return s_->rumblesAsked; }

int InputSystem::Rumble(float low, float high, int milliseconds) {
  // Kept as asked, before any clamping, and also when no controller is connected.
  s_->lastRumble = {low, high, milliseconds};
  ++s_->rumblesAsked;
  // Maps 0..1 to SDL's 16-bit strength and clamps first, since a value outside that range would
  // not fit: 0.5 gives 32767, and 1.5 gives 65535 like 1.
  auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
  int took = 0;
  for (auto& c : s_->controllers)
    if (SDL_GameControllerRumble(c.handle, motor(low), motor(high), static_cast<Uint32>(std::max(milliseconds, 0))) == 0) ++took;
  // The number of controllers that accepted the rumble; 0 when none is connected or none supports
  // it.
  return took;
}

// ---- events and frames ---------------------------------------------------------------------

void InputSystem::HandleEvent(const SDL_Event& e) {
  State& s = *s_;
  switch (e.type) {
    case SDL_KEYDOWN:
      // Repeats of a held key are no new presses. This also keeps the key that opened a capture
      // from being caught by it while still held.
      if (e.key.repeat) return;
      if (s.capturing) {
        // The caught press goes no further: it never enters `keys`, so choosing a key does not
        // also trigger its action. Its later release finds nothing to erase.
        s.capturing = false;
        s.captured = Pressed{e.key.keysym.sym, -1};
        return;
      }
      s.keys.insert(e.key.keysym.sym);
      s.keysPressedSinceRead.insert(e.key.keysym.sym);
      s.Refresh();
      break;
    case SDL_KEYUP:
      s.keys.erase(e.key.keysym.sym);
      s.Refresh();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        s.focused = false;
        // Key releases are sent to the focused window only; without this a held key sticks.
        s.keys.clear();
        s.keysPressedSinceRead.clear();
        // Controller events are dropped while the focus is away, so a release would go unseen and
        // the button would stick. After the focus returns, a button counts from its next press and
        // a stick from its next movement.
        if (s.controllersNeedFocus)
          for (Controller& c : s.controllers) {
            c.buttons = {};
            c.pressedSinceRead = {};
            c.axes = {};
          }
        s.Refresh();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        s.focused = true;
      }
      break;
    // A joystick that only the user's mapping file makes a controller arrives as a joystick.
    case SDL_JOYDEVICEADDED:
    // SDL's `which` is a device index when a device arrives but an instance id when it leaves, as
    // the two calls here expect.
    case SDL_CONTROLLERDEVICEADDED: s.OpenController(e.type == SDL_JOYDEVICEADDED ? e.jdevice.which : e.cdevice.which); break;
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMOVED:
      s.CloseController(e.type == SDL_JOYDEVICEREMOVED ? e.jdevice.which : e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Stands before the capture check, so a controller that is being ignored cannot supply a
      // binding either.
      if (!s.focused && s.controllersNeedFocus) break;
      if (s.capturing && e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        s.capturing = false;
        s.captured = Pressed{-1, e.cbutton.button};
        break;
      }
      if (Controller* c = s.FindController(e.cbutton.which); c && e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        c->buttons[e.cbutton.button] = e.cbutton.state == SDL_PRESSED;
        // Stays set after the release, so a short tap of a D-pad direction still moves its axis in
        // the coming frame.
        if (e.cbutton.state == SDL_PRESSED) c->pressedSinceRead[e.cbutton.button] = true;
        s.Refresh();
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (!s.focused && s.controllersNeedFocus) break;
      if (Controller* c = s.FindController(e.caxis.which); c && e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
        c->axes[e.caxis.axis] = AxisValue(e.caxis.value);
        s.Refresh();  // a flick of the stick is a menu push
      }
      break;
    default: break;
  }
}

void InputSystem::ReadInput() {
  State& s = *s_;
  if (s.scriptActive) {
    const auto& changes = s.script.changes;
    // Applies every change that is due. Frame 0 is the first call after PlayScript. Once the list
    // is used up, the last scripted values go on holding.
    while (s.scriptNext < changes.size() && changes[s.scriptNext].frame <= s.scriptFrame) {
      const auto& c = changes[s.scriptNext++];
      if (c.kind != ScriptedChange::Kind::Action) {
        if (s.pointerSink) s.pointerSink(c);
        // Scripted pointer changes are written here under the recording's own frame number, which
        // may differ from the script's, and with or without a sink.
        if (s.recording)
          s.recorded += c.kind == ScriptedChange::Kind::Touch ? TouchLine(s.recordFrame, c.pointer, c.x, c.y)
                                                              : ReleaseLine(s.recordFrame, c.pointer);
        continue;
      }
      s.SetScripted(s.Index(c.action), c.value);
    }
    ++s.scriptFrame;
  }

  const auto& defs = s.actions.all();
  for (size_t i = 0; i < defs.size(); ++i) {
    auto& a = s.state[i];
    if (defs[i].kind == ActionKind::Button) {
      // Uses the presses noted so far, including those the script has just caused.
      State::StepButton(a);
    } else {
      a.axis = s.AxisMerged(i);
      if (a.axis == 0) a.axis = 0;  // never -0
    }
  }
  // Cleared only after the axes were read, since those presses count for this frame. The refresh
  // below then sees a tapped direction as let go, and the menu keeps its press for this frame and
  // its release for the next.
  s.keysPressedSinceRead.clear();
  for (Controller& c : s.controllers) c.pressedSinceRead = {};
  s.Refresh();  // virtual axes change without telling
  for (auto& m : s.menu) State::StepButton(m);

  if (s.recording) {
    for (size_t i = 0; i < defs.size(); ++i) {
      auto& a = s.state[i];
      // Records the merged result and not its source, so a replay needs no controller or key
      // bindings. A one-frame tap becomes a 1 in this frame and a 0 in the next.
      const float value = defs[i].kind == ActionKind::Button ? (a.held ? 1.0f : 0.0f) : a.axis;
      if (value != a.recorded) {
        s.recorded += ScriptLine(s.recordFrame, defs[i].name, value);
        a.recorded = value;
      }
    }
    // Raised after the lines are written, so pointer lines added since the last call and this
    // frame's action lines carry the same number and stay in order.
    ++s.recordFrame;
  }
  // Runs last, when all states of the frame are settled. A pointer recorded from inside it counts
  // for the next frame.
  if (s.afterRead) s.afterRead();
}

// ---- queries and sources ---------------------------------------------------------------------

float InputSystem::GetAxisRaw(std::string_view action) const { return s_->state[s_->Index(action, ActionKind::Axis)].axis; }
// Like its neighbours, gives what the last ReadInput stored, so every caller within a frame gets
// the same answer even if events arrive in between.
bool InputSystem::GetButton(std::string_view action) const { return s_->state[s_->Index(action, ActionKind::Button)].held; }
bool InputSystem::GetButtonDown(std::string_view action) const { return s_->state[s_->Index(action, ActionKind::Button)].down; }
bool InputSystem::GetButtonUp(std::string_view action) const { return s_->state[s_->Index(action, ActionKind::Button)].up; }
bool InputSystem::MenuHeld(MenuMove move) const { return s_->menu[static_cast<size_t>(move)].held; }

void InputSystem::SetVirtualAxis(std::string_view action, float value) {
  const size_t i = s_->Index(action, ActionKind::Axis);
  // A clamp alone would let NaN through, so anything not finite counts as 0. The menu learns of
  // the new value at the refresh in ReadInput.
  s_->state[i].virtualValue = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void InputSystem::SetVirtualButton(std::string_view action, bool down) {
  const size_t i = s_->Index(action, ActionKind::Button);
  s_->state[i].virtualValue = down ? 1.0f : 0.0f;
  // Refreshes at once, so a press and release between two frames are both noted.
  s_->Refresh();
}

void InputSystem::SetScripted(std::string_view action, float value) {
  // Throws before anything is changed. The value then holds until another call or a script sets
  // the action again.
  const size_t i = s_->CheckedScripted(action, value);
  s_->SetScripted(i, value == 0 ? 0.0f : value);
}

// ---- scripts and recordings ----------------------------------------------------------------

ScriptedInput InputSystem::ParseScript(std::string_view text, const std::string& fileNameForErrors) const {
  return td::ParseScript(s_->actions, text, fileNameForErrors);
}

// The path doubles as the name in error messages, which then read "path:line: fault".
ScriptedInput InputSystem::LoadScript(const std::string& path) const { return ParseScript(platform::ReadTextFile(path), path); }

void InputSystem::PlayScript(ScriptedInput script) {
  State& s = *s_;
  // Checked here too: a script built in code has not been through the parser.
  for (const auto& c : script.changes)
    if (c.kind == ScriptedChange::Kind::Action) s.CheckedScripted(c.action, c.value);
  // Values left by an earlier script are let go first, so a button it held is released. This
  // happens only after the new script passed its checks; a refused one leaves the old one playing.
  for (auto& a : s.state) a.scripted = 0;
  s.Refresh();
  s.script = std::move(script);
  s.scriptNext = 0;
  s.scriptFrame = 0;
  s.scriptActive = true;
}

// True once the last change has been applied, which can be before the game has reacted to it. Also
// true when no script was ever played.
bool InputSystem::ScriptFinished() const { return s_->scriptNext >= s_->script.changes.size(); }

void InputSystem::StartRecording() {
  s_->recording = true;
  s_->recordFrame = 0;
  s_->recorded.clear();
  // Starting from 0 means that whatever is already held or pushed is written at frame 0, so a
  // replay begins from the same state.
  for (auto& a : s_->state) a.recorded = 0;
}

// The text is kept for RecordedScript until the next StartRecording clears it.
void InputSystem::StopRecording() { s_->recording = false; }
bool InputSystem::Recording() const { return s_->recording; }
std::string InputSystem::RecordedScript() const { return s_->recorded; }

void InputSystem::SetPointerSink(PointerSink sink) { s_->pointerSink = std::move(sink); }
void InputSystem::SetAfterRead(std::function<void()> fn) { s_->afterRead = std::move(fn); }

void InputSystem::RecordPointer(const ScriptedChange& c) {
  State& s = *s_;
  // Callers may pass on every pointer change without asking first whether a recording runs.
  if (!s.recording) return;
  s.recorded += c.kind == ScriptedChange::Kind::Touch ? TouchLine(s.recordFrame, c.pointer, c.x, c.y)
                                                      : ReleaseLine(s.recordFrame, c.pointer);
}

InputSystem& Input::System() {
  // Looks the system up on each call, so it follows whichever engine is current. Without an
  // installed input system it throws instead of returning null.
  auto* s = Engine::Current().GetSystem<InputSystem>();
  if (!s) throw std::logic_error("input is not installed in this engine");
  return *s;
}

}  // namespace td

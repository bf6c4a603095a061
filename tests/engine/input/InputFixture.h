/*
 * Feeds hand-made SDL events straight into the input system and reads back what game code would
 * see. A test sends events with Key or Window, then calls Step, which runs one frame and collects
 * the actions through the static Input calls. Values change only when a frame runs, so the order
 * of Key and Step calls is the timeline of the test.
 */
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/input/InputSystem.h"

namespace td::testing {

// The game's own actions, as assets/project.json defines them.
inline nlohmann::json GameActions() {
  // W and Up appear under both Vertical and Jump, so one key press may drive two actions at once.
  return nlohmann::json::parse(R"({
    "axes": {"Horizontal": {"negative": ["Left", "A"], "positive": ["Right", "D"], "controllerAxis": "leftx",
                            "controllerNegative": ["dpleft"], "controllerPositive": ["dpright"]},
             "Vertical": {"negative": ["Down", "S"], "positive": ["Up", "W"], "controllerAxis": "lefty",
                          "controllerAxisInverted": true, "controllerNegative": ["dpdown"], "controllerPositive": ["dpup"]}},
    "buttons": {"Jump": {"keys": ["Space", "W", "Up"], "controller": ["a"]},
                "Fire1": {"keys": ["Left Ctrl", "Right Ctrl", "J"], "controller": ["x", "b"]}}})");
}

// What the game saw of the actions in one frame.
struct Seen {
  float h = 0;
  bool jumpDown = false, jump = false, jumpUp = false;
  bool fireDown = false, fire = false, fireUp = false;
  // Floats are compared exactly, so a replay must reproduce the axis value to the bit, not just
  // closely.
  bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
  // The flags print as digits in the order down, held, up: "jump 110" is a button pressed in this
  // frame and still held.
  return os << "{h=" << s.h << " jump " << s.jumpDown << s.jump << s.jumpUp << " fire " << s.fireDown << s.fire << s.fireUp
            << "}";
}

class InputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input = InputSystem::Install(*engine, GameActions());
  }

  void Key(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e;
    // SDL_Event is a union; zeroing it keeps the fields not set below from holding stray values.
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    input->HandleEvent(e);
  }
  void FocusLost() { Window(SDL_WINDOWEVENT_FOCUS_LOST); }
  void FocusGained() { Window(SDL_WINDOWEVENT_FOCUS_GAINED); }
  void Window(Uint8 event) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    input->HandleEvent(e);
  }

  Seen Now() const {
    // The order must follow the fields of Seen, as this is positional initialisation and swapped
    // bools would still compile.
    return {Input::GetAxisRaw("Horizontal"), Input::GetButtonDown("Jump"), Input::GetButton("Jump"),   Input::GetButtonUp("Jump"),
            Input::GetButtonDown("Fire1"),   Input::GetButton("Fire1"),    Input::GetButtonUp("Fire1")};
  }
  // Runs one frame and returns what the game saw in it.
  Seen Step() {
    Frames(1);
    return Now();
  }
  std::vector<Seen> Steps(int n) {
    std::vector<Seen> out;
    for (int i = 0; i < n; ++i) out.push_back(Step());
    return out;
  }

  // Not deleted here. A test that replaces the engine must install the input again and reassign
  // this pointer.
  InputSystem* input = nullptr;
};

}  // namespace td::testing

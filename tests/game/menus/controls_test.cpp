/*
 * Drives the controls screen of the main menu with synthetic SDL key events and checks what its
 * rows and message show. Each test starts from a freshly loaded menu with the panel already open.
 * A test picks a slot through a Rebind call, taps a key, then reads the labels, the live input
 * state and the JSON gathered by the bindings callback. Rows are addressed by their index in the
 * list of controls given to the input system.
 */
#include <gtest/gtest.h>

#include "engine/ui/UISystem.h"
#include "game/LevelFixture.h"
#include "game/menus/Controls.h"
#include "game/menus/Screens.h"

namespace td {
namespace {

// The main menu's controls screen over the project's actions, as the game sets it up.
class ControlsScreen : public testing::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // The order fixes the row numbers used below: 2 is jump, 3 is fire. The two moves share one
    // axis and differ only in the sign.
    input->SetControls({{"move left", "Horizontal", -1},
                        {"move right", "Horizontal", 1},
                        {"jump", "Jump", 0},
                        {"fire", "Fire1", 0},
                        {"pause", "Pause", 0}});
    input->OnBindingsApplied([this](const Bindings& b) { kept.push_back(b.ToJson()); });
    engine->LoadSceneNow("MainMenu");
    Frames(1);
    engine->Find("ControlsSwitch")->GetComponent<MenuPanel>()->Open();
    Frames(1);
    screen = engine->Find("Canvas/PanelControls")->GetComponent<ControlsCtrl>();
  }
  // A row's "Name", or the label of its "Key1", "Key2" or "Pad" button.
  std::string Row(int i, const std::string& cell) {
    // A button's text sits on its "Label" child, while "Name" carries its own: Row(2, "Key1")
    // reads ".../Rows/2/Key1/Label".
    const std::string path = "Canvas/PanelControls/Window/Rows/" + std::to_string(i) + "/" + cell;
    return engine->Find(cell == "Name" ? path : path + "/Label")->GetComponent<Text>()->Shown();
  }
  std::string Message() { return engine->Find("Canvas/PanelControls/Window/Message")->GetComponent<Text>()->Shown(); }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e;
    // Only the type and the key are set below; without this the other fields would hold
    // indeterminate values.
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    input->HandleEvent(e);
  }
  // Press and release fall in separate frames, so the screen runs a frame with the key down.
  void Tap(SDL_Keycode key) {
    Key(key, true);
    Frames(1);
    Key(key, false);
    Frames(1);
  }
  bool PanelOpen() { return engine->Find("Canvas/PanelControls")->activeSelf(); }

  ControlsCtrl* screen = nullptr;
  // Grows by one per applied change, so its size also shows that a refused or cancelled key
  // applied nothing.
  std::vector<nlohmann::json> kept;
};

TEST_F(ControlsScreen, RowsShowEachControlsTwoKeysAndPadButton) {
  const struct {
    int row;
    const char *name, *first, *second, *pad;
  } rows[] = {{0, "move left", "Left", "A", "D-pad left"},
              {2, "jump", "Space", "W, Up", "A"},
              {3, "fire", "Left Ctrl", "Right Ctrl, J", "X, B"},
              {4, "pause", "Escape", "P", "Start"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Row(r.row, "Name"), r.name);
    EXPECT_EQ(Row(r.row, "Key1"), r.first);
    EXPECT_EQ(Row(r.row, "Key2"), r.second);
    EXPECT_EQ(Row(r.row, "Pad"), r.pad);
  }
}

// The key pressed after choosing a slot becomes that slot's key, and that press does nothing
// else: Return would otherwise press the focused button again, Escape would close the screen.
TEST_F(ControlsScreen, ThePressedKeyIsBoundAndDoesNothingElse) {
  // No frame runs before the checks: the prompt and the "..." must appear within the call itself.
  screen->RebindSecondary(2);
  EXPECT_NE(Message().find("Press the second key for jump"), std::string::npos) << Message();
  EXPECT_EQ(Row(2, "Key2"), "...") << "the slot shows it is waiting";
  Tap(SDLK_RETURN);
  EXPECT_EQ(Row(2, "Key2"), "Return");
  EXPECT_EQ(Row(2, "Key1"), "Space") << "the first key stays";
  EXPECT_EQ(Row(2, "Pad"), "A");
  EXPECT_EQ(screen->Listening(), -1) << "the press that was bound did not choose a slot again";
  EXPECT_TRUE(PanelOpen());
  ASSERT_EQ(kept.size(), 1u) << "the new binding is handed on to be kept";
  // Return replaces both W and Up, since the slot's whole list is rewritten.
  EXPECT_EQ(kept[0]["buttons"]["Jump"]["keys"], nlohmann::json::array({"Space"}));
  EXPECT_EQ(kept[0]["buttons"]["Jump"]["secondaryKeys"], nlohmann::json::array({"Return"}));

  screen->RebindPrimary(0);
  Tap(SDLK_ESCAPE);
  EXPECT_EQ(Row(0, "Key1"), "Left") << "Escape keeps the old key";
  EXPECT_NE(Message().find("move left keeps Left"), std::string::npos) << Message();
  EXPECT_TRUE(PanelOpen()) << "the Escape that cancelled did not close the screen";

  screen->RebindPad(3);
  Tap(SDLK_k);
  EXPECT_EQ(Row(3, "Pad"), "X, B") << "a key does not go into the controller slot";
  EXPECT_EQ(Row(3, "Key1"), "Left Ctrl");
  // Still the one entry from Return: neither the Escape nor the refused K was handed on.
  EXPECT_EQ(kept.size(), 1u);
}

TEST_F(ControlsScreen, TheNewKeyDrivesTheActionAndTheOldOneNoLonger) {
  screen->RebindPrimary(2);
  Tap(SDLK_k);
  // The tap above was used up by the binding, so a second press is needed to see K act as Jump.
  Key(SDLK_k, true);
  Frames(1);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  Key(SDLK_k, false);
  Frames(1);
  Key(SDLK_w, true);
  Frames(1);
  EXPECT_TRUE(Input::GetButton("Jump")) << "W is still its second";
  // W must be up before the last check, or it would hold Jump by itself and hide what Space does.
  Key(SDLK_w, false);
  Key(SDLK_SPACE, true);  // last: it also presses the focused button, as Submit
  Frames(1);
  EXPECT_FALSE(Input::GetButton("Jump")) << "Space was jump's first key and is no longer";
}

TEST_F(ControlsScreen, AKeyAnotherControlHasIsSwappedAndResetGivesTheDefaultsBack) {
  screen->RebindPrimary(3);
  Tap(SDLK_SPACE);
  EXPECT_EQ(Row(3, "Key1"), "Space");
  EXPECT_EQ(Row(2, "Key1"), "Left Ctrl") << "jump takes fire's old key";
  EXPECT_NE(Message().find("Space was jump's first key, which takes Left Ctrl instead"), std::string::npos) << Message();
  // The swap changes two rows but is handed on once, as a single set of bindings.
  ASSERT_EQ(kept.size(), 1u);

  screen->RebindPrimary(3);
  Tap(SDLK_F11);
  EXPECT_EQ(Row(3, "Key1"), "Space");
  EXPECT_NE(Message().find("F11 is kept for the game itself"), std::string::npos) << Message();
  EXPECT_EQ(kept.size(), 1u);

  // Undoes both halves of the swap, and the rows must show it without a frame in between.
  screen->ResetToDefaults();
  EXPECT_EQ(Row(3, "Key1"), "Left Ctrl");
  EXPECT_EQ(Row(2, "Key1"), "Space");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1], nlohmann::json::object()) << "nothing left to keep";
}

}  // namespace
}  // namespace td

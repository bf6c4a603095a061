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
  std::string Row(int i, const char* text) {
    return engine->Find("Canvas/PanelControls/Window/Rows/" + std::to_string(i) + "/" + text)->GetComponent<Text>()->Shown();
  }
  std::string Message() { return engine->Find("Canvas/PanelControls/Window/Message")->GetComponent<Text>()->Shown(); }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    input->HandleEvent(e);
  }
  void Tap(SDL_Keycode key) {
    Key(key, true);
    Frames(1);
    Key(key, false);
    Frames(1);
  }
  bool PanelOpen() { return engine->Find("Canvas/PanelControls")->activeSelf(); }

  ControlsCtrl* screen = nullptr;
  std::vector<nlohmann::json> kept;
};

TEST_F(ControlsScreen, RowsShowEachControlsKeysAndPadButtons) {
  const struct {
    int row;
    const char *name, *keys, *pad;
  } rows[] = {{0, "move left", "Left, A", "Left stick, D-pad left"},
              {2, "jump", "Space, W, Up", "A"},
              {3, "fire", "Left Ctrl, Right Ctrl, J", "X, B"},
              {4, "pause", "Escape, P", "Start"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Row(r.row, "Name"), r.name);
    EXPECT_EQ(Row(r.row, "Keys"), r.keys);
    EXPECT_EQ(Row(r.row, "Pad"), r.pad);
  }
}

// The key pressed after choosing a row becomes the control's key, and that press does nothing
// else: Return would otherwise press the focused row again, Escape would close the screen.
TEST_F(ControlsScreen, ThePressedKeyIsBoundAndDoesNothingElse) {
  screen->Rebind(2);
  EXPECT_NE(Message().find("Press a key or a controller button for jump"), std::string::npos);
  Tap(SDLK_RETURN);
  EXPECT_EQ(Row(2, "Keys"), "Return");
  EXPECT_EQ(screen->Listening(), -1) << "the press that was bound did not choose a row again";
  EXPECT_TRUE(PanelOpen());
  ASSERT_EQ(kept.size(), 1u) << "the new binding is handed on to be kept";
  EXPECT_EQ(kept[0]["buttons"]["Jump"]["keys"], nlohmann::json::array({"Return"}));

  screen->Rebind(0);
  Tap(SDLK_ESCAPE);
  EXPECT_EQ(Row(0, "Keys"), "Left, A") << "Escape keeps the old keys";
  EXPECT_NE(Message().find("move left keeps Left, A"), std::string::npos) << Message();
  EXPECT_TRUE(PanelOpen()) << "the Escape that cancelled did not close the screen";
  EXPECT_EQ(kept.size(), 1u);
}

TEST_F(ControlsScreen, TheNewKeyDrivesTheActionAndTheOldOneNoLonger) {
  screen->Rebind(2);
  Tap(SDLK_k);
  Key(SDLK_k, true);
  Frames(1);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  Key(SDLK_k, false);
  Frames(1);
  Key(SDLK_w, true);
  Frames(1);
  EXPECT_FALSE(Input::GetButton("Jump")) << "W was jump's and is no longer";
}

TEST_F(ControlsScreen, AKeyAnotherControlHasIsRefusedAndResetGivesTheDefaultsBack) {
  screen->Rebind(3);
  Tap(SDLK_UP);
  EXPECT_EQ(Row(3, "Keys"), "Left Ctrl, Right Ctrl, J");
  EXPECT_NE(Message().find("Up is already used by jump"), std::string::npos) << Message();
  EXPECT_TRUE(kept.empty());

  screen->Rebind(3);
  Tap(SDLK_k);
  ASSERT_EQ(Row(3, "Keys"), "K");
  screen->ResetToDefaults();
  EXPECT_EQ(Row(3, "Keys"), "Left Ctrl, Right Ctrl, J");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1], nlohmann::json::object()) << "nothing left to keep";
}

}  // namespace
}  // namespace td

/*
 * Changes the keys and controller buttons of named controls at run time and checks refusals,
 * reset, saving and loading. A test passes the control list to SetControls, edits the Bindings by
 * control index, and calls ApplyBindings before pressing keys to see the effect in a frame.
 * BindKey and BindButton return an empty string on success and a message for the player on
 * refusal.
 */
#include <gtest/gtest.h>

#include "engine/input/InputFixture.h"

namespace td {
namespace {

using Rebinding = testing::InputTest;

// The last value picks the half of an axis, -1 or 1, and must be 0 for a button. Left and right
// are thus two controls that share the one action Horizontal.
std::vector<ControlDef> Controls() {
  return {{"move left", "Horizontal", -1}, {"move right", "Horizontal", 1}, {"jump", "Jump", 0}, {"fire", "Fire1", 0}};
}
// Positions in the list from Controls(), so reordering that list means changing these too.
constexpr size_t kLeft = 0, kJump = 2, kFire = 3;

TEST_F(Rebinding, NewKeyWorksAndTheOldOneNoLonger) {
  input->SetControls(Controls());
  Bindings& b = input->bindings();
  EXPECT_EQ(b.BindKey(kJump, SDLK_k), "");
  input->ApplyBindings();
  Key(SDLK_SPACE, true);
  EXPECT_FALSE(Step().jump) << "Space was jump's and is no longer";
  Key(SDLK_SPACE, false);
  Key(SDLK_k, true);
  EXPECT_TRUE(Step().jumpDown);
  Key(SDLK_k, false);

  EXPECT_EQ(b.BindKey(kLeft, SDLK_q), "");
  input->ApplyBindings();
  Key(SDLK_q, true);
  EXPECT_EQ(Step().h, -1);
  Key(SDLK_q, false);
  Key(SDLK_LEFT, true);
  EXPECT_EQ(Step().h, 0) << "the right-hand keys of the axis stay, the old left one is gone";
}

TEST_F(Rebinding, ASharedOrReservedKeyIsRefusedAndChangesNothing) {
  input->SetControls(Controls());
  Bindings& b = input->bindings();
  // The conflicts come from the default keys: Space belongs to Jump, and A is the second key of
  // the negative half of Horizontal.
  const struct {
    size_t control;
    SDL_Keycode key;
    const char* says;
  } cases[] = {{kFire, SDLK_SPACE, "Space is already used by jump"},
               {kJump, SDLK_a, "A is already used by move left"},
               {kJump, SDLK_ESCAPE, "Escape is kept for the game itself"},
               {kJump, SDLK_F11, "is kept for the game itself"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_NE(b.BindKey(c.control, c.key).find(c.says), std::string::npos);
    EXPECT_FALSE(b.Changed());
  }
  EXPECT_EQ(b.BindKey(kJump, SDLK_SPACE), "") << "a control may take back a key it already has";
  // Binding replaces the control's whole key list: the default Space, W, Up has shrunk to the one
  // key chosen.
  EXPECT_EQ(b.KeyNames(kJump), "Space");
  EXPECT_NE(b.BindButton(kFire, SDL_CONTROLLER_BUTTON_A).find("A is already used by jump"), std::string::npos);
  EXPECT_NE(b.BindButton(kFire, SDL_CONTROLLER_BUTTON_BACK).find("Back is kept"), std::string::npos);
  EXPECT_EQ(b.BindButton(kFire, SDL_CONTROLLER_BUTTON_Y), "");
  EXPECT_EQ(b.ButtonNames(kFire), "Y");
  EXPECT_EQ(b.ButtonNames(kLeft), "Left stick, D-pad left");
}

TEST_F(Rebinding, ResetGivesBackTheProjectKeys) {
  input->SetControls(Controls());
  Bindings& b = input->bindings();
  ASSERT_EQ(b.BindKey(kJump, SDLK_k), "");
  input->ApplyBindings();
  b.ResetToDefaults();
  // The reset edits the Bindings, so it is applied like any other change before the key press
  // below checks it in a frame.
  input->ApplyBindings();
  EXPECT_FALSE(b.Changed());
  EXPECT_EQ(b.ToJson(), nlohmann::json::object());
  Key(SDLK_SPACE, true);
  EXPECT_TRUE(Step().jumpDown);
}

TEST_F(Rebinding, SavedChoicesRoundTripAndBadOnesKeepTheDefaults) {
  input->SetControls(Controls());
  int told = 0;
  nlohmann::json saved;
  // The callback holds references to told and saved, so both must outlive the last ApplyBindings.
  // Two edits followed by one apply make one call.
  input->OnBindingsApplied([&](const Bindings& b) {
    ++told;
    saved = b.ToJson();
  });
  ASSERT_EQ(input->bindings().BindKey(kJump, SDLK_k), "");
  ASSERT_EQ(input->bindings().BindButton(kLeft, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "");
  input->ApplyBindings();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(saved["buttons"]["Jump"]["keys"], nlohmann::json::array({"K"}));
  EXPECT_FALSE(saved["buttons"].contains("Fire1")) << "only what changed is kept";

  // Saved data holds differences only, so it is loaded over the same defaults and control list it
  // was made from.
  Bindings other(InputActions::FromJson(testing::GameActions()), Controls());
  EXPECT_TRUE(other.Load(saved).empty());
  EXPECT_EQ(other.KeyNames(kJump), "K");
  // A new button replaces the D-pad button but leaves the stick: "Left stick, D-pad left" becomes
  // "Left stick, LB".
  EXPECT_EQ(other.ButtonNames(kLeft), "Left stick, LB");
  EXPECT_EQ(other.KeyNames(kLeft), "Left, A") << "keys of the same control stay";

  // The last case is well formed but clashes with a default: J already fires, so giving it to Jump
  // would make two controls share it.
  const struct {
    const char* name;
    const char* json;
    const char* says;
  } bad[] = {
      {"damaged", R"({"buttons": {"Jump": {"keys": ["NoSuchKey"]}}})", "NoSuchKey"},
      {"unknown action", R"({"buttons": {"Dance": {"keys": ["K"]}}})", "Dance"},
      {"shared key", R"({"buttons": {"Jump": {"keys": ["J"]}}})", "J is bound to both jump and fire"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    Bindings b(InputActions::FromJson(testing::GameActions()), Controls());
    const auto warnings = b.Load(nlohmann::json::parse(c.json));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
    EXPECT_FALSE(b.Changed());
  }
}

TEST_F(Rebinding, ControlsMustNameTheProjectActions) {
  // The bindings do not exist until SetControls has been called, so this check has to come first.
  EXPECT_THROW(input->bindings(), std::logic_error);
  EXPECT_THROW(input->SetControls({{"dance", "Dance", 0}}), std::invalid_argument);
  EXPECT_THROW(input->SetControls({{"move", "Horizontal", 0}}), std::invalid_argument);
  EXPECT_THROW(input->SetControls({{"jump", "Jump", 1}}), std::invalid_argument);
}

}  // namespace
}  // namespace td

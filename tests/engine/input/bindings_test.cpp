/*
 * Checks how the keys and pad buttons of named controls can be changed, saved and loaded again. A
 * control pairs a label with a project action, and its bindings sit in a first key slot, a second
 * key slot and a pad slot. The tests edit the Bindings object that the input system hands out,
 * read it back through SlotNames or ToJson, and call ApplyBindings before expecting key events to
 * follow the edit. SetControls has to come before bindings(), which throws otherwise. Loading is
 * tried on separate Bindings objects built from the same project actions, so nothing carries over
 * from the edited one.
 */
#include <gtest/gtest.h>

#include "engine/input/InputFixture.h"

namespace td {
namespace {

using Rebinding = testing::InputTest;

// The number is the direction on an axis, -1 or 1, and 0 for a button; SetControls throws on other
// pairings. The order matters, since the tests address controls by their index here.
std::vector<ControlDef> Controls() {
  return {{"move left", "Horizontal", -1}, {"move right", "Horizontal", 1}, {"jump", "Jump", 0}, {"fire", "Fire1", 0}};
}
// Positions in Controls(), to be changed along with it. Index 1, move right, has no constant and
// is written as a plain 1 below.
constexpr size_t kLeft = 0, kJump = 2, kFire = 3;

constexpr BindSlot kFirst = BindSlot::Primary, kSecond = BindSlot::Secondary;

// Jump shows the split: of its three keys, Space fills the first slot and W and Up share the
// second. A slot can therefore hold several keys, which its name lists with commas.
TEST_F(Rebinding, DefaultsSplitTheProjectKeysIntoFirstAndSecond) {
  input->SetControls(Controls());
  const Bindings& b = input->bindings();
  const struct {
    size_t control;
    const char *first, *second, *pad;
  } rows[] = {{kLeft, "Left", "A", "D-pad left"}, {kJump, "Space", "W, Up", "A"}, {kFire, "Left Ctrl", "Right Ctrl, J", "X, B"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.first);
    EXPECT_EQ(b.SlotNames(r.control, kFirst), r.first);
    EXPECT_EQ(b.SlotNames(r.control, kSecond), r.second);
    EXPECT_EQ(b.SlotNames(r.control, BindSlot::Pad), r.pad);
  }
  // SlotNames gave only the d-pad button for the pad slot; ButtonNames also lists the stick bound
  // to the axis.
  EXPECT_EQ(b.ButtonNames(kLeft), "Left stick, D-pad left") << "the stick drives it too";
  EXPECT_FALSE(b.Changed());
}

// Each slot is rebound on its own: the other two of the control keep what they had, and the
// action answers to exactly the new set.
TEST_F(Rebinding, OneSlotChangesAndTheOtherTwoStay) {
  input->SetControls(Controls());
  Bindings& b = input->bindings();
  // BindKey edits the bindings, and ApplyBindings then brings the change to the running input, so
  // it must come before the key events below.
  EXPECT_TRUE(b.BindKey(kJump, kFirst, SDLK_k).done);
  input->ApplyBindings();
  EXPECT_EQ(b.SlotNames(kJump, kSecond), "W, Up");
  EXPECT_EQ(b.SlotNames(kJump, BindSlot::Pad), "A");
  Key(SDLK_SPACE, true);
  EXPECT_FALSE(Step().jump) << "Space was jump's first key and is no longer";
  Key(SDLK_SPACE, false);
  // K is the new first key and W an untouched second one. The Step after each release gives the
  // key-up its own frame, so the next key starts from a released jump.
  for (SDL_Keycode k : {SDLK_k, SDLK_w}) {
    Key(k, true);
    EXPECT_TRUE(Step().jumpDown) << SDL_GetKeyName(k);
    Key(k, false);
    Step();
  }

  // L replaces both W and Up, because binding a slot replaces its whole content. The names show
  // the edits at once, without ApplyBindings.
  EXPECT_TRUE(b.BindKey(kJump, kSecond, SDLK_l).done);
  EXPECT_TRUE(b.BindButton(kJump, SDL_CONTROLLER_BUTTON_Y).done);
  EXPECT_EQ(b.SlotNames(kJump, kFirst), "K");
  EXPECT_EQ(b.SlotNames(kJump, kSecond), "L");
  EXPECT_EQ(b.SlotNames(kJump, BindSlot::Pad), "Y");

  // No other control has Q, so nothing is swapped and A is simply dropped from the slot.
  EXPECT_TRUE(b.BindKey(kLeft, kSecond, SDLK_q).done);
  input->ApplyBindings();
  Key(SDLK_q, true);
  EXPECT_EQ(Step().h, -1);
  Key(SDLK_q, false);
  Key(SDLK_a, true);
  EXPECT_EQ(Step().h, 0) << "A was move left's second key";
  Key(SDLK_a, false);
  Key(SDLK_LEFT, true);
  EXPECT_EQ(Step().h, -1) << "its first key stays";
  EXPECT_EQ(b.KeyNames(1), "Right, D") << "the other side of the axis stays";
}

// A key or button another slot has moves to the chosen slot, and that slot takes the chosen
// one's old keys where the key was: nothing is left unbound and no two slots share.
TEST_F(Rebinding, ATakenKeySwapsAndAReservedOneIsRefused) {
  input->SetControls(Controls());
  Bindings& b = input->bindings();
  BindResult r = b.BindKey(kFire, kFirst, SDLK_SPACE);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.note, "Space was jump's first key, which takes Left Ctrl instead");
  EXPECT_EQ(b.SlotNames(kFire, kFirst), "Space");
  EXPECT_EQ(b.SlotNames(kJump, kFirst), "Left Ctrl");

  // Only the key that was taken is replaced: Up leaves "W, Up" and move left's old first key,
  // Left, goes in at its place, giving "W, Left".
  r = b.BindKey(kLeft, kFirst, SDLK_UP);  // one of jump's two second keys
  EXPECT_TRUE(r.done);
  EXPECT_EQ(b.SlotNames(kJump, kSecond), "W, Left") << r.note;

  // Left Ctrl reached jump's first slot through the swap with fire above. It now moves to the
  // second slot, and both keys held there, W and Left, go to the first.
  r = b.BindKey(kJump, kSecond, SDLK_LCTRL);  // within one control: first and second swap
  EXPECT_EQ(b.SlotNames(kJump, kSecond), "Left Ctrl");
  EXPECT_EQ(b.SlotNames(kJump, kFirst), "W, Left") << r.note;

  // Pad buttons swap by the same rule: fire takes A, and jump receives both of fire's old buttons,
  // X and B.
  r = b.BindButton(kFire, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(b.SlotNames(kFire, BindSlot::Pad), "A");
  EXPECT_EQ(b.SlotNames(kJump, BindSlot::Pad), "X, B") << r.note;

  // A copy, not a reference: b stays live, and the refusals below are compared with this state.
  const Bindings before = b;
  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_F11, SDLK_F3}) {
    SCOPED_TRACE(SDL_GetKeyName(k));
    r = b.BindKey(kJump, kFirst, k);
    EXPECT_FALSE(r.done);
    EXPECT_NE(r.note.find("is kept for the game itself"), std::string::npos) << r.note;
  }
  r = b.BindButton(kFire, SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(b.ToJson(), before.ToJson()) << "a refusal changes nothing";
  EXPECT_TRUE(b.BindKey(kJump, kSecond, SDLK_LCTRL).done) << "a slot may take back the key it has";
  EXPECT_EQ(b.ToJson(), before.ToJson());
}

// The changed binding is applied first, so Up has really stopped working for jump before the reset
// has to bring it back. ToJson gives an empty object because it holds only differences from the
// project's bindings.
TEST_F(Rebinding, ResetGivesBackTheProjectKeys) {
  input->SetControls(Controls());
  Bindings& b = input->bindings();
  ASSERT_TRUE(b.BindKey(kJump, kSecond, SDLK_k).done);
  input->ApplyBindings();
  b.ResetToDefaults();
  input->ApplyBindings();
  EXPECT_FALSE(b.Changed());
  EXPECT_EQ(b.ToJson(), nlohmann::json::object());
  Key(SDLK_UP, true);
  EXPECT_TRUE(Step().jumpDown);
}

TEST_F(Rebinding, SavedChoicesRoundTripAndOldFilesStillLoad) {
  input->SetControls(Controls());
  int told = 0;
  nlohmann::json saved;
  // The callback runs on ApplyBindings, not on each edit: three binds and one apply leave told at
  // 1.
  input->OnBindingsApplied([&](const Bindings& b) {
    ++told;
    saved = b.ToJson();
  });
  Bindings& mine = input->bindings();
  ASSERT_TRUE(mine.BindKey(kJump, kSecond, SDLK_k).done);
  ASSERT_TRUE(mine.BindKey(kLeft, kFirst, SDLK_k).done);  // out of jump's second slot: Left takes its place
  ASSERT_TRUE(mine.BindButton(kLeft, SDL_CONTROLLER_BUTTON_LEFTSHOULDER).done);
  input->ApplyBindings();
  EXPECT_EQ(told, 1);
  // K went to jump's second slot in place of W and Up, then on to move left's first slot, whose
  // Left came back in exchange. Hence jump saves Space and Left, and the axis saves K and A.
  EXPECT_EQ(saved["buttons"]["Jump"]["keys"], nlohmann::json::array({"Space"}));
  EXPECT_EQ(saved["buttons"]["Jump"]["secondaryKeys"], nlohmann::json::array({"Left"}));
  EXPECT_EQ(saved["axes"]["Horizontal"]["negative"], nlohmann::json::array({"K"}));
  EXPECT_EQ(saved["axes"]["Horizontal"]["negativeSecondary"], nlohmann::json::array({"A"}));
  EXPECT_FALSE(saved["buttons"].contains("Fire1")) << "only what changed is kept";

  // A fresh object with the project's defaults, so whatever matches afterwards must have come from
  // the saved JSON.
  Bindings other(InputActions::FromJson(testing::GameActions()), Controls());
  EXPECT_TRUE(other.Load(saved).empty());
  EXPECT_EQ(other.ToJson(), saved);
  for (size_t c = 0; c < Controls().size(); ++c)
    for (BindSlot s : {kFirst, kSecond, BindSlot::Pad}) {
      SCOPED_TRACE(c);
      EXPECT_EQ(other.SlotNames(c, s), mine.SlotNames(c, s));
    }
  EXPECT_EQ(other.actions().Find("Horizontal")->controllerAxis, SDL_CONTROLLER_AXIS_LEFTX) << "the stick stays";

  // A slot left empty round-trips as empty, not as the other slot's keys moved up.
  Bindings emptied(InputActions::FromJson(testing::GameActions()), {{"jump", "Jump", 0}});
  // An explicit secondaryKeys list is what keeps the empty first slot empty. Without that field,
  // as in the older files below, the first entry of keys fills the first slot and the rest go to
  // the second.
  ASSERT_TRUE(emptied.Load(nlohmann::json::parse(R"({"buttons": {"Jump": {"keys": [], "secondaryKeys": ["K"]}}})")).empty());
  EXPECT_EQ(emptied.SlotNames(0, kFirst), "");
  EXPECT_EQ(emptied.SlotNames(0, kSecond), "K");

  // Files of earlier versions list all of a control's keys together: the first is its first key.
  const struct {
    const char* json;
    const char *first, *second, *pad;
  } old[] = {{R"({"buttons": {"Jump": {"keys": ["K"], "controller": ["a"]}}})", "K", "", "A"},
             {R"({"buttons": {"Jump": {"keys": ["Space", "W", "Up"], "controller": ["y"]}}})", "Space", "W, Up", "Y"},
             {R"({"axes": {"Horizontal": {"negative": ["Q", "Z"], "positive": ["Right", "D"], "controllerAxis": "leftx",
                  "controllerNegative": ["dpleft"], "controllerPositive": ["dpright"]}}})",
              "Q", "Z", "D-pad left"}};
  for (const auto& c : old) {
    SCOPED_TRACE(c.json);
    Bindings b(InputActions::FromJson(testing::GameActions()), Controls());
    EXPECT_TRUE(b.Load(nlohmann::json::parse(c.json)).empty());
    // The expected pad name tells the rows apart: only the axis row expects "D-pad left", the
    // others are about jump.
    const size_t control = c.pad == std::string("D-pad left") ? kLeft : kJump;
    EXPECT_EQ(b.SlotNames(control, kFirst), c.first);
    EXPECT_EQ(b.SlotNames(control, kSecond), c.second);
    EXPECT_EQ(b.SlotNames(control, BindSlot::Pad), c.pad);
  }
}

// Each entry has one fault and must give exactly one warning. The faulty action is dropped whole:
// with "damaged second keys" the valid K is not kept either. A key clash is also refused here,
// where BindKey would swap: J belongs to fire's second slot, so jump cannot load it.
TEST_F(Rebinding, BadSavedChoicesKeepTheDefaults) {
  const struct {
    const char* name;
    const char* json;
    const char* says;
  } bad[] = {
      {"damaged", R"({"buttons": {"Jump": {"keys": ["NoSuchKey"]}}})", "NoSuchKey"},
      {"damaged second keys", R"({"buttons": {"Jump": {"keys": ["K"], "secondaryKeys": ["Nope"]}}})", "Nope"},
      {"second keys not a list", R"({"buttons": {"Jump": {"keys": ["K"], "secondaryKeys": "L"}}})", "secondaryKeys"},
      {"axis field on a button", R"({"buttons": {"Jump": {"keys": ["K"], "negativeSecondary": []}}})", "negativeSecondary"},
      {"unknown action", R"({"buttons": {"Dance": {"keys": ["K"]}}})", "Dance"},
      {"shared key", R"({"buttons": {"Jump": {"keys": ["J"]}}})", "J is bound to both jump and fire"},
      {"shared within a control", R"({"buttons": {"Jump": {"keys": ["K"], "secondaryKeys": ["K"]}}})",
       "K is bound twice to jump"},
      {"shared button", R"({"buttons": {"Jump": {"keys": ["K"], "controller": ["x"]}}})", "x is bound to both jump and fire"},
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

// This runs without SetControls at first, so bindings() has nothing to give and throws. The rest
// are an action the project lacks, an axis without a direction and a button with one.
TEST_F(Rebinding, ControlsMustNameTheProjectActions) {
  EXPECT_THROW(input->bindings(), std::logic_error);
  EXPECT_THROW(input->SetControls({{"dance", "Dance", 0}}), std::invalid_argument);
  EXPECT_THROW(input->SetControls({{"move", "Horizontal", 0}}), std::invalid_argument);
  EXPECT_THROW(input->SetControls({{"jump", "Jump", 1}}), std::invalid_argument);
}

}  // namespace
}  // namespace td

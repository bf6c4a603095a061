#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIFixture.h"

namespace td {
namespace {

// A screen of four buttons in a focus group: A (-200, 0), B (0, 0), C (200, 0) and D (0, -150),
// with B focused first and C as the Cancel button; E sits under a shield and is out of reach.
// A second group, Popup, with its own button P, can be shown over them.
class FocusNavigation : public testing::UITest {
 protected:
  void SetUp() override {
    // The base must run first: it registers the component types the scene names and installs the
    // UI system that Focused() reads.
    UITest::SetUp();
    input = InputSystem::Install(*engine, Json::parse(R"({
      "axes": {"Horizontal": {"negative": ["Left"], "positive": ["Right"]},
               "Vertical": {"negative": ["Down"], "positive": ["Up"]}},
      "buttons": {"Submit": {"keys": ["Return"]}, "Cancel": {"keys": ["Escape"]}}})"));
    // The shield comes after E among the siblings and so lies over it, its 120-unit square
    // covering E's 80-unit one. With the canvas centre at (400, 240), A is at (200, 240) and C at
    // (600, 240) for the pointer tests.
    Load(R"([{"name": "Log", "components": [{"type": "Recorder"}]},
             {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
               {"name": "Menu", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                 {"type": "FocusGroup", "fields": {"firstSelected": "Canvas/Menu/B:Button", "cancelButton": "Canvas/Menu/C:Button"}}],
                "children": [)" +
         ButtonJson("A", {-200, 0}, {80, 80}) + "," + ButtonJson("B", {0, 0}, {80, 80}) + "," +
         ButtonJson("C", {200, 0}, {80, 80}) + "," + ButtonJson("D", {0, -150}, {80, 80}) + "," +
         ButtonJson("E", {0, 150}, {80, 80}) + R"(,
                 {"name": "Shield", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 150], "sizeDelta": [120, 120]}},
                   {"type": "Image"}]}]},
               {"name": "Popup", "active": false, "components": [{"type": "RectTransform", "fields": {"sizeDelta": [300, 200]}},
                 {"type": "Image"}, {"type": "FocusGroup"}], "children": [)" +
         ButtonJson("P", {0, 0}, {80, 80}) + "]}]}]");
  }
  // Holds a key for `frames` frames, then lets go for one.
  void Tap(SDL_Keycode key, int frames = 1) {
    // The closing frame with the key up lets the release be seen, so the next tap of the same key
    // counts as a new press.
    Key(key, true);
    Frames(frames);
    Key(key, false);
    Frames(1);
  }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // Only the keycode is filled in, which is what the key names in the bindings have to match.
    e.key.keysym.sym = key;
    engine->HandleEvent(e);
  }
  std::string Focused() { return ui->Focused() ? ui->Focused()->gameObject()->name : "none"; }

  InputSystem* input = nullptr;
};

TEST_F(FocusNavigation, ArrowsMoveTheFocusToTheNearestButtonThatWay) {
  Frames(1);
  EXPECT_EQ(Focused(), "B");
  const struct {
    SDL_Keycode key;
    const char* to;
  } steps[] = {{SDLK_RIGHT, "C"}, {SDLK_RIGHT, "C"} /* nothing further */, {SDLK_LEFT, "B"}, {SDLK_LEFT, "A"},
               {SDLK_DOWN, "D"},  {SDLK_UP, "B"} /* E is shielded */,      {SDLK_UP, "B"}};
  // The steps form one path, each starting where the last ended, so their order matters. From D,
  // for example, Up reaches B at (0, 0), straight above and nearer than A or C.
  for (const auto& s : steps) {
    Tap(s.key);
    EXPECT_EQ(Focused(), s.to) << SDL_GetKeyName(s.key);
  }
  // A held direction steps once, then repeats after 0.4 s.
  Tap(SDLK_LEFT, 20);  // from B: one step in a third of a second
  EXPECT_EQ(Focused(), "A");
  // The steps go from A to B at once and to C at 0.4 s. C is the end of the row, so any further
  // repeat would not show.
  Tap(SDLK_RIGHT, 30);  // half a second: one step and one repeat
  EXPECT_EQ(Focused(), "C");
}

TEST_F(FocusNavigation, AKeyPressedAndLetGoBetweenTwoFramesCountsOnce) {
  Frames(1);
  const struct {
    SDL_Keycode key;
    const char* focus;
    const char* log;
  } steps[] = {{SDLK_RIGHT, "C", ""}, {SDLK_LEFT, "B", ""}, {SDLK_LEFT, "A", ""},          {SDLK_RIGHT, "B", ""},
               {SDLK_DOWN, "D", ""},  {SDLK_UP, "B", ""},   {SDLK_RETURN, "B", "click:B"}, {SDLK_ESCAPE, "B", "click:B click:C"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(SDL_GetKeyName(s.key));
    Key(s.key, true);
    Key(s.key, false);  // the same batch of events
    Frames(30);         // and no repeat: the key is up
    EXPECT_EQ(Focused(), s.focus);
    EXPECT_EQ(rec()->log, s.log);
  }
}

// A push that comes and goes between two frames (a 12 ms tap) still moves the focus, as a button
// press does; so does a scripted push held for one frame.
TEST_F(FocusNavigation, AOneFramePressMovesTheFocus) {
  Frames(1);
  Key(SDLK_RIGHT, true);
  Key(SDLK_RIGHT, false);
  Frames(1);
  EXPECT_EQ(Focused(), "C");
  Frames(1);
  EXPECT_EQ(Focused(), "C") << "one step, not a held direction";
  input->SetScripted("Horizontal", -1);
  Frames(1);
  input->SetScripted("Horizontal", 0);
  Frames(1);
  EXPECT_EQ(Focused(), "B");
}

// The menus keep the arrow keys whatever the game's bindings are, and take the bound keys too.
TEST_F(FocusNavigation, MenusKeepTheArrowsWhenTheMovesAreRebound) {
  InputActions rebound = input->actions();
  InputAction h = *rebound.Find("Horizontal");
  h.negativeKeys = {SDLK_j};
  h.positiveKeys = {SDLK_l};
  rebound.Replace(h);
  input->SetBindings(rebound);
  Frames(1);
  Tap(SDLK_LEFT);
  EXPECT_EQ(Focused(), "A");
  Tap(SDLK_l);
  EXPECT_EQ(Focused(), "B");
}

// Moves go to the nearest button that way: a button in line (the same row or column) before one
// off to the side, and of two as near, back to where the last move came from.
TEST_F(FocusNavigation, MovesGoToTheNearestButtonInTheDirectionPressed) {
  // Rows over a pair of wide buttons (the controls screen), and a staggered grid (the level select).
  Load(R"([{"name": "Screen", "components": [{"type": "Canvas"}], "children": [
    {"name": "G", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "FocusGroup", "fields": {"firstSelected": "Screen/G/Reset:Button"}}], "children": [)" +
       ButtonJson("Row", {0, -76}, {680, 38}) + "," + ButtonJson("Reset", {-150, -128}, {280, 42}) + "," +
       ButtonJson("Back", {150, -128}, {280, 42}) + "," + ButtonJson("L1", {-270, 90}, {72, 72}) + "," +
       ButtonJson("L2", {-180, 90}, {72, 72}) + "," + ButtonJson("L8", {-225, 20}, {72, 72}) + "," +
       ButtonJson("L9", {-135, 20}, {72, 72}) + "]}]}]");
  engine->Find("Canvas")->SetActive(false);  // the fixture's screen
  Frames(1);
  ASSERT_EQ(Focused(), "Reset");
  const struct {
    SDL_Keycode key;
    const char* to;
  } steps[] = {{SDLK_RIGHT, "Back"} /* not the row above */,
               {SDLK_RIGHT, "Back"} /* the row is no further right */,
               {SDLK_UP, "Row"},
               {SDLK_UP, "L9"} /* the nearer of two in line */,
               {SDLK_UP, "L2"} /* in line, before L1 off to the side */,
               {SDLK_LEFT, "L1"},
               {SDLK_DOWN, "L8"},
               {SDLK_UP, "L1"},
               {SDLK_RIGHT, "L2"},
               {SDLK_DOWN, "L8"} /* L8 and L9 as near: the first */,
               {SDLK_UP, "L2"} /* L1 and L2 as near: back where it came from */,
               {SDLK_DOWN, "L8"},
               {SDLK_RIGHT, "L9"}};
  for (const auto& s : steps) {
    Tap(s.key);
    EXPECT_EQ(Focused(), s.to) << SDL_GetKeyName(s.key);
  }
}

TEST_F(FocusNavigation, NotInteractableButtonsAreSkipped) {
  ButtonNamed("Canvas/Menu/C")->interactable = false;
  Frames(1);
  Tap(SDLK_RIGHT);
  EXPECT_EQ(Focused(), "B");
  ButtonNamed("Canvas/Menu/B")->interactable = false;
  Frames(1);
  // A takes over although D is nearer to B, 150 units against 200, so this choice is not made by
  // distance.
  EXPECT_EQ(Focused(), "A") << "a focused button that stops being usable hands the focus on";
}

TEST_F(FocusNavigation, SubmitClicksTheFocusedButtonAndCancelTheCancelButton) {
  Frames(1);
  Tap(SDLK_RETURN);
  // Submit logs a click alone, without the press and release that a pointer produces.
  EXPECT_EQ(rec()->log, "click:B");
  Key(SDLK_ESCAPE, true);
  Frames(1);
  // The flag holds for the frame in which navigation used the key and is down again after the next
  // one.
  EXPECT_TRUE(ui->NavigationTookPress());
  Key(SDLK_ESCAPE, false);
  Frames(1);
  EXPECT_FALSE(ui->NavigationTookPress());
  EXPECT_EQ(rec()->log, "click:B click:C");
}

TEST_F(FocusNavigation, AGroupShownOverAnotherTakesTheKeysUntilItCloses) {
  Frames(1);
  // Moves the focus off the group's first button, so that finding A again at the end proves the
  // focus was remembered and not reset to B.
  Tap(SDLK_LEFT);
  ASSERT_EQ(Focused(), "A");
  // Popup is the canvas's second child, taken by index here while it is still inactive.
  engine->Find("Canvas")->transform()->children()[1]->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(ui->CurrentGroup()->gameObject()->name, "Popup");
  EXPECT_EQ(Focused(), "P");
  Tap(SDLK_LEFT);
  Tap(SDLK_RETURN);
  EXPECT_EQ(rec()->log, "click:P");
  Tap(SDLK_ESCAPE);  // the popup has no Cancel button
  // Escape must not fall through to the menu underneath, whose Cancel button would have logged a
  // click on C.
  EXPECT_EQ(rec()->log, "click:P");
  engine->Find("Canvas/Popup")->SetActive(false);
  Frames(1);
  EXPECT_EQ(Focused(), "A") << "the screen under it keeps its focus";
}

TEST_F(FocusNavigation, ReportListsTheCurrentScreensButtons) {
  Frames(1);
  const auto d = ui->ScreenReport();
  EXPECT_EQ(d["screen"], "Canvas/Menu");
  ASSERT_EQ(d["buttons"].size(), 5u);
  EXPECT_EQ(d["buttons"][1]["path"], "Canvas/Menu/B");
  EXPECT_TRUE(d["buttons"][1]["focused"].get<bool>());
  EXPECT_FALSE(d["buttons"][0]["focused"].get<bool>());
  // Where a finger taps it, in window points from the top-left: B is 80 wide at the centre.
  EXPECT_EQ(d["buttons"][1]["rect"].dump(), "[360.0,200.0,80.0,80.0]");
  EXPECT_EQ(d["buttons"][3]["rect"].dump(), "[360.0,350.0,80.0,80.0]") << "D is 150 below B";
  // On a screen of two pixels a point, the same points.
  Screen::Set(1600, 960, 2.0f);
  Frames(1);
  EXPECT_EQ(ui->ScreenReport()["buttons"][1]["rect"].dump(), "[360.0,200.0,80.0,80.0]");
  Screen::Reset();
}

TEST_F(FocusNavigation, ScriptedPointerLinesPressButtonsLikeFingers) {
  // A second Touch line for a pointer already down moves it, so frame 2 logs no second press. The
  // first two frames play script frames 0 and 1, and the next five play 2 to 6.
  input->PlayScript(
      input->ParseScript("0 Touch 1 200 240\n2 Touch 1 205 245\n3 Release 1\n5 Touch 0 600 240\n6 Release 0\n", "t.input"));
  Frames(2);
  EXPECT_EQ(rec()->log, "press:A");
  Frames(5);
  EXPECT_EQ(rec()->log, "press:A release:A click:A press:C release:C click:C");
  EXPECT_TRUE(ui->TouchSeen()) << "finger 1 is a touch; the mouse (0) alone would not show touch controls";
}

TEST_F(FocusNavigation, RealPointersAreRecordedInCanvasUnits) {
  input->StartRecording();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 200;
  e.button.y = 240;
  engine->HandleEvent(e);
  Frames(2);
  // The same event is reused, so the release keeps the button and position of the press.
  e.type = SDL_MOUSEBUTTONUP;
  engine->HandleEvent(e);
  Frames(1);
  // The mouse is recorded as pointer 0, and each line carries the number of frames run since
  // recording began: none for the press, two for the release.
  EXPECT_EQ(input->RecordedScript(), "0 Touch 0 200 240\n2 Release 0\n");
  EXPECT_EQ(rec()->log, "press:A release:A click:A");
  // The recording plays back to the same clicks.
  rec()->log.clear();
  input->StopRecording();
  input->PlayScript(input->ParseScript(input->RecordedScript(), "rec.input"));
  Frames(4);
  EXPECT_EQ(rec()->log, "press:A release:A click:A");
}

TEST_F(FocusNavigation, RecordedFingersTakeTheSmallestFreeId) {
  input->StartRecording();
  auto finger = [&](Uint32 type, SDL_FingerID id, float x) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window, so 200 becomes 0.25, and 0.5 down a
    // 480-unit height is 240.
    e.tfinger.x = x / 800.0f;
    e.tfinger.y = 0.5f;
    engine->HandleEvent(e);
  };
  finger(SDL_FINGERDOWN, 1000, 200);
  finger(SDL_FINGERDOWN, 1001, 600);
  Frames(1);
  finger(SDL_FINGERUP, 1000, 200);
  // Finger 1000 has just lifted and freed id 1, so this one takes 1 and not 3. Fingers count from
  // 1 because 0 is the mouse.
  finger(SDL_FINGERDOWN, 1005, 400);
  Frames(1);
  EXPECT_EQ(input->RecordedScript(), "0 Touch 1 200 240\n0 Touch 2 600 240\n1 Release 1\n1 Touch 1 400 240\n");
}

TEST(PointerScriptLines, BadLinesNameTheFaultAndLine) {
  // Jump has to be a known button, or the last case would fail on its first line instead of on the
  // frame order in its second.
  const InputActions actions = InputActions::FromJson(Json::parse(R"({"buttons": {"Jump": {"keys": ["Space"]}}})"));
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"0 Touch 1 10\n", "t:1: expected FRAME Touch ID X Y"}, {"0 Touch -1 10 10\n", "t:1: bad pointer id '-1'"},
      {"0 Touch 1 ten 10\n", "t:1: bad point 'ten 10'"},      {"0 Release\n", "t:1: expected FRAME Release ID"},
      {"0 Release 1 2\n", "t:1: expected FRAME Release ID"},  {"5 Jump 1\n3 Release 1\n", "t:2: frame 3 comes after frame 5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseScript(actions, c.text, "t");
      ADD_FAILURE() << "accepted";
    } catch (const InputScriptError& e) {
      // Finding the text at position 0 makes this a prefix test, so a message may go on after the
      // expected part.
      EXPECT_EQ(std::string(e.what()).rfind(c.fault, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace td

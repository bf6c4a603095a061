#include <gtest/gtest.h>

#include "engine/ui/UIFixture.h"

namespace td {
namespace {

// Two buttons side by side on an 800 x 480 canvas: Left centred at (300, 240), Right at
// (500, 240), each 100 x 100. Fingers are in the canvas's reference units (y up).
class ButtonInput : public testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Load(R"([{"name": "Log", "components": [{"type": "Recorder"}]},
             {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         ButtonJson("Left", {-100, 0}, {100, 100}) + "," + ButtonJson("Right", {100, 0}, {100, 100}) + "]}]");
  }
  void Down(long long id, Vec2 p) { ui->InjectFinger(FingerPhase::Down, id, p); }
  void Move(long long id, Vec2 p) { ui->InjectFinger(FingerPhase::Move, id, p); }
  void Up(long long id, Vec2 p) { ui->InjectFinger(FingerPhase::Up, id, p); }
  static constexpr Vec2 kLeft{300, 240}, kRight{500, 240}, kNowhere{50, 50};
};

TEST_F(ButtonInput, PressReleaseAndClickRunTheBoundActionsInOrder) {
  Down(0, kLeft);
  EXPECT_EQ(rec()->log, "press:Left");
  EXPECT_TRUE(ButtonNamed("Canvas/Left")->pressed);
  Frames(3);  // held across frames: nothing more happens
  EXPECT_EQ(rec()->log, "press:Left");
  Move(0, {320, 260});  // moving inside the button keeps it
  Up(0, {320, 260});
  EXPECT_EQ(rec()->log, "press:Left release:Left click:Left");
  EXPECT_FALSE(ButtonNamed("Canvas/Left")->pressed);
  EXPECT_EQ(ui->FingersDown(), 0u);
}

TEST_F(ButtonInput, FingerLeavingTheButtonReleasesWithoutClick) {
  Down(0, kLeft);
  Move(0, kRight);  // slides onto the other button: that one is not pressed
  Up(0, kRight);
  EXPECT_EQ(rec()->log, "press:Left release:Left");
  Down(1, kRight);
  Move(1, kNowhere);
  Move(1, kRight);  // coming back does not press again
  Up(1, kRight);
  EXPECT_EQ(rec()->log, "press:Left release:Left press:Right release:Right");
}

TEST_F(ButtonInput, FingersAreTrackedEachOnItsOwn) {
  Down(0, kLeft);
  Down(1, kRight);
  Up(0, kLeft);
  EXPECT_TRUE(ButtonNamed("Canvas/Right")->pressed);
  Up(1, kRight);
  EXPECT_EQ(rec()->log, "press:Left press:Right release:Left click:Left release:Right click:Right");
  // Two fingers on one button: released when the last one lets go, each lift over it clicks.
  rec()->log.clear();
  Down(0, kLeft);
  Down(1, kLeft);
  Up(0, kLeft);
  EXPECT_EQ(rec()->log, "press:Left click:Left");
  Up(1, kLeft);
  EXPECT_EQ(rec()->log, "press:Left click:Left release:Left click:Left");
}

TEST_F(ButtonInput, MouseLeavingTheWindowAndFocusLossRelease) {
  ui->Finger(FingerPhase::Down, -1, {300, 240});  // the mouse, in screen pixels
  Down(3, kRight);
  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  ui->HandleEvent(leave);
  EXPECT_EQ(rec()->log, "press:Left press:Right release:Left") << "leaving the window concerns the mouse only";
  SDL_Event focus = leave;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ui->HandleEvent(focus);
  EXPECT_EQ(rec()->log, "press:Left press:Right release:Left release:Right");
  EXPECT_EQ(ui->FingersDown(), 0u);
  Up(3, kRight);  // the lift of a finger already let go does nothing
  EXPECT_EQ(rec()->log, "press:Left press:Right release:Left release:Right");
}

TEST_F(ButtonInput, NonInteractableButtonIgnoresFingersAndHeldButtonsLetGoWhenSwitchedOff) {
  ButtonNamed("Canvas/Left")->interactable = false;
  Down(0, kLeft);
  Up(0, kLeft);
  EXPECT_EQ(rec()->log, "");
  EXPECT_EQ(ui->ButtonAt(UISystem::CanvasToScreen(*engine->Find("Canvas")->GetComponent<Canvas>(), kLeft)),
            ButtonNamed("Canvas/Left"))
      << "it is still there, only deaf";

  // Held while it becomes non-interactable, or its object is hidden: released at the next frame.
  Down(0, kRight);
  ButtonNamed("Canvas/Right")->interactable = false;
  Frames(1);
  EXPECT_EQ(rec()->log, "press:Right release:Right");
  ButtonNamed("Canvas/Right")->interactable = true;
  Down(1, kRight);
  engine->Find("Canvas/Right")->SetActive(false);
  Frames(1);
  Up(1, kRight);
  EXPECT_EQ(rec()->log, "press:Right release:Right press:Right release:Right");
}

TEST_F(ButtonInput, TopmostGraphicWinsAndPanelsShieldButtonsUnderThem) {
  // An overlapping third button drawn later (a later sibling) takes the overlap.
  GameObject* canvas = engine->Find("Canvas");
  engine->LoadSceneJson(Json::parse("{\"objects\": [" + ButtonJson("Top", {-60, 0}, {100, 100}) + "]}"), "scenes/UI2.json")
      .front()
      ->transform()
      ->SetParent(canvas->transform(), false);
  Down(0, {330, 240});
  Up(0, {330, 240});
  Down(0, {260, 240});  // only Left is here
  Up(0, {260, 240});
  EXPECT_EQ(rec()->log, "press:Top release:Top click:Top press:Left release:Left click:Left");

  // A panel with an image over the right button: fingers land on the panel.
  rec()->log.clear();
  auto panel = engine->LoadSceneJson(Json::parse(R"({"objects": [{"name": "Panel", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [100, 0], "sizeDelta": [200, 200]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]}]})"),
                                     "scenes/UI3.json");
  panel.front()->transform()->SetParent(canvas->transform(), false);
  Down(0, kRight);
  Up(0, kRight);
  EXPECT_EQ(rec()->log, "");
  EXPECT_EQ(ui->ButtonAt({500, 240}), nullptr);
  panel.front()->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(ui->ButtonAt({500, 240}), ButtonNamed("Canvas/Right"));
}

TEST_F(ButtonInput, SdlEventsBecomeFingers) {
  auto mouse = [](Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  };
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  };
  // The mouse: screen rows count from the top, so (300, 240) is the left button.
  ui->HandleEvent(mouse(SDL_MOUSEBUTTONDOWN, 300, 240));
  ui->HandleEvent(mouse(SDL_MOUSEBUTTONUP, 300, 240));
  EXPECT_EQ(rec()->log, "press:Left release:Left click:Left");
  EXPECT_FALSE(ui->TouchSeen()) << "a mouse is no touch";

  // A touch, and the mouse events SDL makes from it, press only once.
  rec()->log.clear();
  ui->HandleEvent(finger(SDL_FINGERDOWN, 4, 500.0f / 800, 0.5f));
  ui->HandleEvent(mouse(SDL_MOUSEBUTTONDOWN, 500, 240, SDL_TOUCH_MOUSEID));
  ui->HandleEvent(mouse(SDL_MOUSEBUTTONUP, 500, 240, SDL_TOUCH_MOUSEID));
  ui->HandleEvent(finger(SDL_FINGERUP, 4, 500.0f / 800, 0.5f));
  EXPECT_EQ(rec()->log, "press:Right release:Right click:Right");
  EXPECT_TRUE(ui->TouchSeen());

  // With the mouse mirrored as touches, the plain mouse events are the copies.
  rec()->log.clear();
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  ui->HandleEvent(mouse(SDL_MOUSEBUTTONDOWN, 300, 240));
  ui->HandleEvent(finger(SDL_FINGERDOWN, 0, 300.0f / 800, 0.5f));
  ui->HandleEvent(finger(SDL_FINGERUP, 0, 300.0f / 800, 0.5f));
  ui->HandleEvent(mouse(SDL_MOUSEBUTTONUP, 300, 240));
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, nullptr);
  EXPECT_EQ(rec()->log, "press:Left release:Left click:Left");
}

TEST_F(ButtonInput, DestroyedButtonWhileHeldIsForgotten) {
  Down(0, kLeft);
  engine->Destroy(engine->Find("Canvas/Left"));
  Frames(1);
  Up(0, kLeft);
  EXPECT_EQ(rec()->log, "press:Left");
  EXPECT_EQ(ui->FingersDown(), 0u);
}

TEST_F(ButtonInput, ButtonsFollowTheCanvasScale) {
  Screen::Set(1600, 960);  // twice the reference: Left's pixels are now 500..700 across
  EXPECT_EQ(ui->ButtonAt({600, 480}), ButtonNamed("Canvas/Left"));
  EXPECT_EQ(ui->ButtonAt({300, 480}), nullptr);
  Down(0, kLeft);  // reference units are scaled with it
  Up(0, kLeft);
  EXPECT_EQ(rec()->log, "press:Left release:Left click:Left");
}

}  // namespace
}  // namespace td

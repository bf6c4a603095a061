#pragma once
#include <SDL.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace td {

class InputSystem;
class Painter;
class RenderSystem;

enum class FingerPhase { Down, Move, Up };

// Lays out the canvases, draws their widgets (through the drawing layer) and turns mouse and
// touch fingers into button presses, releases and clicks. Works without a window: layout then
// uses Screen's size, and tests drive it with fingers of their own.
//
// A finger going down on a button presses it; lifting it releases it and, still over that
// button, clicks it. A finger that slides off the button, the mouse leaving the window, or the
// app losing focus releases without a click, as does the button going inactive or
// non-interactable while held. The topmost graphic under a finger decides: a button, or
// (for an image that is not part of a button) nothing, so panels shield what is under them.
// Several fingers may hold one button: it is released when the last one lets go.
class UISystem : public EngineSystem {
 public:
  static UISystem* Install(Engine& engine);
  explicit UISystem(Engine& engine) : engine_(engine) {}

  void HandleEvent(const SDL_Event& e) override;
  void ReadInput() override;
  void HoldChanged(bool held) override {
    if (held) ReleaseAll();
  }
  void Paint(Painter& painter);
  // Makes the sheet textures and fonts that Paint will draw with (after a scene load).
  void Prepare(Painter& painter);
  // Registers Paint as the drawing system's UI overlay (InstallPresentation does it).
  void DrawThrough(RenderSystem& render);

  // ---- layout -----------------------------------------------------------------------------
  // Canvas units per screen pixel are 1/ScaleFactor.
  static float ScaleFactor(const Canvas& canvas);
  // A rectangle in its canvas's units (y up, from the canvas's bottom-left corner).
  UIRect RectOf(const RectTransform& rt) const;
  SDL_FRect ScreenRectOf(const RectTransform& rt) const;  // pixels from the top-left
  static Vec2 CanvasToScreen(const Canvas& canvas, Vec2 canvasPoint);
  static Vec2 ScreenToCanvas(const Canvas& canvas, Vec2 screenPoint);

  // ---- input ------------------------------------------------------------------------------
  // The button a finger at this screen point would press; nullptr for none (or shielded).
  Button* ButtonAt(Vec2 screenPoint) const;
  // A finger in screen pixels; id -1 is the mouse, others are touch fingers. Acts at once.
  void Finger(FingerPhase phase, long long id, Vec2 screenPoint);
  // The same in a canvas's reference units (y up from its bottom-left; the first canvas when
  // none is given), for tests and scripted input.
  void InjectFinger(FingerPhase phase, long long id, Vec2 referencePoint, const Canvas* canvas = nullptr);
  // Lets go of every finger without clicks.
  void ReleaseAll();
  size_t FingersDown() const { return fingers_.size(); }
  // True once any touch finger has been seen; on-screen controls show from then on.
  bool TouchSeen() const { return touchSeen_; }

  // ---- focus navigation --------------------------------------------------------------------
  // The current screen's group (nullptr for none) and the buttons that can take its focus, in
  // drawing order.
  FocusGroup* CurrentGroup() const;
  std::vector<Button*> Focusable(const FocusGroup& group) const;
  // The focused button of the current screen, settled as navigation sees it; nullptr for none.
  Button* Focused();
  // True when this frame's Cancel or Submit press was taken by a screen, so other handlers of
  // the same key (pausing) leave it alone.
  bool NavigationTookPress() const { return tookPress_; }
  // The report's `ui` section: the current screen's buttons (all active buttons when no group
  // shows) and the texts it shows, with their places on the screen.
  nlohmann::ordered_json ScreenReport();

  struct Element {
    GameObject* object;
    SDL_FRect screen;  // pixels
    UIRect rect;       // canvas units
    float scale;       // the canvas's scale factor
    Color tint;        // from the buttons above (greyed when not interactable, darker when held)
    Button* button;    // the nearest button at or above this element, if any
  };
  // Every active UI object in drawing order (bottom first), laid out. Slider fills are laid
  // out as StretchSliderFills last left them.
  void Walk(const std::function<void(const Element&)>& visit) const;
  // Puts each enabled slider's fill at the slider's value. Drawing, finger input, navigation
  // and the report run it first, so what they lay out is what is drawn.
  void StretchSliderFills();

 private:
  static constexpr long long kMouseDevice = -0x7fffffffffffffffLL;
  static constexpr long long kScriptDevice = kMouseDevice + 1;
  struct Tracked {
    long long device;
    long long id;
    Vec2 pos;
    Ref<Button> button;
  };
  void FingerEvent(FingerPhase phase, long long device, long long id, Vec2 screenPoint);
  Tracked* FindFinger(long long device, long long id);
  void LetGo(Tracked& f, bool click);
  bool HeldByAny(const Button* b) const;
  void ReleaseWhere(const std::function<bool(const Tracked&)>& which);
  std::vector<Canvas*> RootCanvases() const;
  void Navigate();
  struct NavDirection {
    int dx = 0, dy = 0;
  };
  static NavDirection HeldDirection(const InputSystem& input);
  bool StepsNow(NavDirection dir, FocusGroup* shown);
  Button* NextFocus(const FocusGroup& g, Button& cur, NavDirection dir) const;
  void ConnectInput();
  Vec2 CentreOf(const Button& b) const;
  void RecordPointer(FingerPhase phase, long long device, long long id, Vec2 screenPoint);

  Engine& engine_;
  std::vector<Tracked> fingers_;
  bool touchSeen_ = false;
  bool tookPress_ = false;
  bool inputConnected_ = false;
  int navX_ = 0, navY_ = 0;  // the direction held last frame
  double navRepeatAt_ = 0;
  Ref<FocusGroup> navGroup_;     // the screen navigation saw last frame
  bool navHeldOver_ = false;     // the direction held was pushed before that screen came up
  Ref<Button> navFrom_, navTo_;  // the last move, which the opposite push undoes
  int navDx_ = 0, navDy_ = 0;
  struct RecordedId {
    long long device, finger, script;
  };
  std::vector<RecordedId> recordedIds_;  // fingers down in a recording and their script ids
  std::vector<Slider*> sliders_;         // StretchSliderFills' list, kept for its storage
};

}  // namespace td

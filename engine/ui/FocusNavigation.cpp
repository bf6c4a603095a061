// Moving the focus between a screen's buttons with the keys, a controller or the d-pad, and
// pressing the focused one (Submit) or the screen's cancel button (Cancel).
#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/render/Roster.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"

namespace td {

using namespace uilayout;

FocusGroup* UISystem::CurrentGroup() const {
  std::vector<FocusGroup*> groups;
  Roster<FocusGroup>::Collect(&engine_, groups);
  std::vector<FocusGroup*> shown;
  for (FocusGroup* g : groups) {
    const Canvas* c = RootCanvasOf(g->gameObject());
    if (!c) continue;
    const UIRect r = RectOfObject(g->gameObject()), canvas = CanvasRect(*c);
    if (canvas.Contains({r.x + r.w / 2, r.y + r.h / 2})) shown.push_back(g);
  }
  if (shown.size() <= 1) return shown.empty() ? nullptr : shown.front();
  FocusGroup* top = nullptr;  // the one drawn last
  Walk([&](const Element& e) {
    if (auto* g = e.object->GetComponent<FocusGroup>(); g && std::find(shown.begin(), shown.end(), g) != shown.end()) top = g;
  });
  return top;
}

Vec2 UISystem::CentreOf(const Button& b) const {
  const UIRect r = RectOfObject(b.gameObject());
  return {r.x + r.w / 2, r.y + r.h / 2};
}

std::vector<Button*> UISystem::Focusable(const FocusGroup& group) const {
  std::vector<Button*> out;
  Walk([&](const Element& e) {
    Button* b = e.object->GetComponent<Button>();
    if (!b || b != e.button || !b->interactable || !IsUnder(e.object, group.gameObject())) return;
    // Covered at its centre (a panel over it, or a button stacked on it): not on this screen.
    if (ButtonAt({e.screen.x + e.screen.w / 2, e.screen.y + e.screen.h / 2}) == b) out.push_back(b);
  });
  return out;
}

Button* UISystem::Focused() {
  FocusGroup* g = CurrentGroup();
  if (!g) return nullptr;
  const std::vector<Button*> can = Focusable(*g);
  auto ok = [&](Button* b) { return b && std::find(can.begin(), can.end(), b) != can.end(); };
  if (Button* cur = g->selected.Get(); ok(cur)) return cur;
  Button* first = g->firstSelected.Get();
  Button* pick = ok(first) ? first : can.empty() ? nullptr : can.front();
  g->selected = pick;
  return pick;
}

void UISystem::Navigate() {
  tookPress_ = false;
  if (engine_.Held()) return;  // the press that closes an interstitial is not the menu's
  auto* input = engine_.GetSystem<InputSystem>();
  if (!input) return;
  StretchSliderFills();
  const NavDirection dir = HeldDirection(*input);
  FocusGroup* shown = CurrentGroup();
  const bool step = StepsNow(dir, shown);
  const InputActions& acts = input->actions();
  auto down = [&](const char* n) {
    const InputAction* a = acts.Find(n);
    return a && a->kind == ActionKind::Button && input->GetButtonDown(n);
  };
  const bool submit = down("Submit"), cancel = down("Cancel");
  if (!step && !submit && !cancel) return;
  FocusGroup* g = shown;
  if (!g) return;
  Button* cur = Focused();
  if (step && cur)
    if (Button* next = NextFocus(*g, *cur, dir)) {
      navFrom_ = cur;
      navTo_ = next;
      navDx_ = dir.dx;
      navDy_ = dir.dy;
      g->selected = cur = next;
    }
  if (submit && cur) {
    tookPress_ = true;
    cur->Click();
  } else if (cancel) {
    if (Button* back = g->cancelButton.Get()) {
      tookPress_ = true;
      back->Click();
    }
  }
}

UISystem::NavDirection UISystem::HeldDirection(const InputSystem& input) {
  using Move = InputSystem::MenuMove;
  auto held = [&](Move m) { return input.MenuHeld(m) ? 1.0f : 0.0f; };
  const float h = held(Move::Right) - held(Move::Left), v = held(Move::Up) - held(Move::Down);
  NavDirection d;
  if (std::fabs(h) >= 0.5f || std::fabs(v) >= 0.5f) {
    if (std::fabs(h) >= std::fabs(v))
      d.dx = h > 0 ? 1 : -1;
    else
      d.dy = v > 0 ? 1 : -1;
  }
  return d;
}

// One step when a direction is pushed, then repeats while it is held (real time: menus move
// while the game is paused).
bool UISystem::StepsNow(NavDirection dir, FocusGroup* shown) {
  const int dx = dir.dx, dy = dir.dy;
  const double now = engine_.unscaledTime();
  // A direction held when a screen comes up (running when the pause panel slid in) belongs to
  // what was before: the new screen moves from the next push on.
  if (shown != navGroup_.Get()) {
    navGroup_ = shown;
    navHeldOver_ = dx != 0 || dy != 0;
  }
  if (dx != navX_ || dy != navY_) navHeldOver_ = false;  // let go, or pushed another way
  bool step = false;
  if (navHeldOver_) {
    navRepeatAt_ = now + 0.4;
  } else if (dx != navX_ || dy != navY_) {
    step = dx != 0 || dy != 0;
    navRepeatAt_ = now + 0.4;
  } else if ((dx != 0 || dy != 0) && now + 1e-9 >= navRepeatAt_) {
    step = true;
    navRepeatAt_ = now + 0.12;
  }
  navX_ = dx;
  navY_ = dy;
  return step;
}

// The button a step from `cur` reaches: past it that way, in line with it before off to the
// side, nearest along the move with the sideways distance counted twice.
Button* UISystem::NextFocus(const FocusGroup& g, Button& cur, NavDirection dir) const {
  const int dx = dir.dx, dy = dir.dy;
  Button* best = nullptr;
  // Straight back the way the last move came: where it came from wins a tie.
  Button* back = dx == -navDx_ && dy == -navDy_ && navTo_.Get() == &cur ? navFrom_.Get() : nullptr;
  const UIRect fromRect = RectOfObject(cur.gameObject());
  const Vec2 from = CentreOf(cur);
  // Along the move: from the centre; the far edge of the focused button it must pass.
  const float fromFar = dx > 0   ? fromRect.x + fromRect.w
                        : dx < 0 ? -fromRect.x
                        : dy > 0 ? fromRect.y + fromRect.h
                                 : -fromRect.y;
  float bestScore = 0;
  bool bestInLine = false;
  for (Button* b : Focusable(g)) {
    if (b == &cur) continue;
    const UIRect r = RectOfObject(b->gameObject());
    const Vec2 to = CentreOf(*b);
    const float ahead = to.x * static_cast<float>(dx) + to.y * static_cast<float>(dy);
    if (ahead < fromFar) continue;  // not past the focused button that way
    const float along = (to.x - from.x) * static_cast<float>(dx) + (to.y - from.y) * static_cast<float>(dy);
    const float across = std::fabs((to.x - from.x) * static_cast<float>(dy) - (to.y - from.y) * static_cast<float>(dx));
    // In line: the two overlap across the move (the same row for a sideways move).
    const bool inLine = dx != 0 ? r.y < fromRect.y + fromRect.h && fromRect.y < r.y + r.h
                                : r.x < fromRect.x + fromRect.w && fromRect.x < r.x + r.w;
    const float score = along + 2 * across;
    const bool tie = inLine == bestInLine && std::fabs(score - bestScore) < 0.5f;
    if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore && !tie) || (tie && b == back)) {
      best = b;
      bestScore = score;
      bestInLine = inLine;
    }
  }
  return best;
}

}  // namespace td

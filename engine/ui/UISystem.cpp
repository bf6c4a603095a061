#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Painter.h"
#include "engine/render/Roster.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteLibrary.h"

namespace td {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kBarBack{0.15f, 0.15f, 0.15f, 0.75f};
const Color kBarFill{0.85f, 0.2f, 0.2f, 1.0f};

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

bool HasCanvasAbove(const GameObject* go) {
  for (const GameObject* p = go->parentObject(); p; p = p->parentObject())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

const Canvas* RootCanvasOf(const GameObject* go) {
  const Canvas* found = nullptr;
  for (const GameObject* g = go; g; g = g->parentObject())
    if (auto* c = g->GetComponent<Canvas>()) found = c;
  return found;
}

UIRect CanvasRect(const Canvas& c) {
  const float s = UISystem::ScaleFactor(c);
  return {0, 0, static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

SDL_FRect ToScreen(const UIRect& r, float s) {
  return {r.x * s, static_cast<float>(Screen::height()) - (r.y + r.h) * s, r.w * s, r.h * s};
}

bool Inside(const SDL_FRect& r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }

bool IsTarget(const GameObject* go) {
  for (auto& c : go->components()) {
    if (!c->IsEnabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
    if (auto* txt = dynamic_cast<const Text*>(c.get()); txt && txt->raycastTarget) return true;
    if (dynamic_cast<const Button*>(c.get())) return true;
  }
  return false;
}

Painter::Align Horizontal(TextAnchor a) { return static_cast<Painter::Align>(static_cast<int>(a) % 3); }
Painter::Align Vertical(TextAnchor a) { return static_cast<Painter::Align>(static_cast<int>(a) / 3); }

UIRect RectOfObject(const GameObject* go) {
  if (go->GetComponent<Canvas>() && !HasCanvasAbove(go)) return CanvasRect(*go->GetComponent<Canvas>());
  const GameObject* parent = go->parentObject();
  const UIRect pr = parent ? RectOfObject(parent)
                           : UIRect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  const auto* rt = go->GetComponent<RectTransform>();
  return rt ? rt->Layout(pr) : pr;
}

}  // namespace

UISystem* UISystem::Install(Engine& engine) { return engine.AddSystem(std::make_unique<UISystem>(engine)); }

// ---- layout -------------------------------------------------------------------------------

float UISystem::ScaleFactor(const Canvas& canvas) {
  const Vec2 ref = canvas.referenceResolution;
  if (!(ref.x > 0) || !(ref.y > 0)) return 1.0f;
  const float rx = static_cast<float>(Screen::width()) / ref.x, ry = static_cast<float>(Screen::height()) / ref.y;
  return std::sqrt(rx * ry);
}

UIRect UISystem::RectOf(const RectTransform& rt) const { return RectOfObject(rt.gameObject()); }

SDL_FRect UISystem::ScreenRectOf(const RectTransform& rt) const {
  const Canvas* c = RootCanvasOf(rt.gameObject());
  return ToScreen(RectOf(rt), c ? ScaleFactor(*c) : 1.0f);
}

Vec2 UISystem::CanvasToScreen(const Canvas& canvas, Vec2 p) {
  const float s = ScaleFactor(canvas);
  return {p.x * s, static_cast<float>(Screen::height()) - p.y * s};
}

Vec2 UISystem::ScreenToCanvas(const Canvas& canvas, Vec2 p) {
  const float s = ScaleFactor(canvas);
  return {p.x / s, (static_cast<float>(Screen::height()) - p.y) / s};
}

std::vector<Canvas*> UISystem::RootCanvases() const {
  std::vector<Canvas*> all;
  Roster<Canvas>::Collect(&engine_, all);
  std::vector<Canvas*> roots;
  for (Canvas* c : all)
    if (!HasCanvasAbove(c->gameObject())) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

void UISystem::Walk(const std::function<void(const Element&)>& visit) const {
  for (Canvas* canvas : RootCanvases()) {
    const float s = ScaleFactor(*canvas);
    std::function<void(GameObject*, const UIRect&, Color, Button*, bool)> node = [&](GameObject* go, const UIRect& parent,
                                                                                     Color tint, Button* owner, bool root) {
      if (!go->activeInHierarchy()) return;
      const auto* rt = go->GetComponent<RectTransform>();
      const UIRect rect = root || !rt ? parent : rt->Layout(parent);
      if (auto* b = go->GetComponent<Button>(); b && b->IsActiveAndEnabled()) {
        owner = b;
        tint = Multiply(tint, !b->interactable ? b->disabledColor : b->pressed ? b->pressedColor : kWhite);
      }
      // A slider's fill follows its value before the fill is laid out (it usually sits below).
      if (auto* sl = go->GetComponent<Slider>(); sl && sl->IsActiveAndEnabled())
        if (RectTransform* fill = sl->fillRect.Get()) {
          fill->anchorMin.x = 0;
          fill->anchorMax.x = Clamp01(sl->normalizedValue());
        }
      visit(Element{go, ToScreen(rect, s), rect, s, tint, owner});
      const std::vector<Transform*> kids = go->transform()->children();
      for (Transform* t : kids) node(t->gameObject(), rect, tint, owner, false);
    };
    node(canvas->gameObject(), CanvasRect(*canvas), kWhite, nullptr, true);
  }
}

// ---- drawing ------------------------------------------------------------------------------

void UISystem::Draw(Painter& painter) {
  const SpriteLibrary* lib = painter.library();
  Walk([&](const Element& e) {
    if (e.screen.w <= 0 || e.screen.h <= 0) return;
    for (auto& comp : e.object->components()) {
      if (!comp->IsEnabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp.get())) {
        const Color c = Multiply(img->color, e.tint);
        const Sprite& sp = img->shownSprite();
        const SpriteFrame* f = sp && lib ? lib->Find(sp.name) : nullptr;
        if (!f) {
          if (!sp) painter.FillRect(e.screen, c);
          continue;
        }
        SDL_FRect dst = e.screen;
        if (img->preserveAspect) {
          const float k = std::min(dst.w / static_cast<float>(f->w), dst.h / static_cast<float>(f->h));
          const float w = static_cast<float>(f->w) * k, h = static_cast<float>(f->h) * k;
          dst = {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
        }
        painter.DrawFrame(*f, dst, c);
      } else if (auto* sl = dynamic_cast<Slider*>(comp.get())) {
        if (sl->fillRect) continue;
        painter.FillRect(e.screen, Multiply(kBarBack, e.tint));
        SDL_FRect fill = e.screen;
        fill.w *= Clamp01(sl->normalizedValue());
        painter.FillRect(fill, Multiply(kBarFill, e.tint));
      }
    }
    for (auto& comp : e.object->components()) {
      auto* txt = dynamic_cast<Text*>(comp.get());
      if (!txt || !txt->IsEnabled()) continue;
      const int px = static_cast<int>(std::lround(static_cast<float>(txt->fontSize) * e.scale));
      const int outline = txt->outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(txt->outlineWidth * e.scale))) : 0;
      painter.DrawText(txt->font, px, txt->text, e.screen, Horizontal(txt->alignment), Vertical(txt->alignment),
                       Multiply(txt->color, e.tint), Multiply(txt->outlineColor, e.tint), outline);
    }
  });
}

// ---- input --------------------------------------------------------------------------------

Button* UISystem::ButtonAt(Vec2 p) const {
  Button* hit = nullptr;
  Walk([&](const Element& e) {
    if (Inside(e.screen, p) && IsTarget(e.object)) hit = e.button;  // later is higher
  });
  return hit;
}

UISystem::Tracked* UISystem::FindFinger(long long device, long long id) {
  for (auto& f : fingers_)
    if (f.device == device && f.id == id) return &f;
  return nullptr;
}

bool UISystem::HeldByAny(const Button* b) const {
  return std::any_of(fingers_.begin(), fingers_.end(), [b](const Tracked& o) { return o.button.Get() == b; });
}

void UISystem::LetGo(Tracked& f, bool click) {
  Button* b = f.button.Get();
  f.button = nullptr;  // `f` may be gone once the actions have run
  if (!b) return;
  if (!HeldByAny(b)) b->Release();
  if (click) b->Click();
}

void UISystem::FingerEvent(FingerPhase phase, long long device, long long id, Vec2 p) {
  Tracked* f = FindFinger(device, id);
  switch (phase) {
    case FingerPhase::Down: {
      if (f) {  // a down without its up: start over
        LetGo(*f, false);
        f = FindFinger(device, id);
      }
      if (!f) {
        fingers_.push_back({device, id, p, nullptr});
        f = &fingers_.back();
      }
      f->pos = p;
      Button* b = ButtonAt(p);
      if (b && b->interactable && b->IsActiveAndEnabled()) {
        const bool held = HeldByAny(b);
        f->button = b;
        if (!held) b->Press();
      }
      break;
    }
    case FingerPhase::Move:
      if (!f) return;
      f->pos = p;
      if (f->button && ButtonAt(p) != f->button.Get()) LetGo(*f, false);
      break;
    case FingerPhase::Up: {
      if (!f) return;
      const Ref<Button> held = f->button;
      fingers_.erase(fingers_.begin() + (f - fingers_.data()));
      if (Button* b = held.Get()) {
        const bool over = ButtonAt(p) == b && b->interactable && b->IsActiveAndEnabled();
        if (!HeldByAny(b)) b->Release();
        if (over) b->Click();
      }
      break;
    }
  }
}

void UISystem::Finger(FingerPhase phase, long long id, Vec2 screenPoint) {
  if (id >= 0 && phase == FingerPhase::Down) touchSeen_ = true;
  FingerEvent(phase, id < 0 ? kMouseDevice : kScriptDevice, id, screenPoint);
}

void UISystem::InjectFinger(FingerPhase phase, long long id, Vec2 referencePoint, const Canvas* canvas) {
  if (!canvas) {
    const std::vector<Canvas*> roots = RootCanvases();
    canvas = roots.empty() ? nullptr : roots.front();
  }
  Finger(phase, id, canvas ? CanvasToScreen(*canvas, referencePoint) : referencePoint);
}

void UISystem::ReleaseWhere(const std::function<bool(const Tracked&)>& which) {
  // Button actions may touch the list; let go of one finger at a time.
  for (;;) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), which);
    if (it == fingers_.end()) return;
    Tracked gone = *it;
    fingers_.erase(it);
    if (Button* b = gone.button.Get())
      if (!HeldByAny(b)) b->Release();
  }
}

void UISystem::ReleaseAll() {
  ReleaseWhere([](const Tracked&) { return true; });
}

void UISystem::ReadInput() {
  // Buttons that went away, were switched off or slid from under a still finger let go.
  for (size_t i = 0; i < fingers_.size(); ++i) {
    Tracked& f = fingers_[i];
    Button* b = f.button.Get();
    if (!b) {
      f.button = nullptr;
      continue;
    }
    if (!b->interactable || !b->IsActiveAndEnabled() || ButtonAt(f.pos) != b) LetGo(f, false);
  }
}

void UISystem::HandleEvent(const SDL_Event& e) {
  const float ppp = Screen::pixelsPerPoint();
  // With SDL_MOUSE_TOUCH_EVENTS the mouse also arrives as fingers: take those and skip the
  // mouse, or one click would press twice. Touches turned into mouse events are skipped too.
  auto mouseIgnored = [](Uint32 which) {
    return which == SDL_TOUCH_MOUSEID || SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_FALSE);
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || mouseIgnored(e.button.which)) return;
      FingerEvent(e.type == SDL_MOUSEBUTTONDOWN ? FingerPhase::Down : FingerPhase::Up, kMouseDevice, -1,
                  {static_cast<float>(e.button.x) * ppp, static_cast<float>(e.button.y) * ppp});
      return;
    case SDL_MOUSEMOTION:
      if (mouseIgnored(e.motion.which) || !FindFinger(kMouseDevice, -1)) return;
      FingerEvent(FingerPhase::Move, kMouseDevice, -1,
                  {static_cast<float>(e.motion.x) * ppp, static_cast<float>(e.motion.y) * ppp});
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const FingerPhase phase = e.type == SDL_FINGERDOWN ? FingerPhase::Down
                                : e.type == SDL_FINGERUP ? FingerPhase::Up
                                                         : FingerPhase::Move;
      if (phase == FingerPhase::Down) touchSeen_ = true;
      FingerEvent(phase, static_cast<long long>(e.tfinger.touchId), static_cast<long long>(e.tfinger.fingerId),
                  {e.tfinger.x * static_cast<float>(Screen::width()), e.tfinger.y * static_cast<float>(Screen::height())});
      return;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
          // Only the mouse can leave a window; fingers on a touch screen lift instead.
          ReleaseWhere([](const Tracked& f) {
            return f.device == kMouseDevice || f.device == static_cast<long long>(SDL_MOUSE_TOUCHID);
          });
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          ReleaseAll();
          return;
        default:
          return;
      }
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      ReleaseAll();
      return;
    default:
      return;
  }
}

}  // namespace td

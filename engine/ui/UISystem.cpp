/*
 * Lays out canvases as screen rectangles, paints their widgets, and turns mouse and finger events
 * into button presses, releases and clicks. Walk is the common path: Prepare, Paint and ButtonAt
 * all get their rectangles from it, so a finger hits what was drawn. Slider fills are stored in
 * the layout itself, so StretchSliderFills has to run before a walk that should see current
 * values. Real events come in through HandleEvent and scripted ones through InjectFinger; both end
 * in FingerEvent, which keeps the pointers that are down in fingers_. Button actions may change
 * that list, so pointers into it are not kept across a call that can run them.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Roster.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/UILayout.h"

namespace td {

namespace uilayout {

// The search starts at the parent, so a canvas does not count itself; this is how a root canvas is
// told from a nested one.
bool HasCanvasAbove(const GameObject* go) {
  for (const GameObject* p = go->parentObject(); p; p = p->parentObject())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

const Canvas* RootCanvasOf(const GameObject* go) {
  const Canvas* found = nullptr;
  // There is no early exit: a later match on the way up replaces an earlier one, which leaves the
  // outermost canvas.
  for (const GameObject* g = go; g; g = g->parentObject())
    if (auto* c = g->GetComponent<Canvas>()) found = c;
  return found;
}

UIRect CanvasRect(const Canvas& c) {
  const float s = UISystem::ScaleFactor(c);
  return {0, 0, static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

SDL_FRect ToScreen(const UIRect& r, float s) {
  // Flips the y axis, so the top edge is r.y + r.h. On a screen 1080 pixels high at scale 1.5, a
  // rectangle with y 10 and height 100 starts 1080 - 165 = 915 pixels down and is 150 tall.
  return {r.x * s, static_cast<float>(Screen::height()) - (r.y + r.h) * s, r.w * s, r.h * s};
}

// Climbs to the root canvas and applies the layouts on the way back down. It must follow the same
// rules as Walk: a root canvas ignores its own RectTransform, and an object without one takes its
// parent's rectangle.
UIRect RectOfObject(const GameObject* go) {
  if (go->GetComponent<Canvas>() && !HasCanvasAbove(go)) return CanvasRect(*go->GetComponent<Canvas>());
  const GameObject* parent = go->parentObject();
  // With no canvas at the top the screen in pixels is the outer rectangle, which fits the scale of
  // 1 that ScreenRectOf uses in that case.
  const UIRect pr =
      parent ? RectOfObject(parent) : UIRect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  const auto* rt = go->GetComponent<RectTransform>();
  return rt ? rt->Layout(pr) : pr;
}

// An object counts as under itself, and a null ancestor gives false.
bool IsUnder(const GameObject* go, const GameObject* ancestor) {
  for (const GameObject* g = go; g; g = g->parentObject())
    if (g == ancestor) return true;
  return false;
}

int FittedPixels(Text& txt, const std::string& shown, float scale, const SDL_FRect& box, Painter* painter) {
  const int px = static_cast<int>(std::lround(static_cast<float>(txt.fontSize) * scale));
  // A bestFitMin of 1 or more turns fitting off. Without a painter nothing can be measured, so the
  // full size is returned and nothing is remembered.
  if (!(txt.bestFitMin < 1) || !painter || px <= 1 || shown.empty()) return px;
  const int bw = static_cast<int>(std::lround(box.w)), bh = static_cast<int>(std::lround(box.h));
  Text::Fit& f = txt.fit;
  if (f.shown == shown && f.px == px && f.boxW == bw && f.boxH == bh) return f.fitPx;
  // The lower limit is a fraction of the full size: 30 pixels with a bestFitMin of 0.75 gives 22,
  // and it never falls below 1.
  const int least = std::max(1, static_cast<int>(std::floor(static_cast<float>(px) * txt.bestFitMin)));
  const auto align = Horizontal(txt.alignment);
  int chosen = px;
  // Tries sizes downwards one pixel at a time. The size is stored before the test, so a text that
  // fits at no size ends at the smallest one; if measuring fails, the last measured size stays, or
  // the full size if there was none.
  for (int p = px; p >= least; --p) {
    int w = 0, h = 0;
    if (!painter->TextSize(txt.font, p, shown, box.w, align, w, h)) break;
    chosen = p;
    // One pixel of extra width is allowed, and a box lower than a single line still accepts one
    // line, or such a box would always force the smallest size.
    if (w <= bw + 1 && h <= std::max(bh, painter->LineHeight(txt.font, p))) break;
  }
  f = {shown, px, bw, bh, chosen};
  return chosen;
}

}  // namespace uilayout

using namespace uilayout;

namespace {

const Color kWhite{1, 1, 1, 1};
const Color kBarBack{0.15f, 0.15f, 0.15f, 0.75f};
const Color kBarFill{0.85f, 0.2f, 0.2f, 1.0f};

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The right and bottom edges are outside, so of two buttons that share an edge only one contains a
// point on it.
bool Inside(const SDL_FRect& r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }

// Decides whether an object stops a finger. An enabled Button counts even without a graphic of its
// own; disabled components are passed over.
bool IsTarget(const GameObject* go) {
  for (auto& c : go->components()) {
    if (!c->IsEnabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
    if (auto* txt = dynamic_cast<const Text*>(c.get()); txt && txt->raycastTarget) return true;
    if (dynamic_cast<const Button*>(c.get())) return true;
  }
  return false;
}

// A frame drawn in nine pieces: the corners keep their shape (`border` texels of the frame, shown
// `corner` pixels wide), the edges and the middle stretch.
void DrawNineSlice(Painter& painter, const SpriteFrame& f, const SDL_FRect& dst, int border, float corner, Color tint) {
  // Corners take at most half of each side, so on a small rectangle they meet instead of
  // overlapping.
  corner = std::min({corner, dst.w / 2, dst.h / 2});
  // The cuts in the frame: a width of 64 with a border of 16 gives 0, 16, 48 and 64, so columns of
  // 16, 32 and 16 texels.
  const int sx[] = {0, border, f.w - border, f.w};
  const int sy[] = {0, border, f.h - border, f.h};
  const float dx[] = {dst.x, dst.x + corner, dst.x + dst.w - corner, dst.x + dst.w};
  const float dy[] = {dst.y, dst.y + corner, dst.y + dst.h - corner, dst.y + dst.h};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      SpriteFrame piece = f;
      piece.x = f.x + sx[i];
      piece.y = f.y + sy[j];
      piece.w = sx[i + 1] - sx[i];
      piece.h = sy[j + 1] - sy[j];
      if (piece.w > 0 && piece.h > 0) painter.DrawFrame(piece, {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]}, tint);
    }
}

// What a load prepares and a frame draws must agree: the frame an image shows, a text's size.
const SpriteFrame* ShownFrame(const Image& img, const SpriteLibrary* lib) {
  const Sprite& sp = img.shownSprite();
  // Null means either no sprite set or a name the library does not have; Paint tells the two
  // apart.
  return sp && lib ? lib->Find(sp.name) : nullptr;
}

}  // namespace

UISystem* UISystem::Install(Engine& engine) {
  UISystem* ui = engine.AddSystem(std::make_unique<UISystem>(engine));
  ui->ConnectInput();
  // The report callback keeps a bare pointer, so the system must live as long as the report can be
  // asked for.
  engine.AddReportSection("ui", [ui]() { return ui->ScreenReport(); });
  return ui;
}

void UISystem::DrawThrough(RenderSystem& render) {
  render.AddOverlay(RenderSystem::kUIOverlayOrder, [this](Painter& p) { Paint(p); });
  render.AddPreparer([this](Painter& p) { Prepare(p); });
}

// Makes the same choices as Paint, through ShownFrame and FittedPixels. A change to how Paint
// picks a frame or a size belongs here too, or the first draw has to make what was not prepared.
void UISystem::Prepare(Painter& painter) {
  StretchSliderFills();
  const SpriteLibrary* lib = painter.library();
  Walk([&](const Element& e) {
    for (auto& comp : e.object->components()) {
      if (!comp->IsEnabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp.get())) {
        if (const SpriteFrame* f = ShownFrame(*img, lib)) painter.SheetTexture(f->sheet);
      } else if (auto* txt = dynamic_cast<Text*>(comp.get()); txt && !txt->text.empty()) {
        if (const int px = FittedPixels(*txt, txt->Shown(), e.scale, e.screen, &painter); px > 0) painter.PrepareFont(txt->font, px);
      }
    }
  });
}

void UISystem::ConnectInput() {
  auto* input = engine_.GetSystem<InputSystem>();
  // May be called again and again: it does nothing until an input system exists, and connects only
  // once.
  if (!input || inputConnected_) return;
  inputConnected_ = true;
  // Pointer lines of an input script press buttons the way real fingers do.
  input->SetPointerSink([this](const ScriptedChange& c) {
    // Script pointer 0 is the mouse, which Finger knows by a negative id. The device worked out
    // next must be the one Finger will choose, or FindFinger would miss the pointer and each move
    // would arrive as a new down.
    const long long id = c.pointer == 0 ? -1 : c.pointer;
    const long long device = id < 0 ? kMouseDevice : kScriptDevice;
    if (c.kind == ScriptedChange::Kind::Touch) {
      InjectFinger(FindFinger(device, id) ? FingerPhase::Move : FingerPhase::Down, id, {c.x, c.y});
    } else if (const Tracked* f = FindFinger(device, id)) {
      // The release uses the pointer's last position, which is already in screen pixels, so it
      // goes to Finger and not through InjectFinger's conversion.
      Finger(FingerPhase::Up, id, f->pos);
    }
  });
  input->SetAfterRead([this] { Navigate(); });
}

// ---- layout -------------------------------------------------------------------------------

float UISystem::ScaleFactor(const Canvas& canvas) {
  const Vec2 ref = canvas.referenceResolution;
  // Written as a negated test so that zero, negative and NaN sizes all give a scale of 1.
  if (!(ref.x > 0) || !(ref.y > 0)) return 1.0f;
  // A 1280 by 720 reference on a 2400 by 1080 screen gives 1.875 and 1.5. The smaller is used, so
  // the canvas becomes 1600 by 720 units and the spare room is in the width.
  const float rx = static_cast<float>(Screen::width()) / ref.x, ry = static_cast<float>(Screen::height()) / ref.y;
  // The whole reference rectangle fits on any screen from 4:3 to 21:9; the other way has room to spare.
  return std::min(rx, ry);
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

// Nested canvases are left out because Walk reaches them as children. The stable sort keeps the
// collected order for equal sortingOrder, and the first entry is the canvas that scripted and
// recorded pointers are measured in.
std::vector<Canvas*> UISystem::RootCanvases() const {
  std::vector<Canvas*> all;
  Roster<Canvas>::Collect(&engine_, all);
  std::vector<Canvas*> roots;
  for (Canvas* c : all)
    if (!HasCanvasAbove(c->gameObject())) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

void UISystem::Walk(const std::function<void(const Element&)>& visit) const {
  for (Canvas* canvas : RootCanvases()) {
    const float s = ScaleFactor(*canvas);
    // Visits a parent before its children, so later elements lie on top. It is a std::function
    // because it has to call itself.
    std::function<void(GameObject*, const UIRect&, Color, Button*, bool)> node = [&](GameObject* go, const UIRect& parent,
                                                                                     Color tint, Button* owner, bool root) {
      if (!go->activeInHierarchy()) return;
      const auto* rt = go->GetComponent<RectTransform>();
      const UIRect rect = root || !rt ? parent : rt->Layout(parent);
      // The nearest active button becomes the owner of everything below it, while tints multiply
      // down through nested buttons. A non-interactable button shows its disabled colour even
      // while pressed.
      if (auto* b = go->GetComponent<Button>(); b && b->IsActiveAndEnabled()) {
        owner = b;
        tint = Multiply(tint, !b->interactable ? b->disabledColor : b->pressed ? b->pressedColor : kWhite);
      }
      visit(Element{go, ToScreen(rect, s), rect, s, tint, owner});
      // Works on a copy, so a visit that changes the child list does not disturb this loop.
      const std::vector<Transform*> kids = go->transform()->children();
      for (Transform* t : kids) node(t->gameObject(), rect, tint, owner, false);
    };
    node(canvas->gameObject(), CanvasRect(*canvas), kWhite, nullptr, true);
  }
}

void UISystem::StretchSliderFills() {
  Roster<Slider>::Collect(&engine_, sliders_);
  for (Slider* sl : sliders_)
    if (RectTransform* fill = sl->fillRect.Get()) {
      // Only the horizontal anchors move: a value of 0.25 in a parent 200 units wide gives a fill
      // of 50, plus its sizeDelta.x.
      fill->anchorMin.x = 0;
      fill->anchorMax.x = Clamp01(sl->normalizedValue());
    }
}

// ---- drawing ------------------------------------------------------------------------------

void UISystem::Paint(Painter& painter) {
  StretchSliderFills();
  const SpriteLibrary* lib = painter.library();
  Walk([&](const Element& e) {
    // Skips only this element's own drawing; its children are still walked and may have a size.
    if (e.screen.w <= 0 || e.screen.h <= 0) return;
    for (auto& comp : e.object->components()) {
      if (!comp->IsEnabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp.get())) {
        const Color c = Multiply(img->color, e.tint);
        const SpriteFrame* f = ShownFrame(*img, lib);
        if (!f) {
          // An image with no sprite is a plain coloured rectangle, while one whose sprite is not
          // found draws nothing.
          if (!img->shownSprite()) painter.FillRect(e.screen, c);
          continue;
        }
        SDL_FRect dst = e.screen;
        if (img->preserveAspect) {
          // The smaller ratio keeps the whole frame inside: 100 by 50 in a 300 by 300 box gives 3,
          // so 300 by 150 with 75 pixels free above and below. Fingers still hit the whole box.
          const float k = std::min(dst.w / static_cast<float>(f->w), dst.h / static_cast<float>(f->h));
          const float w = static_cast<float>(f->w) * k, h = static_cast<float>(f->h) * k;
          dst = {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
        }
        painter.DrawFrame(*f, dst, c);
      } else if (auto* sl = dynamic_cast<Slider*>(comp.get())) {
        // A slider with a fill object of its own is drawn through that object, which
        // StretchSliderFills has sized.
        if (sl->fillRect) continue;
        painter.FillRect(e.screen, Multiply(kBarBack, e.tint));
        SDL_FRect fill = e.screen;
        fill.w *= Clamp01(sl->normalizedValue());
        painter.FillRect(fill, Multiply(kBarFill, e.tint));
      }
    }
    // Texts get a second pass so that they lie over the images of the same object, whatever the
    // order of its components.
    for (auto& comp : e.object->components()) {
      auto* txt = dynamic_cast<Text*>(comp.get());
      if (!txt || !txt->IsEnabled()) continue;
      const std::string shown = txt->Shown();
      const int px = FittedPixels(*txt, shown, e.scale, e.screen, &painter);
      // An outline that is wanted stays at least one pixel wide at small scales.
      const int outline = txt->outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(txt->outlineWidth * e.scale))) : 0;
      painter.DrawText(txt->font, px, shown, e.screen, Horizontal(txt->alignment), Vertical(txt->alignment),
                       Multiply(txt->color, e.tint), Multiply(txt->outlineColor, e.tint), outline);
    }
  });
  // The focus frame, over the focused button and a little beyond it.
  if (Button* focused = Focused()) {
    const Canvas* c = RootCanvasOf(focused->gameObject());
    const float s = c ? ScaleFactor(*c) : 1.0f;
    UIRect r = RectOfObject(focused->gameObject());
    const float m = 6;
    // The margin is added in canvas units before the conversion, so it grows with the scale like
    // the button does.
    r = {r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
    const SDL_FRect dst = ToScreen(r, s);
    if (const SpriteFrame* f = lib ? lib->Find("focus_frame") : nullptr) {
      DrawNineSlice(painter, *f, dst, f->w / 4, 22 * s, kWhite);
    } else {
      const Color gold{1.0f, 0.85f, 0.2f, 1.0f};
      const float t = 3 * s;
      painter.FillRect({dst.x, dst.y, dst.w, t}, gold);
      painter.FillRect({dst.x, dst.y + dst.h - t, dst.w, t}, gold);
      painter.FillRect({dst.x, dst.y, t, dst.h}, gold);
      painter.FillRect({dst.x + dst.w - t, dst.y, t, dst.h}, gold);
    }
  }
}

// ---- recording real pointers ------------------------------------------------------------------

void UISystem::RecordPointer(FingerPhase phase, long long device, long long id, Vec2 p) {
  // Must run before FingerEvent handles the same event: an up removes the finger there, and the
  // check below would then drop the release from the recording.
  auto* input = engine_.GetSystem<InputSystem>();
  if (!input || !input->Recording()) return;
  if (phase != FingerPhase::Down && !FindFinger(device, id)) return;  // moves of a pointer that is up
  // Fingers down get the smallest free script id from 1 up, so ids stay small however many
  // touches a recording holds; the mouse is 0.
  long long scriptId = 0;
  if (device != kMouseDevice) {
    auto it = std::find_if(recordedIds_.begin(), recordedIds_.end(),
                           [&](const RecordedId& r) { return r.device == device && r.finger == id; });
    if (it == recordedIds_.end()) {
      // With 1 and 2 in use, lifting the first frees 1, and the next finger down gets 1 again.
      long long free = 1;
      while (std::any_of(recordedIds_.begin(), recordedIds_.end(), [&](const RecordedId& r) { return r.script == free; })) ++free;
      recordedIds_.push_back({device, id, free});
      it = recordedIds_.end() - 1;
    }
    scriptId = it->script;
    if (phase == FingerPhase::Up) recordedIds_.erase(it);
  }
  ScriptedChange c;
  c.pointer = scriptId;
  if (phase == FingerPhase::Up) {
    c.kind = ScriptedChange::Kind::Release;
  } else {
    const std::vector<Canvas*> roots = RootCanvases();
    // Stored in the first canvas's units, the ones InjectFinger takes by default, so a replay on
    // another screen size converts them with that screen's scale.
    const Vec2 q = roots.empty() ? p : ScreenToCanvas(*roots.front(), p);
    c.kind = ScriptedChange::Kind::Touch;
    c.x = std::round(q.x * 10) / 10;  // a tenth of a unit is finer than any button
    c.y = std::round(q.y * 10) / 10;
  }
  input->RecordPointer(c);
}

// ---- input --------------------------------------------------------------------------------

Button* UISystem::ButtonAt(Vec2 p) const {
  // Overwritten by each target under the point, also with null: a panel outside any button clears
  // a button found below it.
  Button* hit = nullptr;
  Walk([&](const Element& e) {
    if (Inside(e.screen, p) && IsTarget(e.object)) hit = e.button;  // later is higher
  });
  return hit;
}

// The result points into fingers_ and is no longer good once an entry is added or removed.
UISystem::Tracked* UISystem::FindFinger(long long device, long long id) {
  for (auto& f : fingers_)
    if (f.device == device && f.id == id) return &f;
  return nullptr;
}

// Callers unhook or remove their own finger first, or ask before hooking it, since it would
// otherwise count itself.
bool UISystem::HeldByAny(const Button* b) const {
  return std::any_of(fingers_.begin(), fingers_.end(), [b](const Tracked& o) { return o.button.Get() == b; });
}

void UISystem::LetGo(Tracked& f, bool click) {
  Button* b = f.button.Get();
  f.button = nullptr;  // `f` may be gone once the actions have run
  if (!b) return;
  // A second finger on the same button keeps it pressed.
  if (!HeldByAny(b)) b->Release();
  if (click) b->Click();
}

void UISystem::FingerEvent(FingerPhase phase, long long device, long long id, Vec2 p) {
  StretchSliderFills();
  Tracked* f = FindFinger(device, id);
  switch (phase) {
    case FingerPhase::Down: {
      if (f) {  // a down without its up: start over
        LetGo(*f, false);
        // Looked up again because the release may have changed the list.
        f = FindFinger(device, id);
      }
      if (!f) {
        fingers_.push_back({device, id, p, nullptr});
        f = &fingers_.back();
      }
      f->pos = p;
      // The finger is tracked even when it hits nothing usable, so its later moves and up are
      // still matched.
      Button* b = ButtonAt(p);
      if (b && b->interactable && b->IsActiveAndEnabled()) {
        // Asked before this finger takes hold, so that only the first finger presses the button.
        const bool held = HeldByAny(b);
        f->button = b;
        if (!held) b->Press();
      }
      break;
    }
    case FingerPhase::Move:
      if (!f) return;
      f->pos = p;
      // Letting go is final for this touch: a move never takes hold of a button, so sliding back
      // does not press it again.
      if (f->button && ButtonAt(p) != f->button.Get()) LetGo(*f, false);
      break;
    case FingerPhase::Up: {
      if (!f) return;
      // Copied out first because the erase below makes f invalid.
      const Ref<Button> held = f->button;
      fingers_.erase(fingers_.begin() + (f - fingers_.data()));
      if (Button* b = held.Get()) {
        // Settled before Release, which may change what lies under the point. The click needs the
        // same button to be on top and still usable.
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
  // With no canvas at all the point is taken as screen pixels.
  Finger(phase, id, canvas ? CanvasToScreen(*canvas, referencePoint) : referencePoint);
}

void UISystem::ReleaseWhere(const std::function<bool(const Tracked&)>& which) {
  // Button actions may touch the list; let go of one finger at a time.
  for (;;) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), which);
    if (it == fingers_.end()) return;
    // Copied and removed before the release, so HeldByAny sees only the other fingers. When two
    // fingers hold one button, the first pass leaves it pressed and the second releases it.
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
  ConnectInput();  // input installed after the UI
  StretchSliderFills();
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
  if (engine_.Held()) return;  // something covers the game (an interstitial ad)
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
      RecordPointer(e.type == SDL_MOUSEBUTTONDOWN ? FingerPhase::Down : FingerPhase::Up, kMouseDevice, -1,
                    {static_cast<float>(e.button.x) * ppp, static_cast<float>(e.button.y) * ppp});
      FingerEvent(e.type == SDL_MOUSEBUTTONDOWN ? FingerPhase::Down : FingerPhase::Up, kMouseDevice, -1,
                  {static_cast<float>(e.button.x) * ppp, static_cast<float>(e.button.y) * ppp});
      return;
    case SDL_MOUSEMOTION:
      if (mouseIgnored(e.motion.which) || !FindFinger(kMouseDevice, -1)) return;
      RecordPointer(FingerPhase::Move, kMouseDevice, -1,
                    {static_cast<float>(e.motion.x) * ppp, static_cast<float>(e.motion.y) * ppp});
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
      const Vec2 at{e.tfinger.x * static_cast<float>(Screen::width()), e.tfinger.y * static_cast<float>(Screen::height())};
      RecordPointer(phase, static_cast<long long>(e.tfinger.touchId), static_cast<long long>(e.tfinger.fingerId), at);
      FingerEvent(phase, static_cast<long long>(e.tfinger.touchId), static_cast<long long>(e.tfinger.fingerId), at);
      return;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
          // Only the mouse can leave a window; fingers on a touch screen lift instead.
          ReleaseWhere(
              [](const Tracked& f) { return f.device == kMouseDevice || f.device == static_cast<long long>(SDL_MOUSE_TOUCHID); });
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: ReleaseAll(); return;
        default: return;
      }
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: ReleaseAll(); return;
    default: return;
  }
}

}  // namespace td

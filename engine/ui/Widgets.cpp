/*
 * Works out what a label shows, keeps rosters of the enabled widgets and runs the calls that
 * scenes bind to buttons. SetText and SetPlural only store a msgid and its values; lookup and
 * filling happen in Shown, so a change of language needs no new call. Click, Press and Release all
 * go through RunActions, and `pressed` pairs a press with its release.
 */
#include "engine/ui/Widgets.h"

#include "engine/core/Engine.h"
#include "engine/render/Roster.h"

namespace td {

void Text::SetText(std::string msgid, TextArgs args) {
  text = std::move(msgid);
  // Remembers which msgid the args belong to: after a direct write to `text` the two differ, and
  // Shown drops both the args and the plural.
  argsFor_ = text;
  args_ = std::move(args);
  hasPlural_ = false;
}

void Text::SetPlural(std::string singular, std::string plural, long long n, TextArgs args) {
  SetText(std::move(singular), std::move(args));
  plural_ = std::move(plural);
  n_ = n;
  hasPlural_ = true;
}

std::string Text::Shown() const {
  const Engine* engine = gameObject() ? gameObject()->engine() : Engine::CurrentOrNull();
  const Catalog* cat = engine ? &engine->catalog() : nullptr;
  const bool mine = argsFor_ == text;
  std::string shown;
  if (mine && hasPlural_) {
    const std::string* s = cat ? cat->FindPlural(context, text, n_) : nullptr;
    // Without a catalog entry the English rule decides: n = 1 gives `text`, 0 or 2 gives plural_.
    shown = s ? *s : n_ == 1 ? text : plural_;
    TextArgs args = args_;
    args.emplace_back("n", std::to_string(n_));
    return FillPlaces(shown, args);
  }
  const std::string* s = cat && !text.empty() ? cat->Find(context, text) : nullptr;
  shown = s ? *s : text;
  if (!mine || args_.empty()) return shown;
  // A value that is itself a text of the catalogs (a caption, a value's name) is translated
  // here too, so it follows a change of language; numbers and names have no entry.
  TextArgs args = args_;
  for (auto& a : args)
    if (const std::string* t = cat && !a.second.empty() ? cat->Find({}, a.second) : nullptr) a.second = *t;
  return FillPlaces(shown, args);
}

void Canvas::OnEnable() { Roster<Canvas>::Add(this); }
void Canvas::OnDisable() { Roster<Canvas>::Remove(this); }
void FocusGroup::OnEnable() { Roster<FocusGroup>::Add(this); }
void FocusGroup::OnDisable() { Roster<FocusGroup>::Remove(this); }
void Slider::OnEnable() { Roster<Slider>::Add(this); }
void Slider::OnDisable() { Roster<Slider>::Remove(this); }

void Button::RunActions(Button* from, const std::vector<ButtonAction>& actions) {
  Engine& engine = *from->gameObject()->engine();
  for (const auto& a : actions) {
    std::string path, typeName;
    SplitComponentPath(a.target, path, typeName);
    GameObject* go = path.empty() || path == "." ? from->gameObject() : engine.Find(path);
    Component* c = nullptr;
    // With no type in the target, the first component that has the method is taken; otherwise the
    // type name must match.
    if (go)
      for (auto& comp : go->components())
        if ((typeName.empty() && comp->Type().FindMethod(a.method)) || comp->Type().name == typeName) {
          c = comp.get();
          break;
        }
    const MethodDesc* m = c ? c->Type().FindMethod(a.method) : nullptr;
    if (!m) {
      Log::Warn("button '" + from->gameObject()->Path() + "': no operation " + a.target + "." + a.method);
      continue;
    }
    engine.Call(c, a.method.c_str(), [&] { m->call(c->Type().self(c), a.argument); });
  }
}

void Button::Click() {
  if (interactable && IsActiveAndEnabled()) RunActions(this, onClick);
}
void Button::Press() {
  if (!interactable || !IsActiveAndEnabled() || pressed) return;
  // Set before the actions run, so an action that presses this button again returns at once.
  pressed = true;
  RunActions(this, onPress);
}
void Button::Release() {
  if (!pressed) return;
  pressed = false;
  // Asks only for a live object, so a button disabled while held still runs its onRelease.
  if (gameObject()->live) RunActions(this, onRelease);
}

}  // namespace td

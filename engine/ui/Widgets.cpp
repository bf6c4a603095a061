/*
 * Lists canvases and focus groups in rosters while enabled, and turns a button's press, release
 * and click into component calls looked up by name each time they run.
 */
#include "engine/ui/Widgets.h"

#include "engine/core/Engine.h"
#include "engine/render/Roster.h"

namespace td {

void Canvas::OnEnable() { Roster<Canvas>::Add(this); }
void Canvas::OnDisable() { Roster<Canvas>::Remove(this); }
void FocusGroup::OnEnable() { Roster<FocusGroup>::Add(this); }
void FocusGroup::OnDisable() { Roster<FocusGroup>::Remove(this); }

void Button::RunActions(Button* from, const std::vector<ButtonAction>& actions) {
  Engine& engine = *from->gameObject()->engine();
  for (const auto& a : actions) {
    std::string path, typeName;
    SplitComponentPath(a.target, path, typeName);
    GameObject* go = path.empty() || path == "." ? from->gameObject() : engine.Find(path);
    Component* c = nullptr;
    // With no type name, the first component that has the method wins; otherwise the first of that
    // type, even if it lacks the method, which then ends in the warning.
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
  // Set before the actions run, so a nested Press does nothing.
  pressed = true;
  RunActions(this, onPress);
}
// Skips the interactable check, so a button disabled while held still gets its release.
void Button::Release() {
  if (!pressed) return;
  pressed = false;
  if (gameObject()->live) RunActions(this, onRelease);
}

}  // namespace td

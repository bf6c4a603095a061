// The report's `ui` section: what the current screen shows, as a player would read and tap it.
#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/Roster.h"
#include "engine/render/Screen.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"

namespace td {

using namespace uilayout;

namespace {

std::string LabelOf(const GameObject* go) {
  for (auto& c : go->components())
    if (auto* t = dynamic_cast<const Text*>(c.get()); t && t->IsEnabled()) return t->Shown();
  for (Transform* k : go->transform()->children()) {
    const GameObject* kid = k->gameObject();
    if (!kid->activeSelf()) continue;
    if (kid->GetComponent<Button>()) continue;  // another button's label is not this one's
    std::string s = LabelOf(kid);
    if (!s.empty()) return s;
  }
  return "";
}

Painter* PainterOf(Engine& engine) {
  auto* render = engine.GetSystem<RenderSystem>();
  return render && render->renderer() ? &render->painter() : nullptr;
}

}  // namespace

nlohmann::ordered_json UISystem::ScreenReport() {
  StretchSliderFills();
  FocusGroup* g = CurrentGroup();
  Button* focused = Focused();
  // What the screen shows: the current group's buttons and texts, and the texts under no group
  // (titles, counters) when no other group is shown over them.
  std::vector<FocusGroup*> groups;
  Roster<FocusGroup>::Collect(&engine_, groups);
  const auto inGroup = [&](const GameObject* go) {
    return std::any_of(groups.begin(), groups.end(), [&](const FocusGroup* o) { return IsUnder(go, o->gameObject()); });
  };
  // Places in window points (CSS pixels in a browser), from the top-left: where a finger taps.
  const float ppp = Screen::pixelsPerPoint() > 0 ? Screen::pixelsPerPoint() : 1.0f;
  const auto point = [ppp](float v) { return std::round(v / ppp * 10.0f) / 10.0f; };
  const auto rectOf = [&](const SDL_FRect& r) {
    return nlohmann::ordered_json::array({point(r.x), point(r.y), point(r.w), point(r.h)});
  };
  nlohmann::ordered_json buttons = nlohmann::ordered_json::array(), texts = nlohmann::ordered_json::array();
  Painter* painter = PainterOf(engine_);
  Walk([&](const Element& e) {
    const bool mine = g && IsUnder(e.object, g->gameObject());
    if (!e.object->activeInHierarchy()) return;
    if (auto* t = e.object->GetComponent<Text>(); t && t->IsEnabled() && !t->text.empty() && (mine || !inGroup(e.object))) {
      const std::string shown = t->Shown();
      nlohmann::ordered_json entry{{"path", e.object->Path()}, {"text", shown}, {"rect", rectOf(e.screen)}, {"grouped", mine}};
      // Where the letters are, as drawn (a run that draws): what must fit a button.
      int w = 0, h = 0;
      const int px = FittedPixels(*t, shown, e.scale, e.screen, painter);
      if (painter && painter->TextSize(t->font, px, shown, e.screen.w, Horizontal(t->alignment), w, h)) {
        const auto place = [](Painter::Align a, float start, float span, float size) {
          return a == Painter::Align::Start ? start : a == Painter::Align::Centre ? start + (span - size) * 0.5f : start + span - size;
        };
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        entry["ink"] = rectOf({std::round(place(Horizontal(t->alignment), e.screen.x, e.screen.w, fw)),
                               std::round(place(Vertical(t->alignment), e.screen.y, e.screen.h, fh)), fw, fh});
        entry["px"] = px;
      }
      texts.push_back(std::move(entry));
    }
    Button* b = e.object->GetComponent<Button>();
    if (!b || b != e.button || (g && !mine)) return;
    buttons.push_back({{"path", e.object->Path()},
                       {"label", LabelOf(e.object)},
                       {"interactable", b->interactable},
                       {"focused", b == focused},
                       {"rect", rectOf(e.screen)},
                       // under another graphic at its centre (waiting behind a toggle): not shown
                       {"covered", ButtonAt({e.screen.x + e.screen.w / 2, e.screen.y + e.screen.h / 2}) != b}});
  });
  // A screen with a backing of its own (a panel, a shade) is drawn over the texts under no group.
  const bool overlay = g && g->GetComponent<Image>() != nullptr;
  return {{"screen", g ? nlohmann::ordered_json(g->gameObject()->Path()) : nlohmann::ordered_json()},
          {"overlay", overlay},
          {"size", nlohmann::ordered_json::array({Screen::width(), Screen::height()})},
          {"buttons", buttons},
          {"texts", texts}};
}

}  // namespace td

/*
 * Turns the player's stored options into an assist setting and a HUD string, read again on every
 * update so that a changed option shows without a reload.
 */
#include "game/play/Assist.h"

#include "engine/core/PlayerOptions.h"

namespace td {

std::string Assist::Mark() const {
  std::string parts;
  if (speedPercent != 100) parts = std::to_string(speedPercent) + "% speed";
  if (infiniteLives) parts += std::string(parts.empty() ? "" : ", ") + "infinite lives";
  return parts.empty() ? "" : "Assist: " + parts;
}

Assist Assist::Of(const Engine& engine) {
  const PlayerOptions& options = engine.options();
  Assist a;
  const std::string& speed = options.Get("gameSpeed");
  // Only exact matches count: "70" gives 70, while "75" matches nothing and leaves the default
  // 100.
  for (int percent = 60; percent <= 100; percent += 10)
    if (speed == std::to_string(percent)) a.speedPercent = percent;
  a.infiniteLives = options.On("infiniteLives");
  return a;
}

void AssistMark::Show() {
  Text* text = gameObject()->GetComponent<Text>();
  if (!text) return;
  const std::string mark = Assist::Of(*gameObject()->engine()).Mark();
  text->text = mark;
  // Switches the text only when its enabled state disagrees with whether there is a mark.
  if (text->IsEnabled() == mark.empty()) text->SetEnabled(!mark.empty());
}

}  // namespace td

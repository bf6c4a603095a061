#include "game/play/Assist.h"

namespace td {

std::string Assist::Mark() const {
  std::string parts;
  if (speedPercent != 100) parts = std::to_string(speedPercent) + "% speed";
  if (infiniteLives) parts += std::string(parts.empty() ? "" : ", ") + "infinite lives";
  return parts.empty() ? "" : "Assist: " + parts;
}

Assist Assist::chosen;

Assist Assist::Of(const Engine& engine) {
  (void)engine;
  return chosen;
}

void AssistMark::Show() {
  Text* text = gameObject()->GetComponent<Text>();
  if (!text) return;
  const std::string mark = Assist::Of(*gameObject()->engine()).Mark();
  text->text = mark;
  if (text->IsEnabled() == mark.empty()) text->SetEnabled(!mark.empty());
}

}  // namespace td

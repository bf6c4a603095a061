#include "engine/Register.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace td {
void register_engine_components() {
  RegisterComponent<RectTransform>();
  RegisterComponent<Canvas>();
  RegisterComponent<Image>();
  RegisterComponent<Text>();
  RegisterComponent<Slider>();
  RegisterComponent<Button>();
  RegisterComponent<AudioSource>();
}
}  // namespace td

#include "engine/Register.h"

#include "engine/core/Fields.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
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
  RegisterComponent<Camera>();
  RegisterComponent<SpriteRenderer>();
  RegisterComponent<Animator>();
}
}  // namespace td

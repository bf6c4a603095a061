/*
 * Makes the engine's own component types known for scene loading, with one RegisterComponent call
 * for each type.
 */
#include "engine/Register.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace td {
// A new engine component needs its own line here before scene files can name it, and this must run
// before the first scene is loaded, as the tile benchmarks do.
void register_engine_components() {
  RegisterComponent<RectTransform>();
  RegisterComponent<Canvas>();
  RegisterComponent<Image>();
  RegisterComponent<Text>();
  RegisterComponent<Slider>();
  RegisterComponent<Button>();
  RegisterComponent<FocusGroup>();
  RegisterComponent<AudioSource>();
  RegisterComponent<Rigidbody2D>();
  RegisterComponent<BoxCollider2D>();
  RegisterComponent<CircleCollider2D>();
  RegisterComponent<EdgeCollider2D>();
  RegisterComponent<Camera>();
  RegisterComponent<SpriteRenderer>();
  RegisterComponent<TilemapRenderer>();
  RegisterComponent<Animator>();
}
}  // namespace td

#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

// A button's way to another scene: loads `scene` at the end of the frame.
class SceneLink : public Behaviour {
  TD_COMPONENT(SceneLink)
  std::string scene;
  static void Describe(Fields<SceneLink>& f) { f.field("scene", &SceneLink::scene).method("Load", &SceneLink::Load); }
  void Load() { gameObject()->engine()->LoadScene(scene); }
};

}  // namespace td

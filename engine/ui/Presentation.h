#pragma once
#include <optional>

#include "engine/render/RenderSystem.h"

namespace td {

class SpriteLibrary;
class TweenSystem;
class UISystem;

struct Presentation {
  SpriteLibrary* sprites = nullptr;
  TweenSystem* tweens = nullptr;
  UISystem* ui = nullptr;
  RenderSystem* render = nullptr;  // nullptr without drawing, or when no renderer could be made
};

// Installs, in this order, the sprite library (every sheet of assets/sprites; from then on
// scenes naming unknown sprites are refused), tweens, the UI and, when `drawing` is given,
// the drawing layer (a window or an offscreen picture) with the UI drawn over the world. Call it after the engine knows its
// assets folder and before the first scene loads.
Presentation InstallPresentation(Engine& engine, const std::optional<RenderOptions>& drawing);

}  // namespace td

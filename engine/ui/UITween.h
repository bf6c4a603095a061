#pragma once
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace td {

class RectTransform;

// Tweens of a UI rectangle, with the rules of Tween (game time, replacing, ending with the
// target). Needs a TweenSystem.
struct UITween {
  static TweenHandle AnchoredY(RectTransform* rect, float target, float duration, Ease ease = Ease::OutQuad);
  static TweenHandle Size(RectTransform* rect, Vec2 target, float duration, Ease ease = Ease::OutQuad);
};

}  // namespace td

/*
 * Starts tweens of a rectangle's vertical position or size, taking the value at the time of the
 * call as the start and giving the tween system a setter that writes each new value back.
 */
#include "engine/ui/UITween.h"

#include "engine/ui/RectTransform.h"

namespace td {

TweenHandle UITween::AnchoredY(RectTransform* rect, float target, float duration, Ease ease) {
  if (!rect) throw MissingReference("tween of a missing rectangle");
  const Vec2 a = rect->anchoredPosition;
  // The single number travels in the x of a Vec3, so the setter reads v.x to write y and leaves
  // anchoredPosition.x alone.
  return TweenSystem::Current().Start(rect, TweenSystem::Property::AnchoredY, {a.y, 0, 0}, {target, 0, 0}, duration, ease,
                                      [](Object& o, Vec3 v) { static_cast<RectTransform&>(o).anchoredPosition.y = v.x; });
}

TweenHandle UITween::Size(RectTransform* rect, Vec2 target, float duration, Ease ease) {
  if (!rect) throw MissingReference("tween of a missing rectangle");
  return TweenSystem::Current().Start(rect, TweenSystem::Property::Size, rect->sizeDelta, target, duration, ease,
                                      [](Object& o, Vec3 v) {
                                        static_cast<RectTransform&>(o).sizeDelta = {v.x, v.y};
                                      });
}

}  // namespace td

#pragma once
#include "engine/core/Fields.h"

namespace td {

// A UI element's rectangle inside its parent rectangle (canvas units): anchors and pivot in
// 0..1 of the parent, anchored position and size in reference-resolution pixels.
class RectTransform : public Component {
  TD_COMPONENT(RectTransform)
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};

  static void Describe(Fields<RectTransform>& f) {
    f.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
  }
};

}  // namespace td

#pragma once
#include "engine/core/Fields.h"

namespace td {

// A rectangle in canvas units: x, y of its bottom-left corner (y up), width and height.
struct UIRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const UIRect&) const = default;
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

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
        .range(-10, 10)  // a fraction of the rectangle
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
  }

  // This rectangle inside its parent's: the anchors mark points of the parent, sizeDelta is
  // added to the distance between them, and the pivot sits anchoredPosition away from the
  // anchors' point at the pivot's fraction.
  UIRect Layout(const UIRect& parent) const {
    const Vec2 aMin{parent.x + anchorMin.x * parent.w, parent.y + anchorMin.y * parent.h};
    const Vec2 aMax{parent.x + anchorMax.x * parent.w, parent.y + anchorMax.y * parent.h};
    const Vec2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    const Vec2 pivotAt{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x,
                       aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
  }
};

}  // namespace td

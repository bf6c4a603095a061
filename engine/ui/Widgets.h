#pragma once
#include <string>
#include <vector>

#include "engine/core/Catalog.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace td {

// The root of a UI tree: its children are laid out against the reference resolution, scaled
// to the window. The scale blends matching the width and matching the height half and half
// (the geometric mean of the two ratios), so the canvas is referenceResolution-shaped units
// spread over the whole window. Canvases draw over the world, lower sortingOrder first.
class Canvas : public Component {
  TD_COMPONENT(Canvas)
  Vec2 referenceResolution{800, 480};
  int sortingOrder = 0;
  static void Describe(Fields<Canvas>& f) {
    f.field("referenceResolution", &Canvas::referenceResolution).field("sortingOrder", &Canvas::sortingOrder);
  }
  void OnEnable() override;
  void OnDisable() override;
};

class Image : public Behaviour {
  TD_COMPONENT(Image)
  Sprite sprite;
  Sprite overrideSprite;  // shown instead of `sprite` while set
  Color color;
  bool preserveAspect = false;
  bool raycastTarget = true;  // catches fingers, so a panel shields the buttons under it
  static void Describe(Fields<Image>& f) {
    f.field("sprite", &Image::sprite)
        .field("overrideSprite", &Image::overrideSprite)
        .field("color", &Image::color)
        .field("preserveAspect", &Image::preserveAspect)
        .field("raycastTarget", &Image::raycastTarget);
  }
  const Sprite& shownSprite() const { return overrideSprite ? overrideSprite : sprite; }
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array<std::pair<std::string_view, TextAnchor>, 9> values{{{"UpperLeft", TextAnchor::UpperLeft},
                                                                                  {"UpperCenter", TextAnchor::UpperCenter},
                                                                                  {"UpperRight", TextAnchor::UpperRight},
                                                                                  {"MiddleLeft", TextAnchor::MiddleLeft},
                                                                                  {"MiddleCenter", TextAnchor::MiddleCenter},
                                                                                  {"MiddleRight", TextAnchor::MiddleRight},
                                                                                  {"LowerLeft", TextAnchor::LowerLeft},
                                                                                  {"LowerCenter", TextAnchor::LowerCenter},
                                                                                  {"LowerRight", TextAnchor::LowerRight}}};
};

// `text` is English, a msgid of the catalogs (po/): it is shown in the player's language, so
// code and scenes only ever write English. A text with no catalog entry (a number) shows as it is.
class Text : public Behaviour {
  TD_COMPONENT(Text)
  std::string text;
  std::string context;  // the catalogs' msgctxt, for an English text that needs two translations
  std::string font = "DejaVuSans-Bold";
  int fontSize = 24;
  Color color;
  TextAnchor alignment = TextAnchor::MiddleLeft;
  bool raycastTarget = false;  // labels let fingers through unless asked otherwise
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 0;  // reference-resolution pixels; 0: no outline
  // A text that would not fit its rectangle is drawn smaller, down to this share of fontSize
  // (a longer translation in a button); 1: never.
  float bestFitMin = 1;
  static void Describe(Fields<Text>& f) {
    f.field("text", &Text::text)
        .field("context", &Text::context)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .range(1, 500)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("raycastTarget", &Text::raycastTarget)
        .field("outlineColor", &Text::outlineColor)
        .field("outlineWidth", &Text::outlineWidth)
        .field("bestFitMin", &Text::bestFitMin)
        .range(0.3, 1);
  }
  // A message with {name} places ("Score: {score}"): `text` keeps the msgid, the places are
  // filled as it is shown. Args given for another msgid are ignored once `text` changes.
  void SetText(std::string msgid, TextArgs args = {});
  // One of two forms by n ("{n} level" / "{n} levels"), {n} and the args filled.
  void SetPlural(std::string singular, std::string plural, long long n, TextArgs args = {});
  // What the player reads: the text in the player's language with its places filled.
  std::string Shown() const;

  // The drawn size that fits (the UI's best fit), kept for the string and box it was found for.
  struct Fit {
    std::string shown;
    int px = 0, boxW = 0, boxH = 0, fitPx = 0;
  };
  Fit fit;

 private:
  std::string argsFor_, plural_;
  TextArgs args_;
  long long n_ = 0;
  bool hasPlural_ = false;
};

class Slider : public Behaviour {
  TD_COMPONENT(Slider)
  float minValue = 0;
  float maxValue = 1;
  float value = 1;
  Ref<RectTransform> fillRect;  // stretched to the value
  static void Describe(Fields<Slider>& f) {
    f.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("fillRect", &Slider::fillRect);
  }
  float normalizedValue() const { return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0f; }
  void SetValue(float v) { value = v < minValue ? minValue : v > maxValue ? maxValue : v; }
  void OnEnable() override;
  void OnDisable() override;
};

// A call bound in the scene: an operation of a component, with an optional argument.
struct ButtonAction {
  std::string target;  // "object/path:Type" in the scene
  std::string method;
  Json argument;
  static void Describe(Fields<ButtonAction>& f);
};

inline void ButtonAction::Describe(Fields<ButtonAction>& f) {
  f.field("target", &ButtonAction::target).field("method", &ButtonAction::method).field("argument", &ButtonAction::argument);
}

class Button : public Behaviour {
  TD_COMPONENT(Button)
  bool interactable = true;
  std::vector<ButtonAction> onClick;
  std::vector<ButtonAction> onPress;            // finger or mouse goes down on the button
  std::vector<ButtonAction> onRelease;          // and comes up (or leaves, or the app loses focus)
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};  // multiplies the button's graphics while not interactable
  Color pressedColor{0.8f, 0.8f, 0.8f, 1.0f};   // and while a finger holds it
  static void Describe(Fields<Button>& f) {
    f.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("disabledColor", &Button::disabledColor)
        .field("pressedColor", &Button::pressedColor);
  }
  bool pressed = false;
  void Click();
  void Press();
  void Release();
  static void RunActions(Button* from, const std::vector<ButtonAction>& actions);
};

// A screen's set of buttons that arrows, d-pad and stick move a visible focus between (Submit
// clicks the focused one, Cancel clicks `cancelButton`). Of the groups that are active with
// their centre on the canvas, the topmost one drawn is the current screen; only its buttons
// that are interactable and not covered at their centre can take the focus.
class FocusGroup : public Behaviour {
  TD_COMPONENT(FocusGroup)
  Ref<Button> firstSelected;  // where the focus starts; else the first button drawn
  Ref<Button> cancelButton;   // clicked by Cancel; none: Cancel does nothing here
  static void Describe(Fields<FocusGroup>& f) {
    f.field("firstSelected", &FocusGroup::firstSelected).field("cancelButton", &FocusGroup::cancelButton);
  }
  // Moves the focus there (taken when the button can hold it).
  void Select(Button* b) { selected = b; }
  Button* Selected() const { return selected.Get(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UISystem;
  Ref<Button> selected;
};

}  // namespace td

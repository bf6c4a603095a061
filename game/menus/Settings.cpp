/*
 * Opens the configured web pages through one shared helper, and slides the page buttons between
 * two layouts. Toggle picks each target from `expanded`, which Start sets to false.
 */
#include "game/menus/Settings.h"

#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UITween.h"

namespace td {

void SettingsCtrl::Open(const std::string& url) { platform::OpenURL(url); }
void SettingsCtrl::FacebookLike() { Open(facebookURL); }
void SettingsCtrl::TwitterFollow() { Open(twitterURL); }
void SettingsCtrl::GooglePlus() { Open(googlePlusURL); }
void SettingsCtrl::Rating() { Open(ratingURL); }

void SettingsToggle::Start() { expanded = false; }

void SettingsToggle::Toggle() {
  // A missing button is named by its field (the handle throws), before anything moves.
  RectTransform* fb = btnFB.operator->();
  RectTransform* t = btnT.operator->();
  RectTransform* g = btnG.operator->();
  RectTransform* r = btnR.operator->();
  UITween::AnchoredY(fb, expanded ? defaultPosY : moveFB, speed);
  UITween::AnchoredY(t, expanded ? defaultPosY : moveT, speed);
  UITween::AnchoredY(g, expanded ? defaultPosY : moveG, speed);
  UITween::AnchoredY(r, expanded ? defaultPosY : moveR, speed);
  // Flipped only after the four targets are chosen. With defaultPosY 0 and moveFB 120, the first
  // press slides that button to 120 and the second back to 0.
  expanded = !expanded;
}

}  // namespace td

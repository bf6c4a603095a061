#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"
#include "game/state/DataCtrl.h"

namespace td {

// Opens one of the four web pages of the settings menu.
class SettingsCtrl : public Behaviour {
  TD_COMPONENT(SettingsCtrl)
  std::string facebookURL, twitterURL, googlePlusURL, ratingURL;
  static void Describe(Fields<SettingsCtrl>& f) {
    f.field("facebookURL", &SettingsCtrl::facebookURL)
        .field("twitterURL", &SettingsCtrl::twitterURL)
        .field("googlePlusURL", &SettingsCtrl::googlePlusURL)
        .field("ratingURL", &SettingsCtrl::ratingURL)
        .method("FacebookLike", &SettingsCtrl::FacebookLike)
        .method("TwitterFollow", &SettingsCtrl::TwitterFollow)
        .method("GooglePlus", &SettingsCtrl::GooglePlus)
        .method("Rating", &SettingsCtrl::Rating);
  }
  void FacebookLike();
  void TwitterFollow();
  void GooglePlus();
  void Rating();

 private:
  // Only absolute http and https addresses reach the system (through SDL); anything else is
  // refused and logged, as is a failure to open.
  static void Open(const std::string& url);
};

// Slides the four page buttons out to their own heights, or back to one shared height.
class SettingsToggle : public Behaviour {
  TD_COMPONENT(SettingsToggle)
  std::shared_ptr<GameData> data = std::make_shared<GameData>();
  Ref<RectTransform> btnFB, btnT, btnG, btnR;
  float moveFB = 0, moveT = 0, moveG = 0, moveR = 0;
  float defaultPosY = 0, defaultPosX = 0;
  float speed = 0.5f;  // the duration of a slide, in seconds
  static void Describe(Fields<SettingsToggle>& f) {
    f.field("data", &SettingsToggle::data)
        .field("btnFB", &SettingsToggle::btnFB)
        .field("btnT", &SettingsToggle::btnT)
        .field("btnG", &SettingsToggle::btnG)
        .field("btnR", &SettingsToggle::btnR)
        .field("moveFB", &SettingsToggle::moveFB)
        .field("moveT", &SettingsToggle::moveT)
        .field("moveG", &SettingsToggle::moveG)
        .field("moveR", &SettingsToggle::moveR)
        .field("defaultPosY", &SettingsToggle::defaultPosY)
        .field("defaultPosX", &SettingsToggle::defaultPosX)
        .field("speed", &SettingsToggle::speed)
        .method("Toggle", &SettingsToggle::Toggle);
  }
  void Start() override;
  void Toggle();
  bool Expanded() const { return expanded; }

 private:
  bool expanded = false;
};

}  // namespace td

#pragma once
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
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
        .state()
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

// The player's options on the Settings screen: the music and effects levels, stepped by its
// quieter and louder buttons and shown on their bars, full screen on or off, and the window's
// size, stepped through kWindowSizes (those that fit the display). The levels live in the sound
// system, full screen and the size in the window; the app keeps them in settings.json. A run
// without a window (headless) shows full screen off and its picture's size, and those two
// buttons do nothing.
class OptionsCtrl : public Behaviour {
  TD_COMPONENT(OptionsCtrl)
  Ref<Slider> musicBar, effectsBar;
  Ref<Text> musicValue, effectsValue;  // "60%"
  Ref<Text> fullscreenLabel;           // "Full screen: On" / "Full screen: Off"
  Ref<Text> windowSizeLabel;           // "Window: 1280x720"
  float step = 0.1f;                   // one press of quieter or louder
  static void Describe(Fields<OptionsCtrl>& f) {
    f.field("musicBar", &OptionsCtrl::musicBar)
        .field("effectsBar", &OptionsCtrl::effectsBar)
        .field("musicValue", &OptionsCtrl::musicValue)
        .field("effectsValue", &OptionsCtrl::effectsValue)
        .field("fullscreenLabel", &OptionsCtrl::fullscreenLabel)
        .field("windowSizeLabel", &OptionsCtrl::windowSizeLabel)
        .field("step", &OptionsCtrl::step)
        .method("MusicQuieter", &OptionsCtrl::MusicQuieter)
        .method("MusicLouder", &OptionsCtrl::MusicLouder)
        .method("EffectsQuieter", &OptionsCtrl::EffectsQuieter)
        .method("EffectsLouder", &OptionsCtrl::EffectsLouder)
        .method("ToggleFullscreen", &OptionsCtrl::ToggleFullscreen)
        .method("NextWindowSize", &OptionsCtrl::NextWindowSize);
  }
  static constexpr std::array<std::pair<int, int>, 4> kWindowSizes{{{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}}};
  // The sizes of kWindowSizes that fit an area (a display's usable part).
  static std::vector<std::pair<int, int>> SizesThatFit(std::pair<int, int> area);
  // The size after `current` in `sizes` (smallest to largest): the next larger one, round to the
  // smallest after the largest; `current` when there is none.
  static std::pair<int, int> SizeAfter(const std::vector<std::pair<int, int>>& sizes, std::pair<int, int> current);
  void Start() override { Show(); }
  void Update() override { Show(); }  // full screen also changes by F11 or Alt+Enter
  void MusicQuieter() { StepMusic(-1); }
  void MusicLouder() { StepMusic(1); }
  void EffectsQuieter() { StepEffects(-1); }
  void EffectsLouder() { StepEffects(1); }
  void ToggleFullscreen();
  void NextWindowSize();

 private:
  void StepMusic(int direction);
  void StepEffects(int direction);
  void Show();
};

// A button of the Options page: shows "Caption: Value" for one of the player's options and steps
// it to the next value when pressed. The option's kinds and values are declared by the game
// (game/Register.cpp); settings.json keeps what the player picked.
class OptionButton : public Behaviour {
  TD_COMPONENT(OptionButton)
  std::string option;              // the option's name, e.g. "screenShake"
  std::string caption;             // "Screen shake"
  Ref<Text> label;                 // where "Screen shake: On" is shown
  std::vector<std::string> names;  // shown for each value in the option's order; none: the value, capitalised
  static void Describe(Fields<OptionButton>& f) {
    f.field("option", &OptionButton::option)
        .check([](const Json& j) {
          if (j.is_string() && !PlayerOptions::Find(j.get<std::string>()))
            throw FieldError("no option named '" + j.get<std::string>() + "'");
        })
        .field("caption", &OptionButton::caption)
        .field("label", &OptionButton::label)
        .field("names", &OptionButton::names)
        .method("Next", &OptionButton::Next)
        .method("Previous", &OptionButton::Previous);
  }
  void Start() override;
  void Update() override;
  void Next() { StepBy(1); }
  void Previous() { StepBy(-1); }
  // What the label shows for the option's present value.
  std::string Shown() const;

 private:
  void StepBy(int direction);
  void Show();
  uint64_t shownAt_ = ~uint64_t{0};
};

}  // namespace td

#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Widgets.h"

namespace td {

// The screen after the last level: says the game is won and shows its totals, the stars kept
// in the record and the coins and time of the attempts that finished each level.
class EndingCtrl : public Behaviour {
  TD_COMPONENT(EndingCtrl)
  Ref<Text> txtStars, txtCoins, txtTime, txtNote;
  int levels = 13;  // the level table entries that hold the game's stars
  static void Describe(Fields<EndingCtrl>& f) {
    f.field("txtStars", &EndingCtrl::txtStars)
        .field("txtCoins", &EndingCtrl::txtCoins)
        .field("txtTime", &EndingCtrl::txtTime)
        .field("txtNote", &EndingCtrl::txtNote)
        .field("levels", &EndingCtrl::levels);
  }
  void Start() override;
  // m:ss, or h:mm:ss from an hour.
  static std::string Clock(double seconds);
};

}  // namespace td

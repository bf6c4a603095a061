#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Widgets.h"

namespace td {

// The player's assist options: a slower game (60 to 100 % of its speed) and deaths that cost no
// life. Both are off by default and change nothing in the save: the level's clock and everything
// that moves run on the slower game time, and the record's lives simply stay as they are.
struct Assist {
  int speedPercent = 100;
  bool infiniteLives = false;

  // What the game's time runs at while a level plays (the pause still stops it).
  float timeScale() const { return static_cast<float>(speedPercent) / 100.0f; }
  bool active() const { return speedPercent != 100 || infiniteLives; }
  // The HUD's mark: "Assist: 70% speed, infinite lives"; "" when off.
  std::string Mark() const;

  // The player's choice, from the engine's options ("gameSpeed": "100" to "60", "infiniteLives").
  // A value outside the range (never declared so) counts as no assist.
  static Assist Of(const Engine& engine);
};

// Shows the assist mark on its object's Text while an assist is on, and hides it otherwise, so
// a run with help never looks like one without.
class AssistMark : public Behaviour {
  TD_COMPONENT(AssistMark)
  static void Describe(Fields<AssistMark>&) {}
  void Start() override { Show(); }
  void Update() override { Show(); }

 private:
  void Show();
};

}  // namespace td

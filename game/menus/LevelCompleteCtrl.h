#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"

namespace td {

// The level-complete panel: rates the level with up to three stars from the coins collected,
// records them, turns the star slots golden one after another, and then opens the next level
// when the score is high enough.
class LevelCompleteCtrl : public Behaviour {
  TD_COMPONENT(LevelCompleteCtrl)
  Ref<Button> btnNext;
  Sprite goldenStar;
  Ref<Image> Star1, Star2, Star3;
  Ref<Text> txtScore;
  // This run's time and the level's best ("New best!" when it is); optional.
  Ref<Text> txtTime, txtBest;
  int levelNumber = 0;  // the level table entry Level N rates (N - 1); -1 on a practice panel
  bool testMode = false;
  int score = 0;
  int ScoreForThreeStars = 0;
  int ScoreForTwoStars = 0;
  int ScoreForOneStar = 0;
  int ScoreForNextLevel = 0;
  float animStartDelay = 0;
  float animDelay = 0;
  static void Describe(Fields<LevelCompleteCtrl>& f);

  void Start() override;
  void ShowGoldenStars();
  Routine HandleFirstStarAnim(Ref<Image> starImg);
  Routine HandleSecondStarAnim(Ref<Image> starImg);
  Routine HandleThirdStarAnim(Ref<Image> starImg);
  void DoAnim(Image* starImg);
  void CheckLevelStatus();
  // The run's time against the level's best; a new best is kept with the run's ghost.
  void ShowRunTime(double seconds);

 private:
  bool showTwoStars = false;
  bool showThreeStars = false;
};

}  // namespace td

#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"

namespace td {

// One level's button on the level select: its object's name is the level number. Shows the
// level locked, or unlocked with its stars, and loads the level when an unlocked one is clicked.
// A level whose scene has no file yet is shown locked. An open level shows its best time.
class BtnCtrl : public Behaviour {
  TD_COMPONENT(BtnCtrl)
  Sprite lockedBtn;
  Sprite unlockedBtn;
  // With an empty star, an open level shows all three slots, the stars not yet earned as
  // outlines; without, only the earned ones show.
  Sprite fullStar, emptyStar;
  std::string sceneName;
  static void Describe(Fields<BtnCtrl>& f) {
    f.field("lockedBtn", &BtnCtrl::lockedBtn)
        .field("unlockedBtn", &BtnCtrl::unlockedBtn)
        .field("fullStar", &BtnCtrl::fullStar)
        .field("emptyStar", &BtnCtrl::emptyStar)
        .field("sceneName", &BtnCtrl::sceneName)
        .method("LoadScene", &BtnCtrl::LoadScene);
  }
  void Start() override;
  void BtnStatus();
  void LoadScene();
  int LevelNumber() const { return levelNumber; }

 private:
  int levelNumber = 0;
  Ref<Button> btn;
  Ref<Image> btnImg;
  Ref<Text> btnText;
  Ref<GameObject> star1, star2, star3;
  Ref<Text> bestTime;  // the fifth child, under the stars, when there is one
};

}  // namespace td

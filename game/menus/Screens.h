#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

// Opens and closes a panel of the menus (settings, a confirmation); buttons call it, since an
// inactive panel cannot be reached by path.
class MenuPanel : public Behaviour {
  TD_COMPONENT(MenuPanel)
  Ref<GameObject> panel;
  static void Describe(Fields<MenuPanel>& f) {
    f.field("panel", &MenuPanel::panel).method("Open", &MenuPanel::Open).method("Close", &MenuPanel::Close);
  }
  void Open();
  void Close();
};

// The Pause action (Escape, controller Start) pauses and resumes a level that is being played.
class PauseInput : public Behaviour {
  TD_COMPONENT(PauseInput)
  void Update() override;
};

// Goes on to a scene by itself when its scene starts (the boot scene opens the main menu).
class AutoLoadScene : public Behaviour {
  TD_COMPONENT(AutoLoadScene)
  std::string sceneName;
  static void Describe(Fields<AutoLoadScene>& f) { f.field("sceneName", &AutoLoadScene::sceneName); }
  void Start() override;
};

}  // namespace td

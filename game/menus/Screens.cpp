#include "game/menus/Screens.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/UISystem.h"
#include "game/menus/Navigation.h"
#include "game/play/GameCtrl.h"

namespace td {

void MenuPanel::Open() { panel->SetActive(true); }
void MenuPanel::Close() { panel->SetActive(false); }

void PauseInput::Update() {
  Engine& engine = *gameObject()->engine();
  auto* input = engine.GetSystem<InputSystem>();
  if (!input || !input->actions().Find("Pause") || !input->GetButtonDown("Pause")) return;
  // Escape is also Cancel: when a screen took it (the pause panel's resume), it is not a pause.
  if (auto* ui = engine.GetSystem<UISystem>(); ui && ui->NavigationTookPress()) return;
  GameCtrl* level = GameCtrl::instance.Get();
  if (!level || level->LevelCompleted() || level->DeathUnderWay() || !level->ui.pause) return;
  if (level->ui.pause->gameObject()->activeSelf())
    level->ShowPausePanel();
  else
    level->HidePausePanel();
}

void AutoLoadScene::Start() { RequestSceneLoad(*gameObject()->engine(), sceneName); }

}  // namespace td

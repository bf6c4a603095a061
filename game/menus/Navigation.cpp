/*
 * Turns menu button presses into scene loads and calls on the shared level and sound controllers.
 * The loads here all go through RequestSceneLoad, which checks the project's scene list first and
 * the file on disk second, so a bad name never reaches the engine.
 */
#include "game/menus/Navigation.h"

#include "engine/platform/Platform.h"
#include "game/play/GameCtrl.h"
#include "game/presentation/AudioCtrl.h"
#include "game/state/DataCtrl.h"

namespace td {

bool RequestSceneLoad(Engine& engine, const std::string& sceneName) {
  if (engine.project().SceneIndex(sceneName) < 0) {
    Log::Error("cannot load scene '" + sceneName + "': it is not in the scene list");
    return false;
  }
  const std::string file = "scenes/" + sceneName + ".json";
  if (!engine.AssetExists(file)) {
    Log::Error("cannot load scene '" + sceneName + "': " + engine.AssetsDir() + file + " does not exist");
    return false;
  }
  engine.LoadScene(sceneName);
  return true;
}

void MenuCtrl::LoadScene(std::string sceneName) { RequestSceneLoad(*gameObject()->engine(), sceneName); }

void SceneChanger::LoadScene(std::string sceneName) { RequestSceneLoad(*gameObject()->engine(), sceneName); }

void SceneChanger::LoadCurrentScene() {
  Engine& engine = *gameObject()->engine();
  const int index = engine.activeScene().buildIndex;
  // A negative index has to stop here: cast to size_t below, -1 would become a huge position in
  // the scene list.
  if (index < 0) {
    Log::Error("cannot reload scene '" + engine.activeScene().name + "': it has no build index");
    return;
  }
  RequestSceneLoad(engine, engine.project().scenes[static_cast<size_t>(index)]);
}

void SceneChanger::ResetProgress() {
  GameCtrl::ClearRunFinishes();  // the ending's totals start again with the stars
  if (GameCtrl* level = GameCtrl::instance.Get()) {
    // The level controller saves its record when the level scene goes.
    level->LockLevel();
  } else {
    // No level is running: clear the save store's record and write it now.
    DataCtrl* store = DataCtrl::instance.Get();
    // Thrown before anything is saved or loaded, though the run finishes are already cleared by
    // then.
    if (!store || !store->data) throw MissingReference("missing reference: no save store with a game record");
    if (auto& table = store->data->levelData) {
      // The game's rule, as GameCtrl::LockLevel: entries 2 to 13 locked, stars of 0 to 12 cleared.
      for (size_t i = 2; i <= 13 && i < table->size(); ++i)
        if ((*table)[i]) (*table)[i]->isUnlocked = false;
      // Entries 0 and 1 lose their stars but keep their unlocked state. With a table of 5 entries
      // the first loop covers 2 to 4 and this one 0 to 4; null entries are skipped.
      for (size_t k = 0; k <= 12 && k < table->size(); ++k)
        if ((*table)[k]) {
          (*table)[k]->starsAwarded = 0;
          Log::Write("Number of Stars Awarded = 0");
        }
    }
    // Also runs when the record has no level table.
    store->SaveData();
  }
  // The result is ignored, so the progress stays cleared even when this load is refused.
  RequestSceneLoad(*gameObject()->engine(), "World_1");
}

Ref<LoadingCtrl> LoadingCtrl::instance;

void LoadingCtrl::Start() {
  if (!instance) instance = this;
}

void LoadingCtrl::ShowLoading() { panelLoading->SetActive(true); }
void LoadingCtrl::HideLoading() { panelLoading->SetActive(false); }

// Unlike ResetProgress, these four do not test the handle first, so the controller must exist.
void Router::ShowPausePanel() { GameCtrl::instance->ShowPausePanel(); }
void Router::HidePausePanel() { GameCtrl::instance->HidePausePanel(); }
void Router::ToggleSound() { AudioCtrl::instance->ToggleSound(); }
void Router::ToggleMusic() { AudioCtrl::instance->ToggleMusic(); }

void AppClose::CloseApp() { platform::RequestQuit(); }

}  // namespace td

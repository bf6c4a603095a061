#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

// Asks for a load of a listed scene whose file exists. Otherwise logs why, once, and leaves the
// current screen and its buttons as they are; false then.
bool RequestSceneLoad(Engine& engine, const std::string& sceneName);

// Loads a scene by name; the loading panel is not shown.
class MenuCtrl : public Behaviour {
  TD_COMPONENT(MenuCtrl)
  static void Describe(Fields<MenuCtrl>& f) { f.method("LoadScene", &MenuCtrl::LoadScene); }
  void LoadScene(std::string sceneName);
};

// Loads a scene by name, reloads the current one, or clears the progress and opens the level select.
class SceneChanger : public Behaviour {
  TD_COMPONENT(SceneChanger)
  static void Describe(Fields<SceneChanger>& f) {
    f.method("LoadScene", &SceneChanger::LoadScene)
        .method("LoadCurrentScene", &SceneChanger::LoadCurrentScene)
        .method("ResetProgress", &SceneChanger::ResetProgress);
  }
  void LoadScene(std::string sceneName);
  void LoadCurrentScene();
  void ResetProgress();
};

// The loading panel of the current scene; the first one to start in a scene is shared.
class LoadingCtrl : public Behaviour {
  TD_COMPONENT(LoadingCtrl)
  static Ref<LoadingCtrl> instance;
  Ref<GameObject> panelLoading;
  static void Describe(Fields<LoadingCtrl>& f) {
    f.field("panelLoading", &LoadingCtrl::panelLoading).method("ShowLoading", &LoadingCtrl::ShowLoading);
  }
  void Start() override;
  void ShowLoading();
  // Takes the panel down again when the load it announced could not start.
  void HideLoading();
};

// Passes pause, resume and the two sound switches on to the shared level and sound controllers.
class Router : public Behaviour {
  TD_COMPONENT(Router)
  static void Describe(Fields<Router>& f) {
    f.method("ShowPausePanel", &Router::ShowPausePanel)
        .method("HidePausePanel", &Router::HidePausePanel)
        .method("ToggleSound", &Router::ToggleSound)
        .method("ToggleMusic", &Router::ToggleMusic);
  }
  void ShowPausePanel();
  void HidePausePanel();
  void ToggleSound();
  void ToggleMusic();
};

// Quits the game.
class AppClose : public Behaviour {
  TD_COMPONENT(AppClose)
  static void Describe(Fields<AppClose>& f) { f.method("CloseApp", &AppClose::CloseApp); }
  void CloseApp();
};

}  // namespace td

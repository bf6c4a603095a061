/*
 * Stateless sorting of single SDL events: the event loop passes each one to both functions and
 * acts only on a pause change or key they return.
 */
#include "app/AppEvents.h"

namespace td::app {

std::optional<bool> ApplicationPauseFor(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_TERMINATING: return true;
    case SDL_APP_DIDENTERFOREGROUND: return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) return true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return false;
      // Moves and resizes must not answer false, which would read as the player coming back.
      return std::nullopt;
    default: return std::nullopt;
  }
}

AppKey AppKeyFor(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat) return AppKey::None;
  const SDL_Keycode k = e.key.keysym.sym;
  // KMOD_ALT covers the left and right Alt keys; Enter without either gives None.
  const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) return AppKey::ToggleFullscreen;
  if (k == SDLK_F3) return AppKey::ToggleGuides;
  return AppKey::None;
}

}  // namespace td::app

/*
 * Sorts SDL events into leaving, returning or neither, so the frame loop knows when to pause the
 * engine; other window events, such as a resize, give nothing.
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
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace td::app

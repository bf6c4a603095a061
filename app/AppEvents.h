#pragma once
#include <SDL.h>

#include <optional>

namespace td::app {

// Whether a window or application event means the player left the game (true) or came back
// (false); nothing for every other event. Phones end apps in the background without notice,
// so leaving is what saves.
std::optional<bool> ApplicationPauseFor(const SDL_Event& e);

// The keys the game keeps for itself (the controls screen refuses to bind them): F11 or
// Alt+Enter switches full screen, F3 the debug guides. A held key's repeats do nothing.
enum class AppKey { None, ToggleFullscreen, ToggleGuides };
AppKey AppKeyFor(const SDL_Event& e);

}  // namespace td::app

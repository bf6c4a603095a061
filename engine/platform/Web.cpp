// The platform services that differ in the web build (compiled only there).
#include <emscripten.h>

#include "engine/platform/Platform.h"

namespace td::platform {
namespace {

bool soundAllowed = false;

// The page keeps the data folder in IndexedDB; it copies it there (one transaction, so a tab
// closed halfway keeps the last whole copy) and runs one copy at a time.
EM_JS(void, PersistDataFolder, (), {
  if (Module.thistledownPersist) Module.thistledownPersist();
});

// SDL's own opener leaves the new page a handle on this one (window.opener).
EM_JS(void, OpenInNewTab, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
});

}  // namespace

int SystemOpenURL(const char* url) {
  OpenInNewTab(url);
  return 0;
}
bool SoundAllowed() { return soundAllowed; }
void AllowSound() { soundAllowed = true; }
void DataFolderChanged() { PersistDataFolder(); }

}  // namespace td::platform

// Called by the page at the player's first tap, click or key.
extern "C" EMSCRIPTEN_KEEPALIVE void thistledown_allow_sound() { td::platform::AllowSound(); }

// The web build's frame-loop driver: the browser calls one frame at a time from its animation
// frames, and the page talks to the game through the functions exported at the end.
#include <emscripten.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

namespace td::app {
namespace {

using Clock = std::chrono::steady_clock;
// A fast scripted run plays frames for this long between two pictures.
constexpr auto kBatch = std::chrono::milliseconds(8);

Run* g_run = nullptr;  // lives as long as the page
bool g_fast = false;
bool g_drawn = false;
bool g_ended = false;
std::string g_text;  // what the last exported call returned

EM_JS(int, PageWantsFastRun, (), { return Module.thistledownFast ? 1 : 0; });
EM_JS(void, TellPageFirstFrame, (), {
  performance.mark('thistledown-first-frame');
  if (Module.thistledownFirstFrame) Module.thistledownFirstFrame();
});
EM_JS(void, TellPageEnded, (int code, const char* report), {
  if (Module.thistledownEnded) Module.thistledownEnded(code, UTF8ToString(report));
});

void End() {
  emscripten_cancel_main_loop();
  g_ended = true;
  const int code = g_run->Finish();
  TellPageEnded(code, g_run->finalReport().dump().c_str());
}

void WebFrame() {
  RenderSystem* render = g_run->presentation().render;
  const auto started = Clock::now();
  for (;;) {
    // One frame a call, as the display shows them; a fast scripted run draws only the last of
    // the frames it plays in one call.
    const bool last = !g_fast || !g_drawn || g_run->LastFrameDue() || Clock::now() - started >= kBatch;
    if (render) render->SetDrawing(last);
    if (!g_run->Frame()) return End();
    if (last) break;
  }
  if (!g_drawn) {
    g_drawn = true;
    TellPageFirstFrame();
  }
}

}  // namespace

int Main(int argc, char** argv) {
  g_run = new Run(std::vector<std::string>(argv + 1, argv + argc));
  if (const int code = g_run->Start(); code >= 0) {
    g_ended = true;
    TellPageEnded(code, "{}");
    return code;
  }
  g_fast = PageWantsFastRun() != 0 && g_run->fixedStep();
  emscripten_set_main_loop(WebFrame, 0, false);
  return 0;
}

}  // namespace td::app

using td::app::g_ended;
using td::app::g_run;
using td::app::g_text;

// The run's report (what --report writes) at any moment, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* thistledown_report() {
  g_text = !g_run ? "{}" : g_ended ? g_run->finalReport().dump() : g_run->Report();
  return g_text.c_str();
}

// The page was hidden (1) or shown again (0): the same as a desktop window going to the
// background, which pauses the level and saves.
extern "C" EMSCRIPTEN_KEEPALIVE void thistledown_background(int hidden) {
  if (!g_run || g_ended || !g_run->engine()) return;
  g_run->engine()->SendApplicationPause(hidden != 0);
  if (hidden) g_run->KeepSettings();
}

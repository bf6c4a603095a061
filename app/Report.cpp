/*
 * Gathers the figures of a run into one JSON object that keeps its keys in the order they are
 * added: engine state and RunStats first, then whatever each registered section returns when
 * called.
 */
#include "app/Report.h"

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace td::app {

nlohmann::ordered_json BuildReport(const Engine& engine, const RunStats& stats) {
  nlohmann::ordered_json r;
  r["frames"] = stats.frames;
  r["scene"] = engine.activeScene().name;
  r["buildIndex"] = engine.activeScene().buildIndex;
  r["sceneFirstFrame"] = engine.sceneFirstFrame();
  r["gameTime"] = engine.time();
  r["objects"] = engine.ObjectCount();
  r["objectsMax"] = stats.objectsMax;
  r["log"] = Log::Lines();
  r["frameMs"] = {{"mean", stats.frameMs.Mean()}, {"p99", stats.frameMs.Quantile(0.99)}, {"max", stats.frameMs.Max()}};
  r["sceneLoadMs"] = {{"last", engine.lastSceneLoadMs()}, {"max", engine.maxSceneLoadMs()}};
  r["timeScale"] = engine.timeScale();
  for (const auto& [key, fn] : engine.ReportSections()) {
    // A section that throws leaves its error text under its own key, and the rest of the report is
    // still built.
    try {
      r[key] = fn();
    } catch (const std::exception& e) {
      r[key] = {{"error", e.what()}};
    }
  }
  return r;
}

}  // namespace td::app

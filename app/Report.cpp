#include "app/Report.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace td::app {

nlohmann::ordered_json BuildReport(const Engine& engine, const RunStats& stats) {
  nlohmann::ordered_json r;
  r["frames"] = stats.frames;
  r["scene"] = engine.activeScene().name;
  r["buildIndex"] = engine.activeScene().buildIndex;
  r["gameTime"] = engine.time();
  r["objects"] = engine.ObjectCount();
  r["objectsMax"] = stats.objectsMax;
  r["log"] = Log::Lines();
  double mean = 0, p99 = 0, max = 0;
  if (!stats.frameMs.empty()) {
    std::vector<double> sorted = stats.frameMs;
    std::sort(sorted.begin(), sorted.end());
    for (double v : sorted) mean += v;
    mean /= static_cast<double>(sorted.size());
    const size_t idx = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1;
    p99 = sorted[std::min(idx, sorted.size() - 1)];
    max = sorted.back();
  }
  r["frameMs"] = {{"mean", mean}, {"p99", p99}, {"max", max}};
  r["timeScale"] = engine.timeScale();
  for (const auto& [key, fn] : engine.ReportSections()) {
    try {
      r[key] = fn();
    } catch (const std::exception& e) {
      r[key] = {{"error", e.what()}};
    }
  }
  return r;
}

}  // namespace td::app

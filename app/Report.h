#pragma once
#include <nlohmann/json.hpp>
#include <vector>

#include "app/FrameStats.h"

namespace td {
class Engine;
}

namespace td::app {

struct RunStats {
  long long frames = 0;
  FrameStats frameMs;        // time spent in each frame's engine work
  long long objectsMax = 0;  // the most live objects at the end of any frame
};

// frames, scene, buildIndex, gameTime, objects, log, frameMs, timeScale, then the sections the
// game registers with the engine.
nlohmann::ordered_json BuildReport(const Engine& engine, const RunStats& stats);

}  // namespace td::app

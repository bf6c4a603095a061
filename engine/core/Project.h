#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace td {

// assets/project.json: tags, layers, the collision matrix, the ordered scene list and the
// input actions. A scene's build index is its place in the list.
struct ProjectSettings {
  std::vector<std::string> tags;
  std::vector<std::string> layers;  // 32 names; "" for an unused layer
  std::vector<std::string> scenes;
  nlohmann::json collisionMatrix;  // read by physics
  nlohmann::json input;            // read by input
  nlohmann::json raw;

  int SceneIndex(const std::string& name) const;  // -1 when not listed
  int LayerIndex(const std::string& name) const;  // -1 when not named
  bool HasTag(const std::string& tag) const;

  // Throws std::runtime_error naming the file and the fault.
  static ProjectSettings FromJson(const nlohmann::json& j, const std::string& file);
};

}  // namespace td

/*
 * Checks the parsed project settings once, at load, so that later name lookups can be plain linear
 * searches. FromJson copies the name lists out through StringList, pads the layers to 32 slots and
 * throws on the first fault. The lookups then turn a scene or layer name into its place in the
 * list.
 */
#include "engine/core/Project.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace td {

int ProjectSettings::SceneIndex(const std::string& name) const {
  for (size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i] == name) return static_cast<int>(i);
  return -1;
}

int ProjectSettings::LayerIndex(const std::string& name) const {
  // Unused slots hold "", so without this an empty name would match the first unused layer.
  if (name.empty()) return -1;
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i] == name) return static_cast<int>(i);
  return -1;
}

bool ProjectSettings::HasTag(const std::string& tag) const {
  // Counts as a tag even though project.json need not list it.
  if (tag == "Untagged") return true;
  for (const auto& t : tags)
    if (t == tag) return true;
  return false;
}

namespace {
// A missing key gives an empty list; FromJson decides which lists may stay empty.
std::vector<std::string> StringList(const nlohmann::json& j, const char* key, const std::string& file) {
  std::vector<std::string> out;
  if (!j.contains(key)) return out;
  const auto& a = j.at(key);
  if (!a.is_array()) throw std::runtime_error(file + ": '" + key + "' must be a list of names");
  for (const auto& e : a) {
    if (!e.is_string()) throw std::runtime_error(file + ": '" + key + "' must be a list of names");
    out.push_back(e.get<std::string>());
  }
  return out;
}
}  // namespace

ProjectSettings ProjectSettings::FromJson(const nlohmann::json& j, const std::string& file) {
  if (!j.is_object()) throw std::runtime_error(file + ": expected a JSON object");
  // A misspelt key would silently leave its part of the settings empty.
  static const char* const kKeys[] = {"tags", "layers", "collisionMatrix", "scenes", "input"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
      throw std::runtime_error(file + ": unknown key '" + it.key() + "' (known: tags, layers, collisionMatrix, scenes, input)");
  ProjectSettings p;
  p.raw = j;
  p.tags = StringList(j, "tags", file);
  p.layers = StringList(j, "layers", file);
  // Must come before the resize, which would silently drop the names past 32. For example, ["",
  // "Ground"] becomes "Default" at 0, "Ground" at 1 and "" from 2 to 31.
  if (p.layers.size() > 32) throw std::runtime_error(file + ": at most 32 layers");
  p.layers.resize(32);
  if (p.layers[0].empty()) p.layers[0] = "Default";
  p.scenes = StringList(j, "scenes", file);
  if (p.scenes.empty()) throw std::runtime_error(file + ": 'scenes' lists no scene");
  for (size_t i = 0; i < p.scenes.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (p.scenes[i] == p.scenes[k]) throw std::runtime_error(file + ": scene '" + p.scenes[i] + "' is listed twice");
  // Left null when the key is missing.
  p.collisionMatrix = j.value("collisionMatrix", nlohmann::json());
  p.input = j.value("input", nlohmann::json());
  return p;
}

}  // namespace td

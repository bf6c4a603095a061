#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace td {

class Engine;
class GameObject;

// Builds dormant object trees from scene and template documents. Two passes: every object of
// the file first, then the references between them. Any fault deletes what was built and
// throws SceneError naming file, object, component and field.
class SceneLoader {
 public:
  static std::vector<GameObject*> BuildScene(Engine& engine, const nlohmann::json& doc, const std::string& file);
  // `overrides` takes the keys of a template entry in a scene (name, tag, position, overrides...).
  static GameObject* BuildTemplate(Engine& engine, const std::string& templateName, const nlohmann::json* overrides);

  // Turns the map a scene names ("map": "maps/NAME.tmj") into a list of object entries; throws
  // SceneError. The app registers the Tiled importer; a scene with a map is refused without one.
  using MapImporter = std::function<nlohmann::json(Engine& engine, const std::string& mapRelPath)>;
  static void SetMapImporter(MapImporter importer);
};

}  // namespace td

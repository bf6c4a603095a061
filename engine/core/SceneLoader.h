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

  // The checker's way to hear every fault in one run: while a list is set, a fault in a field,
  // a component, an object entry, a reference or a map's object is added to it (each text once)
  // and the build goes on without that part; faults that leave nothing to build still throw.
  // nullptr (the default) makes every fault throw, so a broken scene never plays.
  static void CollectFaults(std::vector<std::string>* faults);
  // For importers: adds `fault` and returns true while collecting; false means throw it.
  static bool Collect(const std::string& fault);
  static bool Collecting();
};

}  // namespace td

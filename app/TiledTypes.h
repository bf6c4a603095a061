#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace td {
class Engine;
}

namespace td::app {

// The game's classes for the Tiled editor: one per placeable template (not UI, not a camera),
// with the settable fields of the components on its root as "Component.field" properties, typed as the map
// importer reads them and holding the template's own values (else the component's defaults).
// "project" is the .tiled-project document (class property types, for Tiled 1.9 and later);
// "objectTypes" the object types file it names (what Tiled 1.8 shows in the object inspector).
struct TiledTypes {
  nlohmann::ordered_json project, objectTypes;
};
TiledTypes MakeTiledTypes(Engine& engine, const std::string& objectTypesFile);

// Writes both beside each other: `projectFile` and "thistledown.objecttypes.json" in its folder.
// Throws std::runtime_error naming the file that cannot be written.
void WriteTiledTypes(Engine& engine, const std::string& projectFile);

}  // namespace td::app

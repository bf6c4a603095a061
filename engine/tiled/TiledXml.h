#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace td {

// Whether this build reads Tiled's XML files (.tmx maps, .tsx tilesets, .tx templates); the
// web build does not.
bool TiledXmlSupported();

// A Tiled XML document as the JSON document Tiled writes for the same thing (a map, a tileset
// or a template), so one importer reads both: attributes become keys with their JSON types,
// layers a "layers" list, tile data CSV numbers or the Base64 text as is, properties a list.
// `shown` names the file in messages. Throws SceneError naming the file, and the line where
// the XML is broken.
nlohmann::json ReadTiledXml(const std::string& text, const std::string& shown);

}  // namespace td

#include "engine/tiled/TiledMap.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneLoader.h"
#include "engine/tiled/TiledImporter.h"
#include "engine/tiled/TiledXml.h"

namespace td {
namespace tiled {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Folds `relative` onto the folder of `fromFile`; nothing when it is absolute or climbs out of
// the assets folder.
std::optional<std::string> JoinAssetPath(const std::string& fromFile, const std::string& relative) {
  if (relative.empty() || relative[0] == '/' || relative.find('\\') != std::string::npos ||
      relative.find(':') != std::string::npos)
    return std::nullopt;
  const size_t slash = fromFile.rfind('/');
  const std::string joined = (slash == std::string::npos ? "" : fromFile.substr(0, slash + 1)) + relative;
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= joined.size()) {
    size_t end = joined.find('/', at);
    if (end == std::string::npos) end = joined.size();
    const std::string seg = joined.substr(at, end - at);
    at = end + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else {
      parts.push_back(seg);
    }
  }
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

Json Importer::Run() {
  Load();
  engine_.SetLevelBounds(
      Engine::Bounds{0, 0, static_cast<float>(map_["width"].get<long long>()), static_cast<float>(heightTiles_)});
  LoadTilesets();
  Walk(map_["layers"], 0, 0, {1, 1, 1, 1});
  Json out = Json::array();
  for (const Item& it : items_) {
    try {
      out.push_back(it.object ? ObjectEntry(it) : TileLayerEntry(it));
    } catch (const SceneError& e) {
      if (!SceneLoader::Collect(e.what())) throw;  // the checker goes on to the next object
    }
  }
  return out;
}

[[noreturn]] void Importer::Fail(const std::string& msg) const { throw SceneError(file_ + ": " + msg); }

double Importer::Number(const Json& j, const char* key, double def, const std::string& where, double lo, double hi) const {
  if (!j.contains(key)) return def;
  if (!j[key].is_number()) Fail(where + "'" + key + "' must be a number");
  const double v = j[key].get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) {
    std::ostringstream os;
    os << where << "'" << key << "' is " << v << ", out of range (" << lo << " to " << hi << ")";
    Fail(os.str());
  }
  return v;
}

long long Importer::Int(const Json& j, const char* key, long long def, const std::string& where) const {
  if (!j.contains(key)) return def;
  if (!j[key].is_number_integer()) Fail(where + "'" + key + "' must be a whole number");
  return j[key].get<long long>();
}

std::string Importer::String(const Json& j, const char* key, const std::string& where) const {
  if (!j.contains(key) || j[key].is_null()) return {};
  if (!j[key].is_string()) Fail(where + "'" + key + "' must be a string");
  return j[key].get<std::string>();
}

bool Importer::Bool(const Json& j, const char* key, bool def, const std::string& where) const {
  if (!j.contains(key)) return def;
  if (!j[key].is_boolean()) Fail(where + "'" + key + "' must be true or false");
  return j[key].get<bool>();
}

Props Importer::ReadProps(const Json& owner, const std::string& where) const {
  Props out;
  if (!owner.contains("properties")) return out;
  const Json& ps = owner["properties"];
  if (!ps.is_array()) Fail(where + ": 'properties' must be a list (save the map with Tiled 1.8 or later)");
  for (const Json& p : ps) {
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) Fail(where + ": a property without a name");
    Prop prop{p["name"].get<std::string>(), "string", p.contains("value") ? p["value"] : Json()};
    if (p.contains("type")) {
      if (!p["type"].is_string()) Fail(where + ": property '" + prop.name + "': 'type' must be a string");
      prop.type = p["type"].get<std::string>();
    }
    out.push_back(std::move(prop));
  }
  return out;
}

// A property of a kind fixed by its meaning (layer settings, tile settings, reserved names).
const Json& Importer::Typed(const Prop& p, const char* kind, const std::string& where) const {
  const std::string k = kind;
  const bool ok = k == "bool"     ? p.value.is_boolean()
                  : k == "int"    ? p.value.is_number_integer()
                  : k == "number" ? p.value.is_number()
                                  : p.value.is_string();
  if (!ok)
    Fail(where + ": property '" + p.name + "' must be " +
         (k == "int"      ? "a whole number"
          : k == "number" ? "a number"
          : k == "bool"   ? "a bool"
                          : "a string"));
  return p.value;
}

// Tiled writes a colour as #aarrggbb or #rrggbb.
std::array<double, 4> Importer::TiledColour(const std::string& s, const std::string& where) const {
  const auto c = ParseHexColour(s, HexAlpha::First);
  if (!c) Fail(where + ": bad colour '" + s + "'");
  auto unit = [](uint8_t n) { return n / 255.0; };
  return {unit((*c)[0]), unit((*c)[1]), unit((*c)[2]), unit((*c)[3])};
}

void Importer::CheckTag(const std::string& tag, const std::string& where) const {
  if (!engine_.project().tags.empty() && !engine_.project().HasTag(tag))
    Fail(where + ": tag '" + tag + "' is not in project.json");
}

void Importer::CheckLayer(const std::string& layer, const std::string& where) const {
  if (engine_.project().LayerIndex(layer) < 0) Fail(where + ": no layer '" + layer + "' in project.json");
}

// Refused before any point is read.
void Importer::CountShapePoints(size_t n, const std::string& what) const {
  if (n > kMaxShapePoints)
    Fail(what + " has " + std::to_string(n) + " points, more than " + std::to_string(kMaxShapePoints) + " a shape");
  shapePoints_ += n;
  if (shapePoints_ > kMaxMapShapePoints)
    Fail(what + " brings the map's outlines to " + std::to_string(shapePoints_) + " points, more than " +
         std::to_string(kMaxMapShapePoints));
}

Json Importer::ReadJsonAsset(const std::string& path, const std::string& shown) const {
  std::string text;
  try {
    text = engine_.ReadAssetText(path);
  } catch (const std::exception& e) {
    throw SceneError(shown + ": cannot be read: " + e.what());
  }
  // Tiled saves the same documents as XML: maps, tilesets and templates.
  if (EndsWith(path, ".tmx") || EndsWith(path, ".tsx") || EndsWith(path, ".tx")) return ReadTiledXml(text, shown);
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '<')
      throw SceneError(shown +
                       ": holds XML, not JSON: a map, tileset or template saved as XML needs its own name "
                       "(.tmx, .tsx, .tx)");
    throw SceneError(shown + ": not valid JSON: " + e.what());
  }
}

void Importer::Load() {
  const auto norm = JoinAssetPath("", file_);
  if (!norm) Fail("the map path leaves the assets folder");
  path_ = *norm;
  if (!engine_.AssetExists(path_)) Fail("map file not found");
  map_ = ReadJsonAsset(path_, file_);
  if (!map_.is_object()) Fail("not a Tiled map (expected a JSON object)");
  const std::string type = String(map_, "type", "");
  if (!type.empty() && type != "map") Fail("not a Tiled map (its type is '" + type + "')");
  const std::string orientation = map_.contains("orientation") ? String(map_, "orientation", "") : "orthogonal";
  if (orientation != "orthogonal") Fail("orientation '" + orientation + "' is not supported (only orthogonal maps)");
  if (Bool(map_, "infinite", false, "")) Fail("infinite maps are not supported; untick 'Infinite' in the map properties");
  for (const char* k : {"width", "height", "tilewidth", "tileheight"})
    if (Int(map_, k, 0, "") <= 0) Fail(std::string("'") + k + "' must be a positive whole number");
  for (const auto& [count, size] : {std::pair{"width", "tilewidth"}, std::pair{"height", "tileheight"}})
    if (static_cast<double>(map_[count].get<long long>()) * static_cast<double>(map_[size].get<long long>()) > kMaxPixels)
      Fail(std::string("'") + count + "' times '" + size + "' is more than " +
           std::to_string(static_cast<long long>(kMaxPixels)) + " pixels; make the map smaller");
  heightTiles_ = static_cast<int>(map_["height"].get<long long>());
  tw_ = static_cast<double>(map_["tilewidth"].get<long long>());
  th_ = static_cast<double>(map_["tileheight"].get<long long>());
  heightPx_ = heightTiles_ * th_;
  if (!map_.contains("layers") || !map_["layers"].is_array()) Fail("a map needs a 'layers' list");
  if (map_.contains("tilesets") && !map_["tilesets"].is_array()) Fail("'tilesets' must be a list");
}

std::string Importer::UniqueName(const std::string& base, long long id, const std::string& where) {
  if (base.find('/') != std::string::npos || base.find(':') != std::string::npos)
    Fail(where + ": a name cannot hold '/' or ':' (they separate scene paths)");
  if (names_.insert(base).second) return base;
  const std::string alt = base + "_" + std::to_string(id);
  if (!names_.insert(alt).second) Fail(where + ": both '" + base + "' and '" + alt + "' are taken; rename it");
  return alt;
}

void Importer::Walk(const Json& layers, double ox, double oy, std::array<double, 4> tint, int depth) {
  for (const Json& l : layers) {
    if (!l.is_object()) Fail("a layer must be a JSON object");
    const std::string name = String(l, "name", "layer: ");
    const std::string where = "layer '" + name + "'";
    if (!Bool(l, "visible", true, where + ": ")) {
      if (SceneLoader::Collecting()) HiddenLayer(l, where);
      continue;
    }
    const double lx = ox + Number(l, "offsetx", 0, where + ": ");
    const double ly = oy + Number(l, "offsety", 0, where + ": ");
    for (const char* k : {"parallaxx", "parallaxy"})
      if (Number(l, k, 1, where + ": ") != 1)
        Fail(where + ": a parallax factor is not supported on map layers (the scene's background scrolls); set it to 1");
    const double opacity = Number(l, "opacity", 1, where + ": ", 0, 1);
    const std::string tc = String(l, "tintcolor", where + ": ");
    const std::array<double, 4> own = tc.empty() ? std::array<double, 4>{1, 1, 1, 1} : TiledColour(tc, where + ": 'tintcolor'");
    for (size_t i = 0; i < 4; ++i) tint[i] *= own[i];
    tint[3] *= opacity;
    const std::string type = String(l, "type", where + ": ");
    if (type == "tilelayer") {
      CheckLayerSize(l, where);
      items_.push_back(
          {&l, nullptr, lx, ly, UniqueName(name.empty() ? "Layer" : name, Int(l, "id", 0, where + ": "), where), tint});
    } else if (type == "objectgroup") {
      if (!l.contains("objects") || !l["objects"].is_array()) Fail(where + ": an object layer needs an 'objects' list");
      for (const Json& o : l["objects"]) {
        if (!o.is_object()) Fail(where + ": an object must be a JSON object");
        const long long id = Int(o, "id", 0, where + ": object: ");
        const std::string raw = String(o, "name", where + ": object: ");
        const std::string ow = ObjectWhere(id, raw);
        if (id <= 0) Fail(where + ": an object without an 'id'");
        if (objectNames_.count(id)) Fail(ow + ": the id is used twice");
        const Json& obj = o.contains("template") ? Instance(o, ow) : o;
        const std::string given = String(obj, "name", ow + ": ");
        const std::string cls = ClassOf(obj, ow);
        const std::string unique = UniqueName(!given.empty() ? given : !cls.empty() ? cls : "Object", id, ow);
        objectNames_[id] = unique;
        items_.push_back({&l, &obj, lx, ly, unique, tint});
      }
    } else if (type == "group") {
      if (!l.contains("layers") || !l["layers"].is_array()) Fail(where + ": a group needs a 'layers' list");
      if (depth >= kMaxGroupNesting) Fail(where + ": groups nested more than " + std::to_string(kMaxGroupNesting) + " deep");
      Walk(l["layers"], lx, ly, tint, depth + 1);
    } else if (type == "imagelayer") {
      Fail(where + ": image layers are not supported (the background belongs to the scene); hide or remove it");
    } else {
      Fail(where + ": unknown layer type '" + type + "'");
    }
  }
}

// The checker hears of a hidden layer that holds something: the game leaves it all out.
void Importer::HiddenLayer(const Json& l, const std::string& where) const {
  long long tiles = 0, solid = 0, objects = 0;
  std::vector<const Json*> todo{&l};
  while (!todo.empty()) {
    const Json& one = *todo.back();
    todo.pop_back();
    const std::string type = one.is_object() ? String(one, "type", where + ": ") : "";
    if (type == "group" && one.contains("layers") && one["layers"].is_array())
      for (const Json& k : one["layers"]) todo.push_back(&k);
    if (type == "objectgroup" && one.contains("objects") && one["objects"].is_array())
      objects += static_cast<long long>(one["objects"].size());
    if (type != "tilelayer") continue;
    const long long w = Int(one, "width", 0, where + ": "), h = Int(one, "height", 0, where + ": ");
    if (w <= 0 || h <= 0 || w * h > kMaxLayerCells) continue;  // refused when shown
    try {
      for (const uint32_t g : TileData(one, static_cast<size_t>(w * h), where)) {
        if ((g & kGidMask) == 0) continue;
        ++tiles;
        const Tile* t = Lookup(g & kGidMask);
        if (t && t->solid) ++solid;
      }
    } catch (const SceneError&) {
      ++tiles;  // unreadable data still means something was drawn there
    }
  }
  if (tiles == 0 && objects == 0) return;
  std::string what;
  if (tiles)
    what = std::to_string(tiles) + " tiles (" + std::to_string(solid) + " of them solid ground) are neither drawn nor stood on";
  if (objects) what += std::string(what.empty() ? "" : ", and ") + std::to_string(objects) + " objects are not placed";
  SceneLoader::Collect(file_ + ": " + where + ": the layer is hidden, so the game leaves out everything on it: " + what +
                       "; show it (its eye in Tiled's Layers panel) or delete it");
}

// Sizes are refused before any layer is decoded or built, so a vast map costs nothing.
void Importer::CheckLayerSize(const Json& l, const std::string& where) {
  const long long w = Int(l, "width", 0, where + ": "), h = Int(l, "height", 0, where + ": ");
  if (w <= 0 || h <= 0) Fail(where + ": 'width' and 'height' must be positive");
  if (w > kMaxLayerCells || h > kMaxLayerCells || w * h > kMaxLayerCells)
    Fail(where + ": " + std::to_string(w) + " x " + std::to_string(h) + " cells is more than a level can hold (at most " +
         std::to_string(kMaxLayerCells) + " cells a layer, 2048 x 2048); make the map smaller");
  mapCells_ += w * h;
  if (mapCells_ > kMaxMapCells)
    Fail(where + ": the map's tile layers hold " + std::to_string(mapCells_) +
         " cells up to this one, more than a level can hold (at most " + std::to_string(kMaxMapCells) +
         " cells in all); make the map smaller or use fewer layers");
}

}  // namespace tiled

nlohmann::json ImportTiledMap(Engine& engine, const std::string& mapRelPath) {
  try {
    return tiled::Importer(engine, mapRelPath).Run();
  } catch (const nlohmann::json::exception& e) {
    throw SceneError(mapRelPath + ": " + e.what());
  }
}

}  // namespace td

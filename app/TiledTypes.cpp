#include "app/TiledTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/platform/Platform.h"

namespace td::app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

struct Member {
  std::string name, type;
  OJson value;
  std::string propertyType = {};  // a Tiled enum or class the value is one of
};


// Tiled writes colours as #aarrggbb.
std::string TiledColour(const Json& rgba) {
  // Channels come in as red, green, blue, alpha from 0 to 1, and a missing or non-numeric one
  // counts as 1: [1, 0.5, 0] becomes #ffff8000.
  auto byte = [&](size_t i) {
    const double v = i < rgba.size() && rgba[i].is_number() ? rgba[i].get<double>() : 1.0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(3), byte(0), byte(1), byte(2));
  return buf;
}

// Fields are floats: 0.4f, not 0.4000000059604645.
double Short(double v) {
  // Six significant digits drop the tail that a float gains when it is widened to double.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return std::strtod(buf, nullptr);
}
Json Shortened(const Json& v) {
  if (v.is_number_float()) return Short(v.get<double>());
  if (!v.is_array()) return v;
  Json out = Json::array();
  for (const Json& e : v) out.push_back(Shortened(e));
  return out;
}

// Vectors are Tiled classes of float members, so a designer types each number on its own.
const char* const kVecMembers[] = {"x", "y", "z"};
OJson VecValue(const Json& value, size_t n) {
  OJson out = OJson::object();
  for (size_t i = 0; i < n; ++i)
    out[kVecMembers[i]] = value.is_array() && i < value.size() && value[i].is_number() ? Short(value[i].get<double>()) : 0.0;
  return out;
}

// One field as the properties the importer reads for it; structs become "field.member".
void Members(const std::string& name, const std::string& typeName, const Json& value, std::vector<Member>& out) {
  if (typeName == "bool")
    out.push_back({name, "bool", value.is_boolean() ? value.get<bool>() : false});
  else if (typeName == "int" || typeName == "int (enumeration)" || typeName.rfind("int or one of ", 0) == 0)
    out.push_back({name, "int", value.is_number() ? static_cast<long long>(value.get<double>()) : 0});
  else if (typeName == "number")
    out.push_back({name, "float", value.is_number() ? Short(value.get<double>()) : 0.0});
  else if (typeName == "string")
    out.push_back({name, "string", value.is_string() ? value.get<std::string>() : ""});
  else if (typeName.rfind("colour", 0) == 0)
    out.push_back({name, "color", value.is_array() ? TiledColour(value) : "#ffffffff"});
  else if (typeName == "[x, y]" || typeName == "[x, y, z]") {
    const size_t n = typeName == "[x, y]" ? 2 : 3;
    out.push_back({name, "class", VecValue(value, n), n == 2 ? "Vec2" : "Vec3"});
  } else if (typeName == "object path" || typeName.rfind("component path", 0) == 0)
    out.push_back({name, "object", 0});  // Tiled's object picker; 0 sets nothing
  else if (typeName == "object" && value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const Json& v = it.value();
      const std::string t = v.is_boolean()          ? "bool"
                            : v.is_number_integer() ? "int"
                            : v.is_number()         ? "number"
                            : v.is_string()         ? "string"
                                                    : "";
      if (!t.empty()) Members(name + "." + it.key(), t, v, out);
    }
  } else if (value.is_array())
    out.push_back({name, "string", Shortened(value).dump()});  // lists: the importer parses "[...]"
  else
    out.push_back({name, "string", value.is_string() ? value.get<std::string>() : ""});
}

struct Placed {
  std::vector<std::pair<std::string, Json>> components;  // type and the template's field values
};

// Goes down to the base template first, so its components come before the ones listed in e itself.
// The depth limit ends the recursion when templates refer to each other in a circle.
void Collect(Engine& engine, const Json& e, int depth, Placed& out) {
  if (!e.is_object() || depth > 16) return;
  if (e.contains("template") && e["template"].is_string())
    Collect(engine, engine.TemplateJson(e["template"].get<std::string>()), depth + 1, out);
  if (!e.contains("components") || !e["components"].is_array()) return;
  for (const Json& c : e["components"]) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
    const Json fields = c.contains("fields") && c["fields"].is_object() ? c["fields"] : Json::object();
    out.components.push_back({c["type"].get<std::string>(), fields});
  }
}

// UI and cameras belong to scenes; effects and bullets are made by the game as it plays.
bool Placeable(const Placed& p) {
  for (const auto& [type, fields] : p.components)
    if (type == "Canvas" || type == "RectTransform" || type == "Camera" || type == "DestroyWithDelay" ||
        type == "FragmentCtrl" || type == "EnemyBulletCtrl" || type == "PlayerBulletCtrl")
      return false;
  return true;
}

// A colour of its own for each class, from its name, so kinds of object tell apart in the map.
std::string ClassColour(const std::string& name) {
  unsigned h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  const double hue = (h % 360) / 60.0, sat = 0.65, val = 0.9;
  const double c = val * sat, x = c * (1 - std::fabs(std::fmod(hue, 2) - 1)), m = val - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return TiledColour(Json::array({r + m, g + m, b + m, 1.0}));
}

// The value names of an enumeration field ("int or one of A, B, C").
std::vector<std::string> EnumValueNames(const std::string& typeName) {
  std::vector<std::string> names;
  const std::string prefix = "int or one of ";
  if (typeName.rfind(prefix, 0) != 0) return names;
  std::string rest = typeName.substr(prefix.size());
  for (size_t at = 0; at <= rest.size();) {
    const size_t comma = rest.find(", ", at);
    names.push_back(rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 2;
  }
  return names;
}

}  // namespace

TiledTypes MakeTiledTypes(Engine& engine, const std::string& objectTypesFile) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(engine.AssetsDir() + "templates", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());

  TiledTypes out;
  out.objectTypes = OJson::array();
  OJson propertyTypes = OJson::array();
  std::map<std::string, std::vector<std::string>> enums;  // Tiled enums by name, written before the classes
  std::map<std::string, size_t> vecs;                      // the vector classes used, by name, with their sizes
  int id = 1;
  for (const std::string& name : names) {
    Placed placed;
    Collect(engine, engine.TemplateJson(name), 0, placed);
    if (!Placeable(placed)) continue;
    // Every settable field as "Component.field": never ambiguous, and grouped by component.
    std::vector<Member> members;
    std::map<std::string, bool> seen;
    for (const auto& [type, fields] : placed.components) {
      const TypeInfo* info = TypeRegistry::Find(type);
      if (!info || !info->create) continue;
      const std::unique_ptr<Component> probe = info->create();
      for (const FieldDesc& f : info->fields) {
        if (f.state) continue;
        const std::string prop = type + "." + f.name;
        if (seen[prop]) continue;  // the same component twice: the first one is what a property sets
        seen[prop] = true;
        // A drawn rectangle is its collider's size: a default here, written into every object by
        // Tiled's "resolve types and properties" export, would contradict each one drawn.
        if (type == "BoxCollider2D" && f.name == "size") continue;
        const bool link = f.typeName == "object path" || f.typeName.rfind("component path", 0) == 0;
        // A link the template makes inside itself (the player's feet) is no setting of the map's.
        if (link && fields.contains(f.name) && !fields[f.name].is_null()) continue;
        Json value = fields.contains(f.name) ? fields[f.name] : f.write(info->self(probe.get()));
        if (const std::vector<std::string> valueNames = EnumValueNames(f.typeName); !valueNames.empty()) {
          // An enumeration as a Tiled enum: its value by name (the importer reads names too).
          std::string current = valueNames.front();
          try {
            NoReferences ctx("an enumeration holds no references");
            f.read(info->self(probe.get()), value, ctx);
            const Json number = f.write(info->self(probe.get()));
            for (const std::string& n : valueNames) {
              f.read(info->self(probe.get()), n, ctx);
              if (f.write(info->self(probe.get())) == number) current = n;
            }
          } catch (const FieldError&) {}
          enums[prop] = valueNames;
          members.push_back({prop, "string", current, prop});  // each enum is named after its field
          continue;
        }
        Members(prop, f.typeName, value, members);
      }
    }
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
    OJson props = OJson::array(), classMembers = OJson::array();
    for (const Member& m : members) {
      // Tiled 1.8 gives an object the properties of its type from the object types file, which
      // names a custom type as "propertytype"; the project's classes name it "propertyType".
      OJson prop = {{"name", m.name}, {"type", m.type}};
      if (!m.propertyType.empty()) prop["propertytype"] = m.propertyType;
      prop["value"] = m.value;
      props.push_back(prop);
      OJson member = {{"name", m.name}, {"type", m.type}};
      if (!m.propertyType.empty()) member["propertyType"] = m.propertyType;
      member["value"] = m.value;
      classMembers.push_back(member);
      if (m.type == "class") vecs[m.propertyType] = m.value.size();
    }
    const std::string colour = ClassColour(name);
    out.objectTypes.push_back({{"name", name}, {"color", colour}, {"properties", props}});
    propertyTypes.push_back({{"id", 0},
                             {"name", name},
                             {"type", "class"},
                             {"color", colour},
                             {"drawFill", true},
                             {"useAs", OJson::array({"object", "tile"})},
                             {"members", classMembers}});
  }
  // Enums first, then the classes, numbered in that order.
  OJson all = OJson::array();
  for (const auto& [name, values] : enums)
    all.push_back({{"id", id++}, {"name", name}, {"type", "enum"}, {"storageType", "string"}, {"values", values}, {"valuesAsFlags", false}});
  for (const auto& [name, size] : vecs) {
    OJson members = OJson::array();
    for (size_t i = 0; i < size; ++i) members.push_back({{"name", kVecMembers[i]}, {"type", "float"}, {"value", 0.0}});
    all.push_back({{"id", id++},
                   {"name", name},
                   {"type", "class"},
                   {"color", "#ffa0a0a4"},
                   {"drawFill", true},
                   {"useAs", OJson::array({"property"})},
                   {"members", members}});
  }
  for (OJson& c : propertyTypes) {
    c["id"] = id++;
    all.push_back(std::move(c));
  }
  propertyTypes = std::move(all);
  out.project = {{"automappingRulesFile", ""},          {"commands", OJson::array()},         {"extensionsPath", "extensions"},
                 {"folders", OJson::array({"assets"})}, {"objectTypesFile", objectTypesFile}, {"propertyTypes", propertyTypes}};
  return out;
}

void WriteTiledTypes(Engine& engine, const std::string& projectFile) {
  const std::string typesName = "thistledown.objecttypes.json";
  // Both documents are complete before the first write, so an exception while building them
  // touches neither file.
  const TiledTypes t = MakeTiledTypes(engine, typesName);
  // A project file named without a folder has an empty parent path, which puts the types file in
  // the current directory too.
  const fs::path typesPath = fs::path(projectFile).parent_path() / typesName;
  platform::WriteTextFileAtomic(projectFile, t.project.dump(1) + "\n");
  platform::WriteTextFileAtomic(typesPath.string(), t.objectTypes.dump(1) + "\n");
}

}  // namespace td::app

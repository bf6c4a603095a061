#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneLoader.h"
#include "engine/tiled/TiledImporter.h"

namespace td::tiled {

namespace {
// The override of `comp` on the object at `object` ("" for the placed object itself), made
// empty when there is none yet, so several properties of one component share one entry.
Json& OverrideFor(Json& overrides, const std::string& object, const std::string& comp) {
  Json* ov = nullptr;
  for (Json& o : overrides)
    if (o.value("object", "") == object && o["component"] == comp) ov = &o;
  if (ov) return *ov;
  Json o = {{"component", comp}, {"fields", Json::object()}};
  if (!object.empty()) o["object"] = object;
  overrides.push_back(std::move(o));
  return overrides.back();
}
}  // namespace

// A placed Tiled object template (.tx, or .tj as JSON): the template's object with the
// instance's own keys over it, and its properties with the instance's of the same name in
// their place. A tile template's gid counts in the template's tileset, which the map must use.
const Json& Importer::Instance(const Json& o, const std::string& where) {
  const std::string src = String(o, "template", where + ": ");
  const auto path = JoinAssetPath(path_, src);
  if (!path) Fail(where + ": template '" + src + "' lies outside the assets folder");
  if (!engine_.AssetExists(*path)) Fail(where + ": template '" + src + "' not found (looked for " + *path + ")");
  const Json doc = ReadJsonAsset(*path, *path);
  if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object())
    throw SceneError(*path + ": not a Tiled object template (it has no 'object')");
  Json merged = doc["object"];
  if (merged.contains("gid") && !o.contains("gid")) {
    if (!doc.contains("tileset") || !doc["tileset"].is_object())
      throw SceneError(*path + ": a tile template without its 'tileset'");
    const Json& ref = doc["tileset"];
    const std::string tsSrc = String(ref, "source", *path + ": tileset: ");
    const auto tsPath = JoinAssetPath(*path, tsSrc);
    const long long first = Int(ref, "firstgid", 1, *path + ": tileset: ");
    const Tileset* used = nullptr;
    for (const Tileset& t : tilesets_)
      if (tsPath && t.source == *tsPath) used = &t;
    if (!used)
      Fail(where + ": template '" + src + "' shows a tile of '" + tsSrc + "', a tileset the map does not use; add it to the map");
    const uint32_t raw = Gid(merged, *path);
    const long long local = static_cast<long long>(raw & kGidMask) - first;
    if (local < 0) throw SceneError(*path + ": its 'gid' lies before its tileset's 'firstgid'");
    merged["gid"] = (raw & ~kGidMask) | static_cast<uint32_t>(used->firstgid + static_cast<uint32_t>(local));
  }
  Json props = merged.contains("properties") && merged["properties"].is_array() ? merged["properties"] : Json::array();
  if (o.contains("properties")) {
    if (!o["properties"].is_array()) Fail(where + ": 'properties' must be a list (save the map with Tiled 1.8 or later)");
    for (const Json& p : o["properties"]) {
      auto same = std::find_if(props.begin(), props.end(), [&](const Json& q) {
        return q.is_object() && p.is_object() && q.value("name", "") == p.value("name", "");
      });
      if (same != props.end())
        *same = p;
      else
        props.push_back(p);
    }
  }
  for (const auto& [key, value] : o.items())
    if (key != "properties" && key != "template") merged[key] = value;
  if (!props.empty()) merged["properties"] = std::move(props);
  instances_.push_back(std::move(merged));
  return instances_.back();
}

std::string Importer::ClassOf(const Json& o, const std::string& where) const {
  std::string cls = String(o, "class", where + ": ");
  if (cls.empty()) cls = String(o, "type", where + ": ");
  if (cls.empty() && o.contains("gid")) {
    if (const Tile* t = Lookup(Gid(o, where) & kGidMask)) cls = t->className;
  }
  return cls;
}

uint32_t Importer::Gid(const Json& o, const std::string& where) const {
  const Json& g = o["gid"];
  if (!g.is_number_unsigned() && !(g.is_number_integer() && g.get<long long>() >= 0))
    Fail(where + ": 'gid' must be a tile number");
  if (g.get<unsigned long long>() > 0xFFFFFFFFull) Fail(where + ": 'gid' is out of range");
  return static_cast<uint32_t>(g.get<unsigned long long>());
}

// A vector class value ({"x": 1, "y": 2}) as [x, y] or [x, y, z]. Tiled leaves out a member
// the designer did not change: then the members given stay an object, and the one left out
// keeps the template's own value. Nothing when the value is no vector.
std::optional<Json> Importer::VecOf(const Json& v, const std::string& pw) const {
  if (!v.is_object()) return std::nullopt;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() != "x" && it.key() != "y" && it.key() != "z") return std::nullopt;
    if (!it.value().is_number()) Fail(pw + ": member '" + it.key() + "' must be a number");
  }
  if (v.contains("x") && v.contains("y"))
    return v.contains("z") ? Json::array({v["x"], v["y"], v["z"]}) : Json::array({v["x"], v["y"]});
  return v;
}

// A custom property's value as a scene value.
Json Importer::Convert(const Prop& p, const std::string& where) const {
  const std::string pw = where + ": property '" + p.name + "'";
  const Json& v = p.value;
  if (p.type == "int") {
    if (!v.is_number_integer()) Fail(pw + " must be a whole number");
    return v;
  }
  if (p.type == "float") {
    if (!v.is_number()) Fail(pw + " must be a number");
    return v;
  }
  if (p.type == "bool") {
    if (!v.is_boolean()) Fail(pw + " must be true or false");
    return v;
  }
  if (p.type == "string" || p.type == "file") {
    if (!v.is_string()) Fail(pw + " must be a string");
    const std::string s = v.get<std::string>();
    if (p.type == "string" && !s.empty() && s[0] == '[') {
      try {
        return Json::parse(s);
      } catch (const Json::exception&) {
        Fail(pw + ": '" + s + "' starts with '[' but is not a JSON list");
      }
    }
    return v;
  }
  if (p.type == "color") {
    // Tiled writes #aarrggbb; scenes read #rrggbbaa.
    const std::string s = v.is_string() ? v.get<std::string>() : "";
    if (!ParseHexColour(s, HexAlpha::First)) Fail(pw + ": bad colour '" + s + "'");
    return s.size() == 9 ? "#" + s.substr(3) + s.substr(1, 2) : s;
  }
  if (p.type == "object") {
    if (!v.is_number_integer()) Fail(pw + " must be an object id");
    const long long id = v.get<long long>();
    if (id == 0) return nullptr;
    auto found = objectNames_.find(id);
    if (found == objectNames_.end())
      Fail(pw + " refers to object " + std::to_string(id) + ", which is not in the map (or lies on a hidden layer)");
    return found->second;
  }
  if (p.type == "class") {
    if (std::optional<Json> vec = VecOf(v, pw)) return *vec;
    Fail(pw + ": of all classes only a vector (Vec2, Vec3: members x, y, z) is read; set other members as "
              "'Component.field.member'");
  }
  Fail(pw + ": unknown property type '" + p.type + "'");
}

// The template document, or the entry's own keys, with nested templates followed.
const Json& Importer::TemplateDoc(const std::string& name, const std::string& where) const {
  try {
    return engine_.TemplateJson(name);
  } catch (const SceneError& e) {
    Fail(where + ": template '" + name + "' cannot be read: " + e.what());
  }
}

void Importer::Gather(const Json& e, int depth, std::vector<std::string>& comps, std::vector<const Json*>& kids,
                      const std::string& where) const {
  if (!e.is_object()) return;
  if (depth > kMaxTemplateDepth) Fail(where + ": templates nested too deeply");
  if (e.contains("template") && e["template"].is_string())
    Gather(TemplateDoc(e["template"].get<std::string>(), where), depth + 1, comps, kids, where);
  if (e.contains("components") && e["components"].is_array())
    for (const Json& c : e["components"])
      if (c.is_object() && c.contains("type") && c["type"].is_string()) comps.push_back(c["type"].get<std::string>());
  if (e.contains("children") && e["children"].is_array())
    for (const Json& k : e["children"]) kids.push_back(&k);
}

std::string Importer::EntryName(const Json& e, int depth, const std::string& where) const {
  if (!e.is_object()) return {};
  if (e.contains("name") && e["name"].is_string()) return e["name"].get<std::string>();
  if (depth <= kMaxTemplateDepth && e.contains("template") && e["template"].is_string())
    return EntryName(TemplateDoc(e["template"].get<std::string>(), where), depth + 1, where);
  return "GameObject";
}
// Component types on the object at `path` inside a template; nothing when there is no such object.
std::optional<std::vector<std::string>> Importer::ComponentsAt(const std::string& tmpl, const std::string& path,
                                                               const std::string& where) const {
  const Json* at = &TemplateDoc(tmpl, where);
  size_t pos = 0;
  while (!path.empty() && pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string seg = path.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::string> comps;
    std::vector<const Json*> kids;
    Gather(*at, 0, comps, kids, where);
    const Json* next = nullptr;
    for (const Json* k : kids)
      if (EntryName(*k, 0, where) == seg) {
        next = k;
        break;
      }
    if (!next) return std::nullopt;
    at = next;
  }
  std::vector<std::string> comps;
  std::vector<const Json*> kids;
  Gather(*at, 0, comps, kids, where);
  return comps;
}
// A flipped tile object placing a template flips the template's own picture.
void Importer::FlipTemplate(uint32_t raw, const std::string& cls, const std::string& where, Json& overrides) const {
  if (!(raw & (kFlipH | kFlipV))) return;
  const auto comps = ComponentsAt(cls, "", where);
  if (std::find(comps->begin(), comps->end(), "SpriteRenderer") == comps->end())
    Fail(where + ": is flipped, but template '" + cls + "' has no SpriteRenderer of its own to flip; unflip it");
  Json* ov = &OverrideFor(overrides, "", "SpriteRenderer");
  for (const auto& [flag, field] : {std::pair{kFlipH, "flipX"}, std::pair{kFlipV, "flipY"}}) {
    if (!(raw & flag)) continue;
    if ((*ov)["fields"].contains(field))
      Fail(where + ": property 'SpriteRenderer." + std::string(field) + "' clashes with the tile's flip");
    (*ov)["fields"][field] = true;
  }
}

// "field", "Component.field[.member]", "Child/Path:Component.field" or "Child/Path:field".
void Importer::AddOverride(const Prop& p, const std::string& tmpl, const std::string& where, Json& overrides) const {
  const std::string pw = where + ": property '" + p.name + "'";
  const size_t colon = p.name.rfind(':');
  const std::string object = colon == std::string::npos ? "" : p.name.substr(0, colon);
  const std::string rest = colon == std::string::npos ? p.name : p.name.substr(colon + 1);
  const auto [comp, fieldPath] = OverriddenField(p, tmpl, object, rest, where);

  Json* ov = &OverrideFor(overrides, object, comp);
  const Json value = Convert(p, where);
  const TypeInfo* info = TypeRegistry::Find(comp);
  if (fieldPath == "enabled" && !info->FindField("enabled")) {
    if (!value.is_boolean()) Fail(pw + " must be true or false");
    (*ov)["enabled"] = value;
    return;
  }
  Json* slot = &(*ov)["fields"];
  size_t pos = 0;
  while (true) {
    const size_t end = fieldPath.find('.', pos);
    const std::string seg = fieldPath.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (seg.empty()) Fail(pw + ": an empty field name");
    if (!slot->is_object() && !slot->is_null()) Fail(pw + " clashes with another property setting the same field");
    slot = &(*slot)[seg];
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  if (!slot->is_null()) Fail(pw + " clashes with another property setting the same field");
  *slot = value;
}

// The component and field path a property sets on `object` of the template: "Component.field"
// names both, a bare "field" names the one component of the object that has it.
std::pair<std::string, std::string> Importer::OverriddenField(const Prop& p, const std::string& tmpl, const std::string& object,
                                                              const std::string& rest, const std::string& where) const {
  const std::string pw = where + ": property '" + p.name + "'";
  const std::string onWhat = "template '" + tmpl + "'" + (object.empty() ? "" : " object '" + object + "'");
  const auto comps = ComponentsAt(tmpl, object, where);
  if (!comps) Fail(pw + ": template '" + tmpl + "' has no object '" + object + "'");

  const size_t dot = rest.find('.');
  if (dot == std::string::npos) {
    std::vector<std::string> owners;
    for (const auto& c : *comps) {
      const TypeInfo* info = TypeRegistry::Find(c);
      if (info && info->FindField(rest) && std::find(owners.begin(), owners.end(), c) == owners.end()) owners.push_back(c);
    }
    if (owners.empty()) Fail(pw + " names no field of " + onWhat);
    if (owners.size() > 1)
      Fail(pw + " is ambiguous in " + onWhat + " (a field of " + owners[0] + " and of " + owners[1] + "); write '" + owners[0] +
           "." + rest + "'");
    return {owners[0], rest};
  }
  const std::string comp = rest.substr(0, dot);
  const std::string fieldPath = rest.substr(dot + 1);
  if (std::find(comps->begin(), comps->end(), comp) == comps->end())
    Fail(pw + ": " + onWhat + " has no component '" + comp + "'");
  const TypeInfo* info = TypeRegistry::Find(comp);
  if (!info) Fail(pw + ": unknown component type '" + comp + "'");
  const std::string top = fieldPath.substr(0, fieldPath.find('.'));
  if (!info->FindField(top) && fieldPath != "enabled") Fail(pw + ": component '" + comp + "' has no field '" + top + "'");
  return {comp, fieldPath};
}

// An object of an object layer: where it stands, then either the template it places (with its
// properties as overrides) or what a plain shape becomes.
Json Importer::ObjectEntry(const Item& it) const {
  const Json& o = *it.object;
  const long long id = o["id"].get<long long>();
  const std::string where = ObjectWhere(id, String(o, "name", ""));
  const std::string cls = ClassOf(o, where);
  const ObjectShape shape = ReadShape(o, cls, it, where);
  Json entry = Json::object();
  if (!cls.empty()) entry["template"] = cls;
  entry["name"] = it.name;
  ObjectProps props = ReservedProps(o, cls, shape, where, entry);
  Place(o, it, shape, props, where, entry);
  if (!cls.empty())
    TemplateObject(it, cls, shape, props, where, entry);
  else
    PlainObject(o, it, shape, props, where, entry);
  return entry;
}

// Shapes that would mean nothing in the game are refused rather than dropped.
Importer::ObjectShape Importer::ReadShape(const Json& o, const std::string& cls, const Item& it, const std::string& where) const {
  ObjectShape s{};
  s.x = Number(o, "x", 0, where + ": ");
  s.y = Number(o, "y", 0, where + ": ");
  s.w = Number(o, "width", 0, where + ": ", 0);
  s.h = Number(o, "height", 0, where + ": ", 0);
  s.rot = Number(o, "rotation", 0, where + ": ", -360, 360);
  s.isTile = o.contains("gid");
  s.isPoint = Bool(o, "point", false, where + ": ") || o.contains("polygon") || o.contains("polyline");
  s.isEllipse = Bool(o, "ellipse", false, where + ": ");
  s.isRect = !s.isTile && !s.isPoint && !s.isEllipse && !o.contains("text");
  if (cls.empty()) {
    if (o.contains("text")) Fail(where + ": text objects are not supported; use a template with a text component");
    if (s.isEllipse) Fail(where + ": ellipse objects are not supported; use a point, a rectangle or a class");
  }
  if (Tinted(it.tint) && !(s.isTile && cls.empty()))
    Fail(where + ": its layer's opacity or tint reaches only tiles; set the colour on the template, or reset the layer");
  return s;
}

// "z", "tag", "active", "layer", "trigger" and a plain tile's "sortingOrder" are the object's own.
Importer::ObjectProps Importer::ReservedProps(const Json& o, const std::string& cls, const ObjectShape& s,
                                              const std::string& where, Json& entry) const {
  ObjectProps out;
  for (const Prop& p : ReadProps(o, where)) {
    const std::string pw = where + ": property '" + p.name + "'";
    if (p.name == "z") {
      out.z = Typed(p, "number", where).get<double>();
    } else if (p.name == "tag") {
      CheckTag(Typed(p, "string", where).get<std::string>(), pw);
      entry["tag"] = p.value;
    } else if (p.name == "active") {
      entry["active"] = Typed(p, "bool", where);
    } else if (p.name == "layer") {
      CheckLayer(Typed(p, "string", where).get<std::string>(), pw);
      entry["layer"] = p.value;
    } else if (p.name == "trigger") {
      out.trigger = Typed(p, "bool", where).get<bool>();
      if (!cls.empty()) Fail(pw + " makes a plain rectangle a trigger volume; this object places template '" + cls + "'");
      if (out.trigger && (!s.isRect || s.w <= 0 || s.h <= 0)) Fail(pw + ": only a rectangle with a size can be a trigger volume");
    } else if (p.name == "sortingOrder" && cls.empty() && s.isTile) {
      out.sortingOrder = Typed(p, "int", where).get<int>();
    } else {
      out.rest.push_back(p);
    }
  }
  return out;
}

// Position (the shape's centre), rotation, visibility and the size a tile object is drawn at.
void Importer::Place(const Json& o, const Item& it, const ObjectShape& s, const ObjectProps& props, const std::string& where,
                     Json& entry) const {
  // Tiled turns an object clockwise about its origin: top-left, or bottom-left for tiles.
  double dx = 0, dy = 0;
  if (!s.isPoint) {
    const double hx = s.w / 2, hy = s.isTile ? -s.h / 2 : s.h / 2;
    // In doubles, as the map's pixels are: core's float kPi would move turned objects a little.
    const double a = s.rot * std::numbers::pi / 180.0;
    dx = hx * std::cos(a) - hy * std::sin(a);
    dy = hx * std::sin(a) + hy * std::cos(a);
  }
  entry["position"] = World(s.x + dx + it.ox, s.y + dy + it.oy, props.z);
  if (s.rot != 0) entry["rotation"] = -s.rot;
  if (!Bool(o, "visible", true, where + ": ") && !entry.contains("active")) entry["active"] = false;

  // A tile object stretched in the map is drawn, and collides, at its size there.
  if (s.isTile && s.w > 0 && s.h > 0) {
    const Tileset* ts = nullptr;
    Lookup(Gid(o, where) & kGidMask, &ts);
    const double tw = ts && ts->tileW > 0 ? ts->tileW : tw_, th = ts && ts->tileH > 0 ? ts->tileH : th_;
    if (std::abs(s.w - tw) > 1e-6 || std::abs(s.h - th) > 1e-6) entry["scale"] = Json::array({s.w / tw, s.h / th, 1});
  }
}

// An object that places a template: its scale times the template's, its drawn size, its
// properties as overrides, a tile's flips on the template's picture.
void Importer::TemplateObject(const Item& it, const std::string& cls, const ObjectShape& s, ObjectProps& props,
                              const std::string& where, Json& entry) const {
  const bool validName = cls.find('/') == std::string::npos && cls.find("..") == std::string::npos;
  if (!validName || !engine_.AssetExists("templates/" + cls + ".json")) Fail(where + ": unknown template '" + cls + "'");
  if (entry.contains("scale")) {
    const Json& own = TemplateDoc(cls, where);
    if (own.contains("scale") && own["scale"].is_array() && own["scale"].size() >= 2 && own["scale"][0].is_number() &&
        own["scale"][1].is_number())
      for (size_t i = 0; i < 2; ++i) entry["scale"][i] = entry["scale"][i].get<double>() * own["scale"][i].get<double>();
  }
  const std::optional<Json> drawn = DrawnSize(it, cls, s, props.rest, where);
  Json overrides = Json::array();
  for (const Prop& p : props.rest) AddOverride(p, cls, where, overrides);
  if (drawn) OverrideFor(overrides, "", "BoxCollider2D")["fields"]["size"] = *drawn;
  if (s.isTile) FlipTemplate(Gid(*it.object, where), cls, where, overrides);
  if (!overrides.empty()) entry["overrides"] = std::move(overrides);
}

// A rectangle's size is its collider's: a template's own box takes the drawn size, and a size
// property that says otherwise is refused rather than silently winning (one that agrees is
// taken out of `rest`).
std::optional<Json> Importer::DrawnSize(const Item& it, const std::string& cls, const ObjectShape& s, Props& rest,
                                        const std::string& where) const {
  const auto rootComps = ComponentsAt(cls, "", where);
  if (!s.isRect || s.w <= 0 || s.h <= 0 || std::find(rootComps->begin(), rootComps->end(), "BoxCollider2D") == rootComps->end())
    return std::nullopt;
  const double w = s.w / tw_, h = s.h / th_;
  for (auto p = rest.begin(); p != rest.end(); ++p) {
    if (p->name != "BoxCollider2D.size") continue;
    const Json said = Convert(*p, where);
    const bool agrees = said.is_array() && said.size() == 2 && said[0].is_number() && said[1].is_number() &&
                        std::abs(said[0].get<double>() - w) < 1e-6 && std::abs(said[1].get<double>() - h) < 1e-6;
    if (!agrees) {
      std::ostringstream os;
      os << "layer '" << String(*it.layer, "name", "") << "', " << where << ": property '" << p->name << "' is " << said.dump()
         << " but the rectangle is drawn " << w << " x " << h
         << " tiles; a rectangle's size is its collider's, so resize the rectangle or remove the property";
      Fail(os.str());
    }
    rest.erase(p);
    break;
  }
  return Json::array({w, h});
}

// Tiled's "resolve types and properties" writes a tile's own properties onto each tile object
// placed from it; a copy that says what the tile says is no setting of the object's. One that
// differs would be a setting the game cannot honour, so it stays refused.
bool Importer::CopiesItsTile(const Prop& p, uint32_t raw, const std::string& where) const {
  const Tile& tile = TileWithFrame(raw, where);
  if (p.name == "frame") return p.value.is_string() && p.value.get<std::string>() == tile.frame;
  if (p.name == "tag") return p.value.is_string() && p.value.get<std::string>() == tile.tag;
  if (p.name == "solid") return p.value.is_boolean() && p.value.get<bool>() == tile.solid;
  if (p.name == "oneWay") return p.value.is_boolean() && p.value.get<bool>() == tile.oneWay;
  return false;
}

// An object without a class: an outline is ground, a "trigger" rectangle a trigger volume, a
// tile a sprite, anything else an empty positioned object.
void Importer::PlainObject(const Json& o, const Item& it, const ObjectShape& s, const ObjectProps& props,
                           const std::string& where, Json& entry) const {
  for (const Prop& p : props.rest) {
    if (s.isTile && CopiesItsTile(p, Gid(o, where), where)) continue;
    Fail(where + ": property '" + p.name + "' means nothing on an object without a class (give it a class to place a template)");
  }
  Json comps = Json::array();
  if (o.contains("polygon") || o.contains("polyline")) {
    comps.push_back({{"type", "Rigidbody2D"}, {"fields", {{"bodyType", "Static"}}}});
    comps.push_back(OutlineGround(o, it, where, entry));
  }
  if (props.trigger) {
    comps.push_back({{"type", "Rigidbody2D"}, {"fields", {{"bodyType", "Static"}}}});
    comps.push_back(
        {{"type", "BoxCollider2D"}, {"fields", {{"size", Json::array({s.w / tw_, s.h / th_})}, {"isTrigger", true}}}});
  }
  if (s.isTile) {
    const uint32_t raw = Gid(o, where);
    Json fields = {{"sprite", TileWithFrame(raw, where).frame}, {"sortingOrder", props.sortingOrder}};
    if (Tinted(it.tint)) fields["color"] = ColourJson(it.tint);
    if (raw & kFlipH) fields["flipX"] = true;
    if (raw & kFlipV) fields["flipY"] = true;
    comps.push_back({{"type", "SpriteRenderer"}, {"fields", fields}});
  }
  if (!comps.empty()) entry["components"] = std::move(comps);
}

// Ground of any outline (slopes): static edges through the points, closed for a polygon; tag
// and layer "Ground" unless set.
Json Importer::OutlineGround(const Json& o, const Item& it, const std::string& where, Json& entry) const {
  const bool loop = o.contains("polygon");
  const char* key = loop ? "polygon" : "polyline";
  if (!o[key].is_array() || o[key].size() < (loop ? 3u : 2u))
    Fail(where + ": a " + key + " needs at least " + (loop ? "3" : "2") + " points");
  CountShapePoints(o[key].size(), "layer '" + String(*it.layer, "name", "") + "', " + where + ": a " + key);
  Json points = Json::array();
  for (const Json& p : o[key]) {
    if (!p.is_object()) Fail(where + ": a " + key + " point must be an object with x and y");
    points.push_back({Number(p, "x", 0, where + ": " + key + " point "), -Number(p, "y", 0, where + ": " + key + " point ")});
    points.back()[0] = points.back()[0].get<double>() / tw_;
    points.back()[1] = points.back()[1].get<double>() / th_;
  }
  if (!entry.contains("tag")) entry["tag"] = "Ground";
  if (!entry.contains("layer")) entry["layer"] = "Ground";
  return {{"type", "EdgeCollider2D"}, {"fields", {{"points", points}, {"loop", loop}}}};
}

}  // namespace td::tiled

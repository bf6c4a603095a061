/*
 * Turns the text of a Tiled XML map, tileset or template into a JSON tree, or refuses it with a
 * SceneError when the build has no XML reader. ReadTiledXml parses the text and gives the root
 * element to Reader, whose Document picks the shape by the element's name and then descends
 * through tilesets, layers, objects and properties. Each step builds its value and returns it
 * upward, so the only state kept is the file name for messages. Text that can't be converted
 * throws, which ends the whole read: a caller never gets half a document.
 */
#include "engine/tiled/TiledXml.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/core/Engine.h"

#ifdef THISTLEDOWN_TILED_XML
#include <tinyxml2.h>
#endif

namespace td {

#ifndef THISTLEDOWN_TILED_XML

bool TiledXmlSupported() { return false; }

nlohmann::json ReadTiledXml(const std::string&, const std::string& shown) {
  throw SceneError(shown + ": TMX maps are not supported in this build; save the map as JSON");
}

#else

namespace {

using Json = nlohmann::json;
using tinyxml2::XMLElement;

// The elements passed around belong to the XMLDocument in ReadTiledXml and must not outlive it.
// The JSON holds copies of their text, so the result may.
class Reader {
 public:
  explicit Reader(std::string shown) : shown_(std::move(shown)) {}

  // Never returns, so the code after a failed check may rely on the value being good. A null
  // element leaves the line number out of the message.
  [[noreturn]] void Fail(const XMLElement* at, const std::string& msg) const {
    throw SceneError(shown_ + (at ? ": line " + std::to_string(at->GetLineNum()) : std::string()) + ": " + msg);
  }

  // An attribute as Tiled's JSON has it: whole numbers, numbers, flags or text by the key.
  Json Attr(const XMLElement* e, const char* key, const char* kind) const {
    // The attribute must exist, because its text is read without a null check: Attrs and the tile
    // loop in TileLayer both look for it first.
    const char* v = e->Attribute(key);
    const std::string k = kind;
    if (k == "string") return v;
    char* end = nullptr;
    if (k == "int") {
      const long long n = std::strtoll(v, &end, 10);
      // Both tests are needed. "12px" stops at the p, so *end is set; for empty text nothing is
      // read and *end is already the terminator, so only !*v keeps "" from passing as 0.
      if (!*v || *end) Fail(e, std::string("'") + key + "' must be a whole number, not '" + v + "'");
      return n;
    }
    if (k == "uint") {
      const unsigned long long n = std::strtoull(v, &end, 10);
      // strtoull accepts a minus sign and wraps, so "-1" would otherwise become
      // 18446744073709551615. Tile numbers are read unsigned because Tiled keeps flip flags in the
      // top bits: 2147483649 is tile 1 flipped horizontally.
      if (!*v || *end || *v == '-') Fail(e, std::string("'") + key + "' must be a tile number, not '" + v + "'");
      return n;
    }
    if (k == "number") {
      const double d = std::strtod(v, &end);
      if (!*v || *end) Fail(e, std::string("'") + key + "' must be a number, not '" + v + "'");
      const long long n = static_cast<long long>(d);
      // The spelling decides the JSON type: "32" is stored as the integer 32, while "32.0", "1e3"
      // and "32.5" stay floating point.
      if (static_cast<double>(n) == d && !std::strchr(v, '.') && !std::strchr(v, 'e')) return n;
      return d;
    }
    // A flag: Tiled writes 0 and 1.
    if (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0) return true;
    if (std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0) return false;
    Fail(e, std::string("'") + key + "' must be 0 or 1, not '" + v + "'");
  }

  // Copies each listed attribute that is there.
  void Attrs(const XMLElement* e, Json& out, std::initializer_list<std::pair<const char*, const char*>> keys) const {
    // An absent attribute leaves no key at all, rather than a default.
    for (const auto& [key, kind] : keys)
      if (e->Attribute(key)) out[key] = Attr(e, key, kind);
  }

  // Gives an empty array when the owner has no properties; otherwise one entry per property, in
  // file order, each with a name, a type and a value.
  Json Properties(const XMLElement* owner) const {
    Json list = Json::array();
    const XMLElement* ps = owner->FirstChildElement("properties");
    if (!ps) return list;
    for (const XMLElement* p = ps->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
      if (!p->Attribute("name")) Fail(p, "a property without a name");
      const std::string type = p->Attribute("type") ? p->Attribute("type") : "string";
      Json prop = {{"name", p->Attribute("name")}, {"type", type}};
      if (p->Attribute("propertytype")) prop["propertytype"] = p->Attribute("propertytype");
      if (type == "class") {
        Json members = Json::object();
        // A class property nests its members in a properties element of its own, so the same
        // method reads them and the list is folded into an object: an entry named hp with value 3
        // becomes {"hp": 3}. The member types are dropped, and a repeated name keeps the last
        // value. The const lookup of "value" needs the key to exist, so every branch below must
        // set it.
        for (const Json& m : Properties(p)) members[m["name"].get<std::string>()] = m["value"];
        prop["value"] = members;
      } else {
        // A text of several lines is the element's text, not an attribute.
        const char* text = p->Attribute("value") ? p->Attribute("value") : p->GetText() ? p->GetText() : "";
        if (type == "int" || type == "object") {
          char* end = nullptr;
          const long long n = std::strtoll(text, &end, 10);
          if (!*text || *end) Fail(p, "property '" + prop["name"].get<std::string>() + "' must be a whole number");
          prop["value"] = n;
        } else if (type == "float") {
          char* end = nullptr;
          const double d = std::strtod(text, &end);
          if (!*text || *end) Fail(p, "property '" + prop["name"].get<std::string>() + "' must be a number");
          // Stays floating point even for "2", unlike a "number" in Attr.
          prop["value"] = d;
        } else if (type == "bool") {
          // strcmp gives 0 on a match, so this holds when the text is neither word. The 0 and 1
          // that Attr takes for flags are refused here.
          if (std::strcmp(text, "true") && std::strcmp(text, "false"))
            Fail(p, "property '" + prop["name"].get<std::string>() + "' must be true or false");
          prop["value"] = std::strcmp(text, "true") == 0;
        } else {
          prop["value"] = text;
        }
      }
      list.push_back(std::move(prop));
    }
    return list;
  }

  void PutProperties(const XMLElement* e, Json& out) const {
    Json ps = Properties(e);
    if (!ps.empty()) out["properties"] = std::move(ps);
  }

  // Reads pairs parted by spaces: "0,0 16,-8" gives [{x: 0, y: 0}, {x: 16, y: -8}].
  Json Points(const XMLElement* e) const {
    Json pts = Json::array();
    const char* s = e->Attribute("points");
    if (!s) Fail(e, std::string("a ") + e->Name() + " without points");
    while (*s) {
      while (*s == ' ') ++s;
      // Trailing spaces end the list instead of counting as a broken pair.
      if (!*s) break;
      char* end = nullptr;
      const double x = std::strtod(s, &end);
      // The comma must follow x directly. In "1,2 3" the second pair stops at the end of the text
      // instead of a comma, and fails.
      if (end == s || *end != ',') Fail(e, std::string("bad ") + e->Name() + " points");
      s = end + 1;
      const double y = std::strtod(s, &end);
      if (end == s) Fail(e, std::string("bad ") + e->Name() + " points");
      s = end;
      pts.push_back({{"x", x}, {"y", y}});
    }
    return pts;
  }

  Json Object(const XMLElement* e) const {
    Json o = Json::object();
    Attrs(e, o,
          {{"id", "int"},
           {"name", "string"},
           {"type", "string"},
           {"class", "string"},
           {"x", "number"},
           {"y", "number"},
           {"width", "number"},
           {"height", "number"},
           {"rotation", "number"},
           {"gid", "uint"},
           {"visible", "bool"},
           {"template", "string"}});
    PutProperties(e, o);
    // Shapes without points are marked by presence alone; their size comes from the width and
    // height above.
    if (e->FirstChildElement("ellipse")) o["ellipse"] = true;
    if (e->FirstChildElement("point")) o["point"] = true;
    if (const XMLElement* p = e->FirstChildElement("polygon")) o["polygon"] = Points(p);
    if (const XMLElement* p = e->FirstChildElement("polyline")) o["polyline"] = Points(p);
    if (const XMLElement* t = e->FirstChildElement("text")) o["text"] = {{"text", t->GetText() ? t->GetText() : ""}};
    return o;
  }

  // Serves both object layers and the collision shapes of a single tile, which Tileset reads
  // through it.
  Json ObjectGroup(const XMLElement* e) const {
    Json l = {{"type", "objectgroup"}, {"objects", Json::array()}};
    LayerAttrs(e, l);
    for (const XMLElement* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object"))
      l["objects"].push_back(Object(o));
    return l;
  }

  void LayerAttrs(const XMLElement* e, Json& l) const {
    Attrs(e, l,
          {{"id", "int"},
           {"name", "string"},
           {"width", "int"},
           {"height", "int"},
           {"opacity", "number"},
           {"visible", "bool"},
           {"tintcolor", "string"},
           {"offsetx", "number"},
           {"offsety", "number"},
           {"parallaxx", "number"},
           {"parallaxy", "number"}});
    // Tiled leaves out an empty name, but the messages in TileLayer read it as a string, which
    // would throw a JSON type error if the key were missing.
    if (!l.contains("name")) l["name"] = "";
    PutProperties(e, l);
  }

  Json TileLayer(const XMLElement* e) const {
    Json l = {{"type", "tilelayer"}};
    LayerAttrs(e, l);
    const XMLElement* data = e->FirstChildElement("data");
    if (!data) Fail(e, "layer '" + l["name"].get<std::string>() + "' has no data");
    // Cells in chunks are not copied. The empty list records that the layer has them, and "data"
    // stays unset.
    if (data->FirstChildElement("chunk")) {
      l["chunks"] = Json::array();
      return l;
    }
    const std::string encoding = data->Attribute("encoding") ? data->Attribute("encoding") : "";
    if (data->Attribute("compression")) l["compression"] = data->Attribute("compression");
    const char* text = data->GetText() ? data->GetText() : "";
    if (encoding == "base64") {
      std::string s;
      // The text is usually indented and broken over lines, so white space is dropped; nothing is
      // decoded or unpacked here. The cast matters because isspace is undefined for negative char
      // values.
      for (const char* c = text; *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c))) s += *c;
      l["encoding"] = "base64";
      l["data"] = s;
    } else if (encoding == "csv") {
      // Commas and white space are skipped together, so a line break after a comma adds no cell,
      // and neither does an empty place: "1,,2" gives two cells.
      Json cells = Json::array();
      const char* s = text;
      while (*s) {
        while (*s && (std::isspace(static_cast<unsigned char>(*s)) || *s == ',')) ++s;
        if (!*s) break;
        char* end = nullptr;
        const unsigned long long g = std::strtoull(s, &end, 10);
        // Junk behind a number is caught on the next round: "5x" stores 5, then fails at "x". At
        // most 12 characters of the rest are quoted.
        if (end == s || *s == '-') Fail(data, "layer '" + l["name"].get<std::string>() + "': the CSV data holds '" + std::string(s, std::min<size_t>(std::strlen(s), 12)) + "', not a tile number");
        cells.push_back(g);
        s = end;
      }
      l["data"] = std::move(cells);
    } else if (encoding.empty()) {
      // The oldest form: one element a cell.
      Json cells = Json::array();
      // A tile without a gid still adds a 0, the empty cell, since a cell's place in the list is
      // its place in the layer.
      for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile"))
        cells.push_back(t->Attribute("gid") ? Attr(t, "gid", "uint") : Json(0));
      l["data"] = std::move(cells);
    } else {
      l["encoding"] = encoding;
      l["data"] = text;
    }
    return l;
  }

  // Keeps document order, which is Tiled's drawing order from back to front, and calls itself for
  // groups. Other child elements, such as tilesets and properties, are passed over because the
  // callers read those.
  Json Layers(const XMLElement* parent) const {
    Json out = Json::array();
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const std::string n = e->Name();
      if (n == "layer") {
        out.push_back(TileLayer(e));
      } else if (n == "objectgroup") {
        out.push_back(ObjectGroup(e));
      } else if (n == "group") {
        Json g = {{"type", "group"}};
        LayerAttrs(e, g);
        g["layers"] = Layers(e);
        out.push_back(std::move(g));
      } else if (n == "imagelayer") {
        // Only the attributes shared by layers are kept; the picture itself is not.
        Json l = {{"type", "imagelayer"}};
        LayerAttrs(e, l);
        out.push_back(std::move(l));
      }
    }
    return out;
  }

  // Handles a tileset inside a map, a reference to one in another file, and the root of a tileset
  // file; the attributes present tell them apart.
  Json Tileset(const XMLElement* e) const {
    Json ts = {{"type", "tileset"}};
    Attrs(e, ts,
          {{"firstgid", "int"},
           {"source", "string"},
           {"name", "string"},
           {"tilewidth", "int"},
           {"tileheight", "int"},
           {"tilecount", "int"},
           {"columns", "int"},
           {"margin", "int"},
           {"spacing", "int"}});
    if (ts.contains("source")) ts.erase("type");  // a reference to a tileset file
    PutProperties(e, ts);
    if (const XMLElement* img = e->FirstChildElement("image"); img && img->Attribute("source"))
      ts["image"] = img->Attribute("source");
    Json tiles = Json::array();
    for (const XMLElement* t = e->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
      Json tile = Json::object();
      Attrs(t, tile, {{"id", "int"}, {"type", "string"}, {"class", "string"}});
      PutProperties(t, tile);
      if (const XMLElement* g = t->FirstChildElement("objectgroup")) tile["objectgroup"] = ObjectGroup(g);
      // One empty frame stands for the whole animation: it shows that there is one, without its
      // tiles or timing.
      if (t->FirstChildElement("animation")) tile["animation"] = Json::array({Json::object()});
      tiles.push_back(std::move(tile));
    }
    if (!tiles.empty()) ts["tiles"] = std::move(tiles);
    return ts;
  }

  Json Document(const XMLElement* root) const {
    const std::string n = root->Name();
    if (n == "tileset") return Tileset(root);
    if (n == "template") {
      Json t = {{"type", "template"}};
      if (const XMLElement* ts = root->FirstChildElement("tileset")) t["tileset"] = Tileset(ts);
      const XMLElement* o = root->FirstChildElement("object");
      // The tileset above is optional, since only an object showing a tile needs one, but a
      // template has no meaning without its object.
      if (!o) Fail(root, "a template without an object");
      t["object"] = Object(o);
      return t;
    }
    if (n != "map") Fail(root, "not a Tiled map, tileset or template (its root element is <" + n + ">)");
    Json m = {{"type", "map"}};
    Attrs(root, m,
          {{"version", "string"},
           {"tiledversion", "string"},
           {"orientation", "string"},
           {"renderorder", "string"},
           {"width", "int"},
           {"height", "int"},
           {"tilewidth", "int"},
           {"tileheight", "int"},
           {"infinite", "bool"},
           {"nextlayerid", "int"},
           {"nextobjectid", "int"}});
    PutProperties(root, m);
    Json sets = Json::array();
    for (const XMLElement* ts = root->FirstChildElement("tileset"); ts; ts = ts->NextSiblingElement("tileset"))
      sets.push_back(Tileset(ts));
    // Set even when empty, unlike the "tiles" of a tileset.
    m["tilesets"] = std::move(sets);
    m["layers"] = Layers(root);
    return m;
  }

 private:
  std::string shown_;
};

}  // namespace

bool TiledXmlSupported() { return true; }

nlohmann::json ReadTiledXml(const std::string& text, const std::string& shown) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    const char* why = doc.ErrorStr();
    throw SceneError(shown + ": not valid XML: line " + std::to_string(doc.ErrorLineNum()) + ": " + (why ? why : "parse error"));
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  // Text can parse and still have no element, for example when it holds only a comment.
  if (!root) throw SceneError(shown + ": not valid XML: no root element");
  return Reader(shown).Document(root);
}

#endif

}  // namespace td

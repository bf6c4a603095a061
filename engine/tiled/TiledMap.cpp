/*
 * Turns a Tiled map into a JSON list of scene objects, one for each tile layer and each placed
 * object that is not on a hidden layer. ImportTiledMap makes an Importer for a single run: it
 * loads and checks the map, sets the level bounds, reads the tilesets, walks the layers into a
 * flat list of items and then converts the items one by one. The order counts: tilesets must be
 * sorted before a gid is looked up, and objects must have their final names before a property that
 * refers to one by id is converted. Items point into the parsed map and the merged template
 * instances, so both must stay in place until the run ends. Bad input ends in a SceneError that
 * names the document and the place in it.
 */
#include "engine/tiled/TiledMap.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include <zlib.h>
#include <zstd.h>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Sprite.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/tiled/TiledXml.h"

namespace td {
namespace {

using Json = nlohmann::json;

// The top bits of a gid are flags, not part of the tile number.
constexpr uint32_t kFlipH = 0x80000000u;
constexpr uint32_t kFlipV = 0x40000000u;
constexpr uint32_t kFlipD = 0x20000000u;
// Masked off with the other flags so that it is not read as part of a tile number; no flip is made
// from it, and only orthogonal maps load.
constexpr uint32_t kRotHex = 0x10000000u;
// Clearing the four flags leaves 28 bits, 0x0FFFFFFF, which is also the ceiling for firstgid, tile
// counts and tile ids.
constexpr uint32_t kGidMask = ~(kFlipH | kFlipV | kFlipD | kRotHex);
// Layer groups within groups: far deeper than any map needs, well short of the stack's end.
constexpr int kMaxGroupNesting = 100;
// Outline points: a slope needs a handful; a vast outline stalls the loader and the physics.
constexpr size_t kMaxShapePoints = 1024;
// Counts tile polygons and placed outlines together. 64 shapes of the largest size fill it
// exactly: 64 x 1024 = 65536.
constexpr size_t kMaxMapShapePoints = 65536;
// Stops a template that names itself, directly or in a ring, from being followed without end.
constexpr int kMaxTemplateDepth = 16;
// Pixel coordinates and sizes beyond this are no level a player could cross, and overflow
// what Box2D handles soundly once turned into world units.
constexpr double kMaxPixels = 1e7;
// A layer is one object whatever it holds (some 40 bytes a cell while it loads, most of it the
// parsed map): past these a map no longer loads in reasonable time and memory.
constexpr long long kMaxLayerCells = 1LL << 22;  // 2048 x 2048
// Two layers of the largest size fill it exactly: 2 x 4194304 = 8388608.
constexpr long long kMaxMapCells = 1LL << 23;    // all tile layers together

// Folds `relative` onto the folder of `fromFile`; nothing when it is absolute or climbs out of
// the assets folder.
std::optional<std::string> JoinAssetPath(const std::string& fromFile, const std::string& relative) {
  // Only '/' separates folders here. A backslash or a colon refuses the path, which rules out
  // drive letters and anything that looks like a URL.
  if (relative.empty() || relative[0] == '/' || relative.find('\\') != std::string::npos ||
      relative.find(':') != std::string::npos)
    return std::nullopt;
  // The folder keeps its trailing slash. A file name without a slash lies at the assets root, so
  // its folder is the empty string.
  const size_t slash = fromFile.rfind('/');
  const std::string joined = (slash == std::string::npos ? "" : fromFile.substr(0, slash + 1)) + relative;
  std::vector<std::string> parts;
  size_t at = 0;
  // The position after a trailing slash equals the size and yields an empty segment, which is
  // skipped. After the last segment `at` lies one past the size, and that ends the loop.
  while (at <= joined.size()) {
    size_t end = joined.find('/', at);
    if (end == std::string::npos) end = joined.size();
    const std::string seg = joined.substr(at, end - at);
    at = end + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      // A '..' with no part left to drop would climb above the assets folder. From 'maps/a.tmj',
      // '../tiles/t.tsj' drops 'maps' and gives 'tiles/t.tsj', while '../../tiles/t.tsj' gives
      // nothing.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else {
      parts.push_back(seg);
    }
  }
  // Folding can use up every part, as 'maps/..' does on an empty base; then no file is named.
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// The sizes are compared first because the subtraction would wrap around for a tail longer than
// the text. Case matters: '.TMX' does not count as '.tmx'.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Shifts six bits per character into an accumulator and releases a byte whenever eight are
// waiting. 'TWFu' gives the values 19, 22, 5 and 46 and comes out as the bytes 77, 97 and 110.
// Spaces and line breaks are not in the alphabet, so they refuse the whole text. Empty text gives
// an empty list.
std::optional<std::vector<uint8_t>> DecodeBase64(const std::string& s) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  size_t i = 0;
  for (; i < s.size() && s[i] != '='; ++i) {
    const char c = s[i];
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (v < 0) return std::nullopt;
    // At most 12 of the low bits are still wanted at this point, so it does not matter that older
    // ones are pushed off the top of the unsigned word.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // A character after the padding refuses the text, so 'TQ==TQ==' gives nothing rather than two
  // bytes.
  for (; i < s.size(); ++i)
    if (s[i] != '=') return std::nullopt;
  return out;
}

// Inflates zlib or gzip data (told apart by their headers) into exactly `expected` bytes.
std::optional<std::vector<uint8_t>> Inflate(const std::vector<uint8_t>& in, size_t expected) {
  // The spare byte exposes data that is too long: output one byte over lands in it and fails the
  // comparison with `expected`. The fixed buffer also bounds memory, however much the data would
  // inflate to.
  std::vector<uint8_t> out(expected + 1);
  z_stream z{};
  // 15 is the largest window, and adding 32 makes zlib detect the header itself, so whether the
  // layer says 'zlib' or 'gzip' plays no part in decoding.
  if (inflateInit2(&z, 15 + 32) != Z_OK) return std::nullopt;
  // zlib declares next_in without const by default but only reads through it, hence the cast.
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // All input and the whole output buffer are at hand, so one call with Z_FINISH is enough. Any
  // result but Z_STREAM_END means damaged, cut-off or overlong data.
  const int rc = inflate(&z, Z_FINISH);
  const size_t got = out.size() - z.avail_out;
  // Freed before the result is judged, so the failing return does not leak zlib's state.
  inflateEnd(&z);
  if (rc != Z_STREAM_END || got != expected) return std::nullopt;
  out.resize(got);
  return out;
}

// Uses the same spare byte as Inflate: one byte too many is caught by the size comparison, and
// anything longer makes ZSTD_decompress report an error.
std::optional<std::vector<uint8_t>> Unzstd(const std::vector<uint8_t>& in, size_t expected) {
  std::vector<uint8_t> out(expected + 1);
  const size_t got = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
  if (ZSTD_isError(got) || got != expected) return std::nullopt;
  out.resize(got);
  return out;
}

// A collision rectangle drawn in Tiled's collision editor, in the tile's pixels (y down).
struct TileShape {
  // For a rectangle, x and y are the top-left corner. A polygon is read with all four at 0, and
  // its points count from the tile's top-left corner.
  double x, y, w, h;
  std::vector<std::pair<double, double>> polygon;  // a polygon's points instead of a rectangle
  // Equality over all members answers two questions: whether a lone rectangle is the full tile,
  // and whether neighbouring cells have the same outlines and can share a collider.
  bool operator==(const TileShape&) const = default;
};

// What a tileset says about one tile. A tile that its tileset does not list is treated like a
// default one: no picture and not solid.
struct Tile {
  std::string frame;
  // Not the last word on collision: a tile whose tag IsHazard accepts collides on a tile layer
  // even when this is false.
  bool solid = false;
  bool oneWay = false;
  std::vector<TileShape> shapes;  // empty: the whole tile
  std::string tag;                // empty: "Ground"
  // Used for a tile object that has no class of its own, so placing such a tile places the
  // template of this name.
  std::string className;
};

// A run of gids starting at firstgid, with the settings of its tiles. Once sorted, the list of
// these is what Lookup searches.
struct Tileset {
  uint32_t firstgid = 0;
  uint32_t count = 0;  // 0: up to the next tileset
  std::string name;    // for messages
  // Instance compares this with the tileset path of an object template, so it holds the folded
  // path and not the reference as written.
  std::string source;  // the tileset file under the assets folder; empty when embedded
  double tileW = 0, tileH = 0;  // a tile's pixels; 0: the map's
  // Keys are local ids, a gid minus firstgid: with firstgid 101, gid 105 is tile 4. Tiles without
  // an entry are not errors.
  std::map<uint32_t, Tile> tiles;
};

// A custom property as saved. `type` is Tiled's name for the type, which Convert goes by; Typed
// looks at the value alone.
struct Prop {
  std::string name, type;
  Json value;
};
using Props = std::vector<Prop>;

// Tiles with these tags get trigger colliders, and they need no 'solid' property to get one.
bool IsHazard(const std::string& tag) { return tag == "Water" || tag == "Enemy"; }

// A collision rectangle over cells [x0, x1) x [y0, y1), rows counted downwards.
struct Rect {
  int x0, y0, x1, y1;
  std::string tag;
};

// Horizontal runs of equal keys first (-1: nothing), then runs with the same extent on
// consecutive rows merge; a rectangle's tag is `keys[key]`.
std::vector<Rect> MergeCells(int w, int h, const std::vector<int>& cells, const std::vector<std::string>& keys) {
  // `open` holds rectangles that reach down to the previous row and may still grow, `done` those
  // that cannot. If columns 0 and 1 are filled in rows 0 and 1, row 0 opens the run [0, 2), the
  // run in row 1 takes over its top, and one 2 x 2 rectangle comes out.
  std::vector<Rect> done, open;
  for (int r = 0; r < h; ++r) {
    std::vector<Rect> next;
    for (int c = 0; c < w;) {
      const int cell = cells[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)];
      if (cell < 0) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < w && cells[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)] == cell) ++c;
      Rect run{start, r, c, r + 1, keys[static_cast<size_t>(cell)]};
      // Only a rectangle with exactly the same columns and key text is continued. A run one cell
      // wider starts afresh and the old rectangle ends, so the result need not be the fewest
      // possible, but a filled cell lies in exactly one rectangle.
      auto above = std::find_if(open.begin(), open.end(),
                                [&](const Rect& o) { return o.x0 == run.x0 && o.x1 == run.x1 && o.tag == run.tag; });
      if (above != open.end()) {
        // The run replaces the rectangle above, which has to leave `open`; otherwise it would also
        // be moved to `done` and its cells would collide twice.
        run.y0 = above->y0;
        open.erase(above);
      }
      next.push_back(run);
    }
    // Whatever is still in `open` found no continuation in this row and is finished.
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  // Rectangles finish in the order in which they end, so they are put in order by top row, then
  // left column. They do not overlap, so no two tie, and the numbered collider names come out the
  // same for the same map.
  std::sort(done.begin(), done.end(), [](const Rect& a, const Rect& b) { return std::tie(a.y0, a.x0) < std::tie(b.y0, b.x0); });
  return done;
}

// Good for one Run: names, ids, cell and point counts and items pile up in the members and are not
// reset.
class Importer {
 public:
  Importer(Engine& e, std::string file) : engine_(e), file_(std::move(file)) {}

  Json Run() {
    Load();
    // One tile is one world unit, so a map of 100 x 20 tiles spans 100 by 20 whatever its tile
    // size in pixels. Load has already checked that the width is a positive whole number.
    engine_.SetLevelBounds(
        Engine::Bounds{0, 0, static_cast<float>(map_["width"].get<long long>()), static_cast<float>(heightTiles_)});
    // Must come before Walk, which needs the tiles for the class of a tile object, for tile
    // templates and for the checker's count of hidden solid tiles.
    LoadTilesets();
    Walk(map_["layers"], 0, 0, {1, 1, 1, 1});
    Json out = Json::array();
    // Conversion waits until the walk is complete, so a property may refer to an object that
    // stands later in the map.
    for (const Item& it : items_) {
      try {
        out.push_back(it.object ? ObjectEntry(it) : TileLayerEntry(it));
      } catch (const SceneError& e) {
        // Only errors from a single item are held back here. Those thrown by Load, LoadTilesets or
        // Walk end the import, since the later steps build on their results.
        if (!SceneLoader::Collect(e.what())) throw;  // the checker goes on to the next object
      }
    }
    return out;
  }

 private:
  // One entry of the flat list that Walk fills and Run converts. The two pointers are borrowed
  // from map_ and instances_, so neither may change in a way that moves its elements.
  struct Item {
    const Json* layer = nullptr;
    const Json* object = nullptr;            // null for a tile layer
    double ox = 0, oy = 0;                   // pixel offset of the enclosing layers
    std::string name;                        // unique root name
    std::array<double, 4> tint{1, 1, 1, 1};  // layer tint times opacity, through the groups
  };

  // ReadTiles looks for exactly this prefix, the map's name and ': ', to replace it with the
  // tileset's name; change both together.
  [[noreturn]] void Fail(const std::string& msg) const { throw SceneError(file_ + ": " + msg); }

  // ---- small readers ---------------------------------------------------------------------

  double Number(const Json& j, const char* key, double def, const std::string& where, double lo = -kMaxPixels,
                double hi = kMaxPixels) const {
    // A missing key takes the default with no range check, but a key that is present must hold a
    // number, so a null is an error.
    if (!j.contains(key)) return def;
    if (!j[key].is_number()) Fail(where + "'" + key + "' must be a number");
    const double v = j[key].get<double>();
    // Both ends of the range are allowed. NaN would slip through the two comparisons, which is why
    // isfinite is asked first.
    if (!std::isfinite(v) || v < lo || v > hi) {
      std::ostringstream os;
      os << where << "'" << key << "' is " << v << ", out of range (" << lo << " to " << hi << ")";
      Fail(os.str());
    }
    return v;
  }
  long long Int(const Json& j, const char* key, long long def, const std::string& where) const {
    if (!j.contains(key)) return def;
    // A value written with a decimal point, such as 3.0, is not an integer to the JSON library and
    // is refused as well.
    if (!j[key].is_number_integer()) Fail(where + "'" + key + "' must be a whole number");
    return j[key].get<long long>();
  }
  std::string String(const Json& j, const char* key, const std::string& where) const {
    // Null counts as missing here, whereas Number, Int and Bool treat it as an error.
    if (!j.contains(key) || j[key].is_null()) return {};
    if (!j[key].is_string()) Fail(where + "'" + key + "' must be a string");
    return j[key].get<std::string>();
  }
  bool Bool(const Json& j, const char* key, bool def, const std::string& where) const {
    if (!j.contains(key)) return def;
    if (!j[key].is_boolean()) Fail(where + "'" + key + "' must be true or false");
    return j[key].get<bool>();
  }

  Props ReadProps(const Json& owner, const std::string& where) const {
    Props out;
    if (!owner.contains("properties")) return out;
    const Json& ps = owner["properties"];
    if (!ps.is_array()) Fail(where + ": 'properties' must be a list (save the map with Tiled 1.8 or later)");
    for (const Json& p : ps) {
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) Fail(where + ": a property without a name");
      // A property without a type is taken for a string. One without a value gets null, which
      // Typed and Convert then refuse for every type they know.
      Prop prop{p["name"].get<std::string>(), "string", p.contains("value") ? p["value"] : Json()};
      if (p.contains("type")) {
        if (!p["type"].is_string()) Fail(where + ": property '" + prop.name + "': 'type' must be a string");
        prop.type = p["type"].get<std::string>();
      }
      out.push_back(std::move(prop));
    }
    return out;
  }

  static const Prop* FindProp(const Props& ps, const std::string& name) {
    for (const auto& p : ps)
      if (p.name == name) return &p;
    return nullptr;
  }

  // A property of a kind fixed by its meaning (layer settings, tile settings, reserved names).
  const Json& Typed(const Prop& p, const char* kind, const std::string& where) const {
    // Tests the JSON value and not the type Tiled recorded, so a whole number passes as 'number'.
    // Any kind other than bool, int and number means a string.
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

  // ---- map and tilesets ------------------------------------------------------------------

  Json ReadJsonAsset(const std::string& path, const std::string& shown) const {
    // Messages begin with `shown`, which is the map's name as the scene gives it or the path of a
    // tileset or template, so the reader is sent to the document at fault.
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
      // Looked at only once parsing has failed. A leading '<' means XML under a name that promises
      // something else, and saying so helps more than a parse error at the first character.
      const size_t first = text.find_first_not_of(" \t\r\n");
      if (first != std::string::npos && text[first] == '<')
        throw SceneError(shown + ": holds XML, not JSON: a map, tileset or template saved as XML needs its own name "
                                 "(.tmx, .tsx, .tx)");
      throw SceneError(shown + ": not valid JSON: " + e.what());
    }
  }

  // Finds the map and checks the keys that hold for all of it. Later steps read the size, the
  // layer list and the tileset list directly, so a new map-wide key needs its check here.
  void Load() {
    // Folding onto an empty folder tidies and checks the path without moving it. The result is
    // what tileset and template references are resolved against.
    const auto norm = JoinAssetPath("", file_);
    if (!norm) Fail("the map path leaves the assets folder");
    path_ = *norm;
    if (!engine_.AssetExists(path_)) Fail("map file not found");
    map_ = ReadJsonAsset(path_, file_);
    if (!map_.is_object()) Fail("not a Tiled map (expected a JSON object)");
    const std::string type = String(map_, "type", "");
    if (!type.empty() && type != "map") Fail("not a Tiled map (its type is '" + type + "')");
    // A map without the key counts as orthogonal; one that has it must say so.
    const std::string orientation = map_.contains("orientation") ? String(map_, "orientation", "") : "orthogonal";
    if (orientation != "orthogonal") Fail("orientation '" + orientation + "' is not supported (only orthogonal maps)");
    if (Bool(map_, "infinite", false, "")) Fail("infinite maps are not supported; untick 'Infinite' in the map properties");
    for (const char* k : {"width", "height", "tilewidth", "tileheight"})
      if (Int(map_, k, 0, "") <= 0) Fail(std::string("'") + k + "' must be a positive whole number");
    // The product is taken in double because two large whole numbers could overflow. The bound
    // also keeps the height within an int: with tiles at least one pixel high, there can be no
    // more than 10000000 rows.
    for (const auto& [count, size] : {std::pair{"width", "tilewidth"}, std::pair{"height", "tileheight"}})
      if (static_cast<double>(map_[count].get<long long>()) * static_cast<double>(map_[size].get<long long>()) > kMaxPixels)
        Fail(std::string("'") + count + "' times '" + size + "' is more than " +
             std::to_string(static_cast<long long>(kMaxPixels)) + " pixels; make the map smaller");
    heightTiles_ = static_cast<int>(map_["height"].get<long long>());
    tw_ = static_cast<double>(map_["tilewidth"].get<long long>());
    th_ = static_cast<double>(map_["tileheight"].get<long long>());
    // Tiled measures y down from the top and the world up from the bottom; World subtracts from
    // this height to get from one to the other.
    heightPx_ = heightTiles_ * th_;
    if (!map_.contains("layers") || !map_["layers"].is_array()) Fail("a map needs a 'layers' list");
    if (map_.contains("tilesets") && !map_["tilesets"].is_array()) Fail("'tilesets' must be a list");
  }

  void LoadTilesets() {
    // A map without tilesets is allowed; a tile used in it then fails its lookup.
    if (!map_.contains("tilesets")) return;
    for (const Json& ref : map_["tilesets"]) {
      if (!ref.is_object()) Fail("a tileset entry must be an object");
      const long long first = Int(ref, "firstgid", 0, "tileset: ");
      // Gid 0 is the empty cell, so numbering starts at 1. A first gid above the mask would run
      // into the flag bits.
      if (first <= 0 || first > kGidMask) Fail("tileset: 'firstgid' must be a positive whole number");
      Tileset ts;
      ts.firstgid = static_cast<uint32_t>(first);
      // Declared outside the branch below because `doc` may point at it until ReadTiles is
      // finished.
      Json external;
      const Json* doc = &ref;
      // For an external tileset the map supplies firstgid and the reference; the tiles come from
      // the file, whose path is relative to the map's folder.
      if (ref.contains("source")) {
        const std::string src = String(ref, "source", "tileset: ");
        const auto path = JoinAssetPath(path_, src);
        if (!path) Fail("tileset '" + src + "' lies outside the assets folder");
        if (!engine_.AssetExists(*path)) Fail("tileset '" + src + "' not found (looked for " + *path + ")");
        external = ReadJsonAsset(*path, *path);
        if (!external.is_object()) throw SceneError(*path + ": not a Tiled tileset (expected a JSON object)");
        doc = &external;
        ts.name = *path;
        ts.source = *path;
      } else {
        ts.name = file_ + ": tileset '" + String(ref, "name", "tileset: ") + "'";
      }
      ReadTiles(*doc, ts);
      tilesets_.push_back(std::move(ts));
    }
    // Lookup takes the last tileset that starts at or before a gid, which is the right one only in
    // ascending order.
    std::sort(tilesets_.begin(), tilesets_.end(), [](const Tileset& a, const Tileset& b) { return a.firstgid < b.firstgid; });
  }

  // Fills one tileset from its document, be that a file of its own or the entry inside the map.
  // ts.name must be set beforehand, as the messages begin with it.
  void ReadTiles(const Json& doc, Tileset& ts) const {
    auto fail = [&](const std::string& m) { throw SceneError(ts.name + ": " + m); };
    ts.tileW = Number(doc, "tilewidth", 0, ts.name + ": ", 0);
    ts.tileH = Number(doc, "tileheight", 0, ts.name + ": ", 0);
    if (doc.contains("tilecount")) {
      if (!doc["tilecount"].is_number_integer() || doc["tilecount"].get<long long>() < 0)
        fail("'tilecount' must be a whole number");
      // Limited before the cast, which would otherwise keep only the low 32 bits of a huge count.
      ts.count = static_cast<uint32_t>(std::min<long long>(doc["tilecount"].get<long long>(), kGidMask));
    }
    if (!doc.contains("tiles")) return;
    if (!doc["tiles"].is_array()) fail("'tiles' must be a list");
    for (const Json& t : doc["tiles"]) {
      if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() || t["id"].get<long long>() < 0)
        fail("a tile needs a whole-number 'id'");
      const auto id = static_cast<uint32_t>(std::min<long long>(t["id"].get<long long>(), kGidMask));
      const std::string where = "tile " + std::to_string(id);
      Tile tile;
      try {
        for (const Prop& p : ReadProps(t, where)) {
          if (p.name == "frame") {
            tile.frame = Typed(p, "string", where).get<std::string>();
            // A misspelt frame would draw nothing where the ground stands.
            if (!SpriteNameKnown(tile.frame)) {
              const std::string m =
                  where + ": 'frame': " + UnknownSpriteText(tile.frame) + "; the tile would draw nothing (ground no one sees)";
              // When the checker takes the message, the tile keeps its unknown frame and reading
              // goes on, so one pass can report several. That message does not go through the
              // catch below, so it carries the tileset's name itself.
              if (!SceneLoader::Collect(ts.name + ": " + m)) throw SceneError(m);  // the catch names the tileset
            }
          }
          else if (p.name == "solid")
            tile.solid = Typed(p, "bool", where).get<bool>();
          else if (p.name == "tag")
            tile.tag = Typed(p, "string", where).get<std::string>();
          else if (p.name == "oneWay")
            tile.oneWay = Typed(p, "bool", where).get<bool>();
          else
            Fail(where + ": property '" + p.name + "' means nothing on a tile (known: frame, solid, tag, oneWay)");
        }
        if (t.contains("animation"))
          Fail(where + ": tile animations are not supported on map tiles; place an animated template instead");
        // Has to follow the properties, since ReadShapes refuses shapes on a tile whose `solid` is
        // not set yet.
        if (t.contains("objectgroup")) ReadShapes(t["objectgroup"], tile, where);
        // Tiled has stored the class under either key, depending on the release that saved the
        // file. 'class' wins when both are filled.
        tile.className = String(t, "class", where + ": ");
        if (tile.className.empty()) tile.className = String(t, "type", where + ": ");
      } catch (const SceneError& e) {
        // Re-aim the message at the tileset file, not the map.
        std::string m = e.what();
        // Takes off what Fail put in front: 'level.tmj: tile 3: ...' becomes 'tile 3: ...' and
        // then gets the tileset's name. A message without that prefix is kept whole.
        if (m.rfind(file_ + ": ", 0) == 0) m = m.substr(file_.size() + 2);
        fail(m);
      }
      // An id listed twice keeps the later entry.
      ts.tiles[id] = std::move(tile);
    }
  }

  // Rectangles from the collision editor; a single one covering the tile is the plain full box.
  void ReadShapes(const Json& group, Tile& tile, const std::string& where) const {
    if (!group.is_object() || !group.contains("objects") || !group["objects"].is_array())
      Fail(where + ": the collision shapes need an 'objects' list");
    for (const Json& o : group["objects"]) {
      if (!o.is_object()) Fail(where + ": a collision shape must be a JSON object");
      const std::string sw = where + ": collision shape " + std::to_string(Int(o, "id", 0, where + ": ")) + ": ";
      if (o.contains("polyline") || Bool(o, "ellipse", false, sw) || Bool(o, "point", false, sw))
        Fail(sw + "only rectangles and polygons are supported as tile collision shapes");
      if (Number(o, "rotation", 0, sw, -360, 360) != 0) Fail(sw + "a turned shape is not supported; draw it unturned");
      if (o.contains("polygon")) {
        // Slope tiles and other outlines: the polygon's points inside the tile.
        const Json& pts = o["polygon"];
        if (!pts.is_array() || pts.size() < 3) Fail(sw + "a polygon needs at least 3 points");
        CountShapePoints(pts.size(), sw + "a polygon");
        // Polygon points are relative to the shape's position, so the two are added. A shape at
        // (8, 0) with a point (-8, 16) stores (0, 16): a single offset may be negative, but the
        // sum has to lie in the tile.
        const double ox = Number(o, "x", 0, sw, 0, tw_), oy = Number(o, "y", 0, sw, 0, th_);
        TileShape poly{0, 0, 0, 0, {}};
        for (const Json& p : pts) {
          if (!p.is_object()) Fail(sw + "a polygon point must be an object with x and y");
          const double px = ox + Number(p, "x", 0, sw + "point ", -tw_, tw_),
                       py = oy + Number(p, "y", 0, sw + "point ", -th_, th_);
          // The sum of two fractions can miss the tile's edge by a rounding error, hence the slack
          // of 1e-6 pixel.
          if (px < -1e-6 || py < -1e-6 || px > tw_ + 1e-6 || py > th_ + 1e-6) Fail(sw + "the polygon reaches outside the tile");
          poly.polygon.push_back({px, py});
        }
        tile.shapes.push_back(std::move(poly));
        continue;
      }
      TileShape r{Number(o, "x", 0, sw, 0, tw_),
                  Number(o, "y", 0, sw, 0, th_),
                  Number(o, "width", 0, sw, 0, tw_),
                  Number(o, "height", 0, sw, 0, th_),
                  {}};
      if (r.w <= 0 || r.h <= 0) Fail(sw + "a collision rectangle needs a size");
      if (r.x + r.w > tw_ + 1e-6 || r.y + r.h > th_ + 1e-6) Fail(sw + "the rectangle reaches outside the tile");
      tile.shapes.push_back(r);
    }
    // An empty list stands for the whole tile. That form is worth having, because whole tiles
    // merge across columns and rows while shaped ones join along a row at most.
    if (tile.shapes.size() == 1 && tile.shapes[0] == TileShape{0, 0, tw_, th_, {}}) tile.shapes.clear();
    if (!tile.shapes.empty() && !tile.solid) Fail(where + ": has collision shapes but 'solid' is not true");
  }

  // The tile a gid (flags removed) stands for, or null when no tileset holds it.
  const Tile* Lookup(uint32_t gid, const Tileset** from = nullptr) const {
    // With tilesets starting at 1 and 65, gid 70 is tile 5 of the second. If the first has a count
    // of 50, gid 60 is local tile 59, past its end, and belongs to no tileset.
    const Tileset* ts = nullptr;
    for (const auto& t : tilesets_)
      if (t.firstgid <= gid) ts = &t;
    if (!ts) return nullptr;
    const uint32_t local = gid - ts->firstgid;
    if (ts->count && local >= ts->count) return nullptr;
    if (from) *from = ts;
    // A tile its tileset does not list exists but has nothing set. This shared empty tile tells it
    // apart from a gid outside all tilesets, which gives null, and being static it can be pointed
    // to after the return.
    static const Tile kBare;
    auto it = ts->tiles.find(local);
    return it == ts->tiles.end() ? &kBare : &it->second;
  }

  // Lookup for a tile that has to be drawn: an unknown gid or a tile without a picture is an
  // error, so callers need no test of their own. The reference leads into tilesets_, which stays
  // unchanged once loaded.
  const Tile& TileWithFrame(uint32_t raw, const std::string& where) const {
    const uint32_t gid = raw & kGidMask;
    const Tileset* ts = nullptr;
    const Tile* tile = Lookup(gid, &ts);
    if (!tile)
      Fail(where + ": tile " + std::to_string(raw) + (raw == gid ? "" : " (" + std::to_string(gid) + " without its flip bits)") +
           " belongs to no tileset");
    if (tile->frame.empty())
      Fail(where + ": tile " + std::to_string(gid - ts->firstgid) + " of " + ts->name + " has no 'frame' property");
    return *tile;
  }

  // ---- layers and names ------------------------------------------------------------------

  std::string UniqueName(const std::string& base, long long id, const std::string& where) {
    if (base.find('/') != std::string::npos || base.find(':') != std::string::npos)
      Fail(where + ": a name cannot hold '/' or ':' (they separate scene paths)");
    // The insert both tests and reserves the name. The first 'Coin' keeps it and a second one with
    // id 12 becomes 'Coin_12'; if another item already took that name too, the import fails rather
    // than inventing a third.
    if (names_.insert(base).second) return base;
    const std::string alt = base + "_" + std::to_string(id);
    if (!names_.insert(alt).second) Fail(where + ": both '" + base + "' and '" + alt + "' are taken; rename it");
    return alt;
  }

  // Refused before any point is read.
  void CountShapePoints(size_t n, const std::string& what) const {
    if (n > kMaxShapePoints)
      Fail(what + " has " + std::to_string(n) + " points, more than " + std::to_string(kMaxShapePoints) + " a shape");
    // The total is mutable because the const readers of tiles and objects add to it. It only
    // grows, so it counts over the whole import.
    shapePoints_ += n;
    if (shapePoints_ > kMaxMapShapePoints)
      Fail(what + " brings the map's outlines to " + std::to_string(shapePoints_) + " points, more than " +
           std::to_string(kMaxMapShapePoints));
  }

  static std::string ObjectWhere(long long id, const std::string& name) {
    return "object " + std::to_string(id) + (name.empty() ? "" : " ('" + name + "')");
  }

  // The object's own class comes first, then that of the tile it shows. The result names the scene
  // template to place; when it is empty, the object is built from its shape.
  std::string ClassOf(const Json& o, const std::string& where) const {
    std::string cls = String(o, "class", where + ": ");
    if (cls.empty()) cls = String(o, "type", where + ": ");
    if (cls.empty() && o.contains("gid")) {
      // A gid outside all tilesets is let pass here, and TileWithFrame reports it when the object
      // is converted.
      if (const Tile* t = Lookup(Gid(o, where) & kGidMask)) cls = t->className;
    }
    return cls;
  }

  // The flag bits are still in the result, so mask it with kGidMask before a lookup. They need the
  // full unsigned range: gid 5 flipped horizontally is stored as 2147483653.
  uint32_t Gid(const Json& o, const std::string& where) const {
    const Json& g = o["gid"];
    // The second test takes a non-negative number that the JSON value holds in signed form.
    if (!g.is_number_unsigned() && !(g.is_number_integer() && g.get<long long>() >= 0))
      Fail(where + ": 'gid' must be a tile number");
    if (g.get<unsigned long long>() > 0xFFFFFFFFull) Fail(where + ": 'gid' is out of range");
    return static_cast<uint32_t>(g.get<unsigned long long>());
  }

  // Tiled writes a colour as #aarrggbb or #rrggbb.
  std::array<double, 4> TiledColour(const std::string& s, const std::string& where) const {
    // The size is tested first because begin() + 1 would pass the end of an empty string.
    const bool hex =
        s.size() > 1 && std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!hex || s[0] != '#' || (s.size() != 7 && s.size() != 9)) Fail(where + ": bad colour '" + s + "'");
    auto at = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0; };
    // With nine characters the alpha pair comes first: '#80ff0000' is red 1, green 0, blue 0 with
    // alpha 128 / 255, about 0.5. Seven characters have no alpha and count as opaque.
    const size_t o = s.size() == 9 ? 3 : 1;
    return {at(o), at(o + 2), at(o + 4), s.size() == 9 ? at(1) : 1.0};
  }

  // Flattens the layer tree into items_ in the map's order, adding up pixel offsets through the
  // groups and giving out the root names on the way. Nothing is converted yet; a layer's cells
  // stay undecoded apart from the checker's look at hidden layers.
  void Walk(const Json& layers, double ox, double oy, std::array<double, 4> tint, int depth = 0) {
    for (const Json& l : layers) {
      if (!l.is_object()) Fail("a layer must be a JSON object");
      const std::string name = String(l, "name", "layer: ");
      const std::string where = "layer '" + name + "'";
      // A hidden layer is skipped with all it holds, and a hidden group with its children. Their
      // objects are not entered in objectNames_, so a property that refers to one of them fails in
      // Convert.
      if (!Bool(l, "visible", true, where + ": ")) {
        if (SceneLoader::Collecting()) HiddenLayer(l, where);
        continue;
      }
      // Offsets add up through groups: a group at 32 pixels holding a layer at 16 places that
      // layer's content at 48.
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
        // Layers and objects draw on the same set of names, as both become roots of the scene. A
        // layer without a name is called 'Layer'.
        items_.push_back(
            {&l, nullptr, lx, ly, UniqueName(name.empty() ? "Layer" : name, Int(l, "id", 0, where + ": "), where), tint});
      } else if (type == "objectgroup") {
        if (!l.contains("objects") || !l["objects"].is_array()) Fail(where + ": an object layer needs an 'objects' list");
        for (const Json& o : l["objects"]) {
          if (!o.is_object()) Fail(where + ": an object must be a JSON object");
          const long long id = Int(o, "id", 0, where + ": object: ");
          const std::string raw = String(o, "name", where + ": object: ");
          const std::string ow = ObjectWhere(id, raw);
          // An object property with value 0 means no object, so a real object has to have a
          // positive id.
          if (id <= 0) Fail(where + ": an object without an 'id'");
          if (objectNames_.count(id)) Fail(ow + ": the id is used twice");
          // From here on `obj` is the object as it counts, with any template worked in. Both
          // branches give a reference to an element that lives on in map_ or instances_, so its
          // address can be stored in the item.
          const Json& obj = o.contains("template") ? Instance(o, ow) : o;
          const std::string given = String(obj, "name", ow + ": ");
          const std::string cls = ClassOf(obj, ow);
          // An object without a name is called after its class, or 'Object' when it has none.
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

  // A placed Tiled object template (.tx, or .tj as JSON): the template's object with the
  // instance's own keys over it, and its properties with the instance's of the same name in
  // their place. A tile template's gid counts in the template's tileset, which the map must use.
  const Json& Instance(const Json& o, const std::string& where) {
    // The template path is relative to the map, while the tileset path inside the template is
    // relative to the template file.
    const std::string src = String(o, "template", where + ": ");
    const auto path = JoinAssetPath(path_, src);
    if (!path) Fail(where + ": template '" + src + "' lies outside the assets folder");
    if (!engine_.AssetExists(*path)) Fail(where + ": template '" + src + "' not found (looked for " + *path + ")");
    const Json doc = ReadJsonAsset(*path, *path);
    if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object())
      throw SceneError(*path + ": not a Tiled object template (it has no 'object')");
    Json merged = doc["object"];
    // Only a gid that comes from the template needs converting; one on the map's own object
    // already counts in the map's tilesets.
    if (merged.contains("gid") && !o.contains("gid")) {
      if (!doc.contains("tileset") || !doc["tileset"].is_object())
        throw SceneError(*path + ": a tile template without its 'tileset'");
      const Json& ref = doc["tileset"];
      const std::string tsSrc = String(ref, "source", *path + ": tileset: ");
      const auto tsPath = JoinAssetPath(*path, tsSrc);
      const long long first = Int(ref, "firstgid", 1, *path + ": tileset: ");
      const Tileset* used = nullptr;
      // A reference that leaves the assets folder has no folded path and matches nothing, so it
      // ends in the same error as an unused tileset.
      for (const Tileset& t : tilesets_)
        if (tsPath && t.source == *tsPath) used = &t;
      if (!used)
        Fail(where + ": template '" + src + "' shows a tile of '" + tsSrc + "', a tileset the map does not use; add it to the map");
      const uint32_t raw = Gid(merged, *path);
      // The tile is first numbered within the template's tileset and then within the map's. Gid 6
      // with firstgid 1 is local tile 5; if the map starts that tileset at 101, the object gets
      // 106. The flip bits are set aside and put back.
      const long long local = static_cast<long long>(raw & kGidMask) - first;
      if (local < 0) throw SceneError(*path + ": its 'gid' lies before its tileset's 'firstgid'");
      merged["gid"] = (raw & ~kGidMask) | static_cast<uint32_t>(used->firstgid + static_cast<uint32_t>(local));
    }
    Json props = merged.contains("properties") && merged["properties"].is_array() ? merged["properties"] : Json::array();
    if (o.contains("properties")) {
      if (!o["properties"].is_array()) Fail(where + ": 'properties' must be a list (save the map with Tiled 1.8 or later)");
      for (const Json& p : o["properties"]) {
        // value() throws on anything but an object, so the kind is tested first. An entry of
        // another kind is appended as it is, and ReadProps reports it later.
        auto same = std::find_if(props.begin(), props.end(), [&](const Json& q) {
          return q.is_object() && p.is_object() && q.value("name", "") == p.value("name", "");
        });
        if (same != props.end())
          *same = p;
        else
          props.push_back(p);
      }
    }
    // 'properties' has already been merged by name, and overwriting it here would lose the
    // template's. 'template' is left out so that the result reads like an ordinary object.
    for (const auto& [key, value] : o.items())
      if (key != "properties" && key != "template") merged[key] = value;
    if (!props.empty()) merged["properties"] = std::move(props);
    // Adding to the end of a deque leaves references to its elements valid, and items_ points at
    // these. A vector would move them as it grows.
    instances_.push_back(std::move(merged));
    return instances_.back();
  }

  // The checker hears of a hidden layer that holds something: the game leaves it all out.
  void HiddenLayer(const Json& l, const std::string& where) const {
    // Adds up what the layer and any groups inside it hold and reports it in one message; a layer
    // with nothing on it goes unmentioned.
    long long tiles = 0, solid = 0, objects = 0;
    // A work list takes the place of recursion, so groups nested deeply in a hidden layer do not
    // use up the stack.
    std::vector<const Json*> todo{&l};
    while (!todo.empty()) {
      const Json& one = *todo.back();
      todo.pop_back();
      const std::string type = one.is_object() ? String(one, "type", where + ": ") : "";
      if (type == "group" && one.contains("layers") && one["layers"].is_array())
        for (const Json& k : one["layers"]) todo.push_back(&k);
      if (type == "objectgroup" && one.contains("objects") && one["objects"].is_array()) objects += static_cast<long long>(one["objects"].size());
      if (type != "tilelayer") continue;
      const long long w = Int(one, "width", 0, where + ": "), h = Int(one, "height", 0, where + ": ");
      if (w <= 0 || h <= 0 || w * h > kMaxLayerCells) continue;  // refused when shown
      try {
        for (const uint32_t g : TileData(one, static_cast<size_t>(w * h), where)) {
          if ((g & kGidMask) == 0) continue;
          ++tiles;
          // A tile outside all tilesets still counts as drawn, but not as solid.
          const Tile* t = Lookup(g & kGidMask);
          if (t && t->solid) ++solid;
        }
      } catch (const SceneError&) {
        ++tiles;  // unreadable data still means something was drawn there
      }
    }
    if (tiles == 0 && objects == 0) return;
    std::string what;
    if (tiles) what = std::to_string(tiles) + " tiles (" + std::to_string(solid) + " of them solid ground) are neither drawn nor stood on";
    if (objects) what += std::string(what.empty() ? "" : ", and ") + std::to_string(objects) + " objects are not placed";
    SceneLoader::Collect(file_ + ": " + where + ": the layer is hidden, so the game leaves out everything on it: " + what +
                         "; show it (its eye in Tiled's Layers panel) or delete it");
  }

  // Sizes are refused before any layer is decoded or built, so a vast map costs nothing.
  void CheckLayerSize(const Json& l, const std::string& where) {
    const long long w = Int(l, "width", 0, where + ": "), h = Int(l, "height", 0, where + ": ");
    if (w <= 0 || h <= 0) Fail(where + ": 'width' and 'height' must be positive");
    // Each side is tested before the product is formed, so the product cannot overflow: with both
    // sides at most 2^22 it stays within 2^44.
    if (w > kMaxLayerCells || h > kMaxLayerCells || w * h > kMaxLayerCells)
      Fail(where + ": " + std::to_string(w) + " x " + std::to_string(h) + " cells is more than a level can hold (at most " +
           std::to_string(kMaxLayerCells) + " cells a layer, 2048 x 2048); make the map smaller");
    // Hidden layers do not add to this, since Walk passes over them before their size is checked.
    mapCells_ += w * h;
    if (mapCells_ > kMaxMapCells)
      Fail(where + ": the map's tile layers hold " + std::to_string(mapCells_) +
           " cells up to this one, more than a level can hold (at most " + std::to_string(kMaxMapCells) +
           " cells in all); make the map smaller or use fewer layers");
  }

  // x is divided by the tile width, and y is measured from the map's bottom edge. In a map 320
  // pixels high with 16-pixel tiles, (24, 312) becomes (1.5, 0.5).
  Json World(double px, double py, double z = 0) const { return Json::array({px / tw_, (heightPx_ - py) / th_, z}); }

  // Gives the layer's n gids row by row, flag bits included, from a plain JSON list or from Base64
  // text with or without compression. n is width times height, and data holding any other number
  // of cells is refused.
  std::vector<uint32_t> TileData(const Json& l, size_t n, const std::string& where) const {
    if (l.contains("chunks")) Fail(where + ": chunked tile data (from an infinite map) is not supported");
    const std::string compression = String(l, "compression", where + ": ");
    const std::string encoding = String(l, "encoding", where + ": ");
    if (!compression.empty() && encoding != "base64") Fail(where + ": compressed tile data must be Base64-encoded");
    if (!compression.empty() && compression != "zlib" && compression != "gzip" && compression != "zstd")
      Fail(where + ": unknown tile data compression '" + compression + "' (known: zlib, gzip, zstd)");
    if (!l.contains("data")) Fail(where + ": a tile layer needs 'data'");
    const Json& data = l["data"];
    std::vector<uint32_t> out;
    if (encoding == "base64") {
      // A value that is not a string gives no bytes and so ends in the same error as damaged
      // Base64.
      auto bytes = data.is_string() ? DecodeBase64(data.get<std::string>()) : std::nullopt;
      if (!bytes) Fail(where + ": 'data' is not valid Base64");
      if (!compression.empty()) {
        // A cell takes four bytes, so a layer of 100 x 50 cells has to unpack to exactly 20000.
        bytes = compression == "zstd" ? Unzstd(*bytes, n * 4) : Inflate(*bytes, n * 4);
        if (!bytes) Fail(where + ": 'data' is not " + compression + " data of " + std::to_string(n) + " cells");
      }
      // Matters for uncompressed data; the decompressors have already insisted on this size.
      if (bytes->size() != n * 4)
        Fail(where + ": 'data' holds " + std::to_string(bytes->size() / 4) + " cells, the layer has " + std::to_string(n));
      // Put together byte by byte, so the machine's own byte order plays no part: 05 00 00 80 is
      // 0x80000005, tile 5 flipped horizontally. The casts come before the shifts so that the top
      // byte is not shifted into the sign of an int.
      for (size_t i = 0; i < n; ++i)
        out.push_back(uint32_t((*bytes)[4 * i]) | uint32_t((*bytes)[4 * i + 1]) << 8 | uint32_t((*bytes)[4 * i + 2]) << 16 |
                      uint32_t((*bytes)[4 * i + 3]) << 24);
      return out;
    }
    if (!encoding.empty() && encoding != "csv") Fail(where + ": unknown tile data encoding '" + encoding + "'");
    if (!data.is_array()) Fail(where + ": 'data' must be a list of tile numbers");
    if (data.size() != n)
      Fail(where + ": 'data' holds " + std::to_string(data.size()) + " cells, the layer has " + std::to_string(n));
    for (const Json& g : data) {
      if (!g.is_number_unsigned() && !(g.is_number_integer() && g.get<long long>() >= 0))
        Fail(where + ": 'data' must hold tile numbers");
      if (g.get<unsigned long long>() > 0xFFFFFFFFull) Fail(where + ": a tile number is out of range");
      out.push_back(static_cast<uint32_t>(g.get<unsigned long long>()));
    }
    return out;
  }

  // Tiled flips a tile's picture across its diagonal first, then horizontally and vertically; a
  // sprite flips first and then turns, so a diagonal flip becomes a quarter turn.
  static void ApplyFlips(uint32_t raw, Json& entry, Json& fields) {
    const bool h = raw & kFlipH, v = raw & kFlipV;
    bool fx = h, fy = v;
    // A diagonal flip alone is a mirror in x followed by a quarter turn to the left (90). With H
    // it is a plain turn to the right (-90), with V a plain turn to the left, and with both a
    // mirror and a turn to the right. The turn takes up the vertical flip, so fy is cleared.
    if (raw & kFlipD) {
      entry["rotation"] = h ? -90 : 90;
      fx = h == v;
      fy = false;
    }
    if (fx) fields["flipX"] = true;
    if (fy) fields["flipY"] = true;
  }

  void CheckTag(const std::string& tag, const std::string& where) const {
    // A project that lists no tags accepts any tag.
    if (!engine_.project().tags.empty() && !engine_.project().HasTag(tag))
      Fail(where + ": tag '" + tag + "' is not in project.json");
  }
  void CheckLayer(const std::string& layer, const std::string& where) const {
    if (engine_.project().LayerIndex(layer) < 0) Fail(where + ": no layer '" + layer + "' in project.json");
  }

  static bool Tinted(const std::array<double, 4>& t) { return t != std::array<double, 4>{1, 1, 1, 1}; }
  static Json ColourJson(const std::array<double, 4>& t) { return Json::array({t[0], t[1], t[2], t[3]}); }

  // A tile's collision rectangles in its cell, flipped with the picture (pixels, y down).
  std::vector<TileShape> CellShapes(const Tile& tile, uint32_t raw) const {
    // Works on a copy, since the same Tile serves all cells that show it.
    std::vector<TileShape> out = tile.shapes;
    for (TileShape& r : out) {
      // The swap for the diagonal flip has to come before the mirrors, in Tiled's order. In a
      // 16-pixel tile the lower half (0, 8, 16, 8) becomes (8, 0, 8, 16) by the swap, and H then
      // moves it to x = 16 - 8 - 8 = 0.
      if (raw & kFlipD) r = {r.y, r.x, r.h, r.w, r.polygon};
      if (raw & kFlipH) r.x = tw_ - r.x - r.w;
      if (raw & kFlipV) r.y = th_ - r.y - r.h;
      // A point has no width to subtract, so a mirror simply measures it from the opposite edge.
      for (auto& [px, py] : r.polygon) {
        if (raw & kFlipD) std::swap(px, py);
        if (raw & kFlipH) px = tw_ - px;
        if (raw & kFlipV) py = th_ - py;
      }
    }
    return out;
  }

  // Builds a child object with one box. The centre is given in map pixels and the size in tiles,
  // which are world units. For polygons the caller replaces the second component, so the box has
  // to stay at index 1.
  Json TileCollider(int n, const std::string& tag, bool oneWay, const std::string& physicsLayer, double cx, double cy, double w,
                    double h) const {
    Json box = {{"size", Json::array({w, h})}, {"isTrigger", IsHazard(tag)}};
    if (oneWay) box["oneWay"] = true;
    return {{"name", "c_" + std::to_string(n)},
            {"tag", tag},
            {"layer", physicsLayer},
            {"position", World(cx, cy)},
            {"components", Json::array({{{"type", "Rigidbody2D"}, {"fields", {{"bodyType", 2}}}},
                                        {{"type", "BoxCollider2D"}, {"fields", box}}})}};
  }

  // A breakable tile as the game's crates are built: a solid box with its picture, and a
  // slightly taller "Breakable" trigger child that a head reaching it breaks.
  Json CrateTile(long long c, long long r, uint32_t raw, const Tile& tile, int sortingOrder, const std::array<double, 4>& tint,
                 const std::string& physicsLayer) const {
    // Column and row go into the crate's name, which makes it unique within its layer, as in
    // 't_4_2'.
    Json fields = {{"sprite", tile.frame}, {"sortingOrder", sortingOrder}};
    if (Tinted(tint)) fields["color"] = ColourJson(tint);
    Json entry = {{"name", "t_" + std::to_string(c) + "_" + std::to_string(r)},
                  {"tag", "Ground"},
                  {"layer", physicsLayer},
                  {"position", World((double(c) + 0.5) * tw_, (double(r) + 0.5) * th_)}};
    // Must run before the components are put together, because `fields` is copied into them. It
    // may also set a rotation on the entry itself.
    ApplyFlips(raw, entry, fields);
    entry["components"] = Json::array({{{"type", "Rigidbody2D"}, {"fields", {{"bodyType", 2}}}},
                                       {{"type", "BoxCollider2D"}, {"fields", {{"size", Json::array({1, 1})}}}},
                                       {{"type", "SpriteRenderer"}, {"fields", fields}}});
    // Against the 1 x 1 box the trigger stands out by 0.06 at top and bottom and stops 0.05 short
    // of either side. In an unturned crate it is therefore met from above or below, not from
    // beside.
    entry["children"] = Json::array(
        {{{"name", "BreakVolume"},
          {"tag", "Breakable"},
          {"layer", physicsLayer},
          {"components",
           Json::array({{{"type", "BoxCollider2D"}, {"fields", {{"size", Json::array({0.9, 1.12})}, {"isTrigger", true}}}}})}}});
    return entry;
  }

  // Builds the layer's root object. One pass over the cells sorts them into renderer cells,
  // crates, whole-tile colliders and shaped tiles; the two collider kinds are then merged in their
  // own ways and added as children.
  Json TileLayerEntry(const Item& it) const {
    const Json& l = *it.layer;
    const std::string where = "layer '" + String(l, "name", "") + "'";
    const long long w = Int(l, "width", 0, where + ": "), h = Int(l, "height", 0, where + ": ");
    if (w <= 0 || h <= 0) Fail(where + ": 'width' and 'height' must be positive");
    for (const auto& [key, mine] : {std::pair{"width", w}, std::pair{"height", h}}) {
      const long long theirs = map_[key].get<long long>();
      if (mine != theirs)
        Fail(where + ": '" + key + "' is " + std::to_string(mine) + " but the map's '" + key + "' is " + std::to_string(theirs) +
             "; resize the map (Map > Resize Map) so they agree");
    }
    const std::vector<uint32_t> gids = TileData(l, static_cast<size_t>(w * h), where);

    int sortingOrder = 0;
    bool collision = true;
    std::string physicsLayer = "Ground";
    for (const Prop& p : ReadProps(l, where)) {
      if (p.name == "sortingOrder")
        sortingOrder = Typed(p, "int", where).get<int>();
      else if (p.name == "collision")
        collision = Typed(p, "bool", where).get<bool>();
      else if (p.name == "physicsLayer")
        physicsLayer = Typed(p, "string", where).get<std::string>();
      else
        Fail(where + ": property '" + p.name + "' means nothing on a tile layer (known: sortingOrder, collision, physicsLayer)");
    }
    // A layer that does not collide makes no use of the physics layer, so its name is then not
    // checked.
    if (collision) CheckLayer(physicsLayer, where + ": property 'physicsLayer'");

    // The pictures go to one TilemapRenderer: a frame table and a number a cell. Whole-tile
    // colliders merge per tag (one-way tiles apart); shaped tiles merge along a row when their
    // rectangles span the whole tile width, else each keeps its own. A breakable tile is an
    // object of its own (a crate), so breaking it takes only that tile.
    constexpr char kOneWayMark = '\x01';
    Json children = Json::array();
    std::vector<std::string> frames;
    std::map<std::string, int> frameIndex;
    Json cells = Json::array();
    std::vector<int> solid(gids.size(), -1);
    std::vector<std::string> solidKeys;  // tag, and whether one-way
    std::map<std::pair<std::string, bool>, int> solidIndex;
    // A layer tends to repeat few values over many cells, so each distinct one is looked up and
    // checked once. The pointers lead into tilesets_, which no longer changes.
    std::map<uint32_t, const Tile*> known;  // gid (with flags) to its checked tile
    struct Shaped {
      long long c, r;
      std::string tag;
      bool oneWay;
      std::vector<TileShape> shapes;
    };
    std::vector<Shaped> shaped;
    for (long long r = 0; r < h; ++r) {
      for (long long c = 0; c < w; ++c) {
        const size_t i = static_cast<size_t>(r * w + c);
        const uint32_t raw = gids[i];
        if ((raw & kGidMask) == 0) {
          // The renderer gets one number a cell in row order, so an empty cell needs its 0 to keep
          // the later ones in place.
          cells.push_back(0);
          continue;
        }
        auto seen = known.find(raw);
        // The text for messages is built only for a value not met before, as later cells with that
        // value are not checked again.
        const std::string cellWhere =
            seen != known.end() ? std::string() : where + ", cell (" + std::to_string(c) + ", " + std::to_string(r) + ")";
        const Tile& tile = seen != known.end() ? *seen->second : TileWithFrame(raw, cellWhere);
        const std::string tag = tile.tag.empty() ? "Ground" : tile.tag;
        // A hazard tag collides without 'solid', but a layer with 'collision' set to false has no
        // colliders of any kind.
        const bool collides = collision && (tile.solid || IsHazard(tag));
        if (seen == known.end()) {
          if (collides) CheckTag(tag, cellWhere);
          known.emplace(raw, &tile);
        }
        // The crate brings its own picture, so the layer's cell stays empty; otherwise the tile
        // would still be drawn once the crate is gone. A Breakable tile that does not collide is
        // drawn like any other.
        if (collides && tag == "Breakable") {
          cells.push_back(0);
          children.push_back(CrateTile(c, r, raw, tile, sortingOrder, it.tint, physicsLayer));
          continue;
        }
        // Frame numbers start at 1 because 0 is the empty cell: the first picture gets number 1
        // and stands at index 0 of `frames`.
        auto [at, added] = frameIndex.try_emplace(tile.frame, static_cast<int>(frames.size()) + 1);
        if (added) frames.push_back(tile.frame);
        cells.push_back(at->second | ((raw & kFlipH) ? TilemapRenderer::kFlipX : 0) |
                        ((raw & kFlipV) ? TilemapRenderer::kFlipY : 0) | ((raw & kFlipD) ? TilemapRenderer::kFlipDiagonal : 0));
        if (!collides) continue;
        if (!tile.shapes.empty()) {
          // The flips are worked in at this point, so the joining below compares outlines as they
          // really lie in their cells.
          shaped.push_back({c, r, tag, tile.oneWay, CellShapes(tile, raw)});
        } else {
          auto [key, fresh] = solidIndex.try_emplace({tag, tile.oneWay}, static_cast<int>(solidKeys.size()));
          // MergeCells compares keys as text only, so one-way is written as a trailing mark and
          // taken off again below. This keeps a one-way 'Ground' tile from merging with an
          // ordinary one.
          if (fresh) solidKeys.push_back(tile.oneWay ? tag + kOneWayMark : tag);
          solid[i] = key->second;
        }
      }
    }
    int n = 0;
    for (const Rect& rc : MergeCells(static_cast<int>(w), static_cast<int>(h), solid, solidKeys)) {
      const bool oneWay = !rc.tag.empty() && rc.tag.back() == kOneWayMark;
      const std::string tag = oneWay ? rc.tag.substr(0, rc.tag.size() - 1) : rc.tag;
      // The centre is the mean of the two edges: columns 2 to 5 with 16-pixel tiles give (2 + 5) *
      // 16 / 2 = 56 pixels and a width of 3 tiles.
      children.push_back(TileCollider(n++, tag, oneWay, physicsLayer, (rc.x0 + rc.x1) * tw_ / 2, (rc.y0 + rc.y1) * th_ / 2,
                                      rc.x1 - rc.x0, rc.y1 - rc.y0));
    }
    for (size_t k = 0; k < shaped.size();) {
      const Shaped& first = shaped[k];
      // Cells can be joined only if every shape reaches from one side of the tile to the other. A
      // polygon or a narrower rectangle therefore keeps its whole tile out of a run.
      const bool spans = std::all_of(first.shapes.begin(), first.shapes.end(),
                                     [&](const TileShape& s) { return s.polygon.empty() && s.x == 0 && s.w == tw_; });
      size_t end = k + 1;
      // `shaped` was filled row by row, so neighbours in a row are neighbours in the list, and the
      // column test refuses a gap. Equal half slabs in columns 3, 4 and 6 give one collider two
      // tiles wide and another of one tile.
      while (spans && end < shaped.size() && shaped[end].r == first.r &&
             shaped[end].c == first.c + static_cast<long long>(end - k) && shaped[end].shapes == first.shapes &&
             shaped[end].tag == first.tag && shaped[end].oneWay == first.oneWay)
        ++end;
      const double run = static_cast<double>(end - k);
      for (const TileShape& sh : first.shapes) {
        if (!sh.polygon.empty()) {
          // A closed outline about the cell's centre, in world units (y up).
          const double cx = (double(first.c) + 0.5) * tw_, cy = (double(first.r) + 0.5) * th_;
          Json points = Json::array();
          // In a 16-pixel tile the corner (0, 16) lies (-8, 8) from the centre in pixels, and
          // becomes (-0.5, -0.5) with y turned upwards.
          for (const auto& [px, py] : sh.polygon)
            points.push_back({(double(first.c) * tw_ + px - cx) / tw_, -(double(first.r) * th_ + py - cy) / th_});
          Json c = TileCollider(n++, first.tag, first.oneWay, physicsLayer, cx, cy, 0, 0);
          // Replaces the box at index 1. The one-way and trigger settings go with it, so they are
          // set again on the edge collider.
          c["components"][1] = {{"type", "EdgeCollider2D"}, {"fields", {{"points", points}, {"loop", true}}}};
          if (first.oneWay) c["components"][1]["fields"]["oneWay"] = true;
          if (IsHazard(first.tag)) c["components"][1]["fields"]["isTrigger"] = true;
          children.push_back(std::move(c));
          continue;
        }
        const double x0 = double(first.c) * tw_ + sh.x, y0 = double(first.r) * th_ + sh.y;
        const double pw = spans ? run * tw_ : sh.w;
        children.push_back(
            TileCollider(n++, first.tag, first.oneWay, physicsLayer, x0 + pw / 2, y0 + sh.h / 2, pw / tw_, sh.h / th_));
      }
      k = end;
    }
    // The layer's offset sits on the root alone, and the children's positions leave it out.
    // Tiled's offset runs downwards, so y changes sign.
    Json entry = {{"name", it.name}, {"position", Json::array({it.ox / tw_, -it.oy / th_, 0})}};
    // A layer that is empty or holds nothing but crates has no picture to draw and gets no
    // renderer.
    if (!frames.empty()) {
      Json fields = {
          {"frames", frames}, {"width", w}, {"height", h}, {"cells", std::move(cells)}, {"sortingOrder", sortingOrder}};
      if (Tinted(it.tint)) fields["color"] = ColourJson(it.tint);
      entry["components"] = Json::array({{{"type", "TilemapRenderer"}, {"fields", std::move(fields)}}});
    }
    if (!children.empty()) entry["children"] = std::move(children);
    return entry;
  }

  // ---- objects ---------------------------------------------------------------------------

  // A vector class value ({"x": 1, "y": 2}) as [x, y] or [x, y, z]. Tiled leaves out a member
  // the designer did not change: then the members given stay an object, and the one left out
  // keeps the template's own value. Nothing when the value is no vector.
  std::optional<Json> VecOf(const Json& v, const std::string& pw) const {
    if (!v.is_object()) return std::nullopt;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() != "x" && it.key() != "y" && it.key() != "z") return std::nullopt;
      if (!it.value().is_number()) Fail(pw + ": member '" + it.key() + "' must be a number");
    }
    // {"x": 1, "y": 2, "z": 0} becomes [1, 2, 0]. {"y": 2} stays an object, and so does {"x": 1,
    // "z": 0}, because a list cannot leave out y.
    if (v.contains("x") && v.contains("y"))
      return v.contains("z") ? Json::array({v["x"], v["y"], v["z"]}) : Json::array({v["x"], v["y"]});
    return v;
  }

  // A custom property's value as a scene value.
  Json Convert(const Prop& p, const std::string& where) const {
    // Goes by the type Tiled recorded, unlike Typed, which serves properties whose kind is fixed
    // by their name. A value that does not match its type is an error.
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
      // A list is written as text, so the string '[1, 2]' arrives as a JSON list. Text starting
      // with '[' therefore cannot be kept as a string, except in a property of type 'file'.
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
      // Skips the '#', but only when there is a character to skip; a value that is not a string is
      // treated as empty and fails below.
      const bool hex = std::all_of(s.begin() + (s.empty() ? 0 : 1), s.end(),
                                   [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
      // The alpha pair moves from the front to the end: '#80ff0000' becomes '#ff000080'.
      if (s.size() == 9 && s[0] == '#' && hex) return "#" + s.substr(3) + s.substr(1, 2);
      if (s.size() == 7 && s[0] == '#' && hex) return s;
      Fail(pw + ": bad colour '" + s + "'");
    }
    if (p.type == "object") {
      if (!v.is_number_integer()) Fail(pw + " must be an object id");
      const long long id = v.get<long long>();
      // Id 0 is an object property left unset and becomes null.
      if (id == 0) return nullptr;
      // The scene knows objects by name, so the id is exchanged for the unique name Walk gave out,
      // which may differ from the one shown in Tiled.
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
  const Json& TemplateDoc(const std::string& name, const std::string& where) const {
    // Adds the object that asked for the template to the engine's message, so the error leads back
    // to the place in the map.
    try {
      return engine_.TemplateJson(name);
    } catch (const SceneError& e) {
      Fail(where + ": template '" + name + "' cannot be read: " + e.what());
    }
  }
  // Collects an object's component types and child entries, from the template it builds on first
  // and then from the entry itself. A type named in both is listed twice, so a caller that counts
  // must drop repeats.
  void Gather(const Json& e, int depth, std::vector<std::string>& comps, std::vector<const Json*>& kids,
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
  // An entry without a name takes that of its template, and failing that 'GameObject'. Past the
  // depth limit it settles for the default instead of failing.
  std::string EntryName(const Json& e, int depth, const std::string& where) const {
    if (!e.is_object()) return {};
    if (e.contains("name") && e["name"].is_string()) return e["name"].get<std::string>();
    if (depth <= kMaxTemplateDepth && e.contains("template") && e["template"].is_string())
      return EntryName(TemplateDoc(e["template"].get<std::string>(), where), depth + 1, where);
    return "GameObject";
  }
  // Component types on the object at `path` inside a template; nothing when there is no such object.
  std::optional<std::vector<std::string>> ComponentsAt(const std::string& tmpl, const std::string& path,
                                                       const std::string& where) const {
    // Walks the path from the template's root one segment at a time: 'Arm/Hand' finds the child
    // Arm and then its child Hand. An empty path stays on the root. If children share a name, the
    // first one gathered is taken.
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

  // "field", "Component.field[.member]", "Child/Path:Component.field" or "Child/Path:field".
  void AddOverride(const Prop& p, const std::string& tmpl, const std::string& where, Json& overrides) const {
    // The last ':' ends the object path and the first '.' after it ends the component.
    // 'Arm/Hand:Light.color.r' means object 'Arm/Hand', component 'Light' and field path
    // 'color.r'.
    const std::string pw = where + ": property '" + p.name + "'";
    const size_t colon = p.name.rfind(':');
    const std::string object = colon == std::string::npos ? "" : p.name.substr(0, colon);
    const std::string rest = colon == std::string::npos ? p.name : p.name.substr(colon + 1);
    const std::string onWhat = "template '" + tmpl + "'" + (object.empty() ? "" : " object '" + object + "'");
    const auto comps = ComponentsAt(tmpl, object, where);
    if (!comps) Fail(pw + ": template '" + tmpl + "' has no object '" + object + "'");

    std::string comp, fieldPath;
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) {
      fieldPath = rest;
      std::vector<std::string> owners;
      for (const auto& c : *comps) {
        // A bare field name needs exactly one component type that has it. A type gathered twice
        // counts once, and types unknown to the registry are passed over.
        const TypeInfo* info = TypeRegistry::Find(c);
        if (info && info->FindField(rest) && std::find(owners.begin(), owners.end(), c) == owners.end()) owners.push_back(c);
      }
      if (owners.empty()) Fail(pw + " names no field of " + onWhat);
      if (owners.size() > 1)
        Fail(pw + " is ambiguous in " + onWhat + " (a field of " + owners[0] + " and of " + owners[1] + "); write '" + owners[0] +
             "." + rest + "'");
      comp = owners[0];
    } else {
      comp = rest.substr(0, dot);
      fieldPath = rest.substr(dot + 1);
      if (std::find(comps->begin(), comps->end(), comp) == comps->end())
        Fail(pw + ": " + onWhat + " has no component '" + comp + "'");
      const TypeInfo* info = TypeRegistry::Find(comp);
      if (!info) Fail(pw + ": unknown component type '" + comp + "'");
      const std::string top = fieldPath.substr(0, fieldPath.find('.'));
      // 'enabled' is let through even when the type has no such field, because it can also be the
      // component's own switch, which is handled further down.
      if (!info->FindField(top) && fieldPath != "enabled") Fail(pw + ": component '" + comp + "' has no field '" + top + "'");
    }

    // All properties for the same component of the same object share one override entry. An entry
    // for the root has no 'object' key, which reads as the empty path here.
    Json* ov = nullptr;
    for (Json& o : overrides)
      if (o.value("object", "") == object && o["component"] == comp) ov = &o;
    if (!ov) {
      Json o = {{"component", comp}, {"fields", Json::object()}};
      if (!object.empty()) o["object"] = object;
      overrides.push_back(std::move(o));
      // The address is taken after the push_back, which may move the earlier entries.
      ov = &overrides.back();
    }
    const Json value = Convert(p, where);
    const TypeInfo* info = TypeRegistry::Find(comp);
    // The component's switch lies beside 'fields' in the override. If the type does have a field
    // called 'enabled', that field is set like any other.
    if (fieldPath == "enabled" && !info->FindField("enabled")) {
      if (!value.is_boolean()) Fail(pw + " must be true or false");
      (*ov)["enabled"] = value;
      return;
    }
    // Goes down the field path, making objects where there are none, so 'color.r' becomes
    // {"color": {"r": value}}.
    Json* slot = &(*ov)["fields"];
    size_t pos = 0;
    while (true) {
      const size_t end = fieldPath.find('.', pos);
      const std::string seg = fieldPath.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      if (seg.empty()) Fail(pw + ": an empty field name");
      // A step that already holds a list or a plain value was set as a whole by another property,
      // as when 'offset' comes before 'offset.x'.
      if (!slot->is_object() && !slot->is_null()) Fail(pw + " clashes with another property setting the same field");
      slot = &(*slot)[seg];
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    // Catches the same field set twice, and also the reverse order, where 'offset.x' was set
    // before 'offset'.
    if (!slot->is_null()) Fail(pw + " clashes with another property setting the same field");
    *slot = value;
  }

  // A flipped tile object placing a template flips the template's own picture.
  void FlipTemplate(uint32_t raw, const std::string& cls, const std::string& where, Json& overrides) const {
    if (!(raw & (kFlipH | kFlipV))) return;
    const auto comps = ComponentsAt(cls, "", where);
    if (std::find(comps->begin(), comps->end(), "SpriteRenderer") == comps->end())
      Fail(where + ": is flipped, but template '" + cls + "' has no SpriteRenderer of its own to flip; unflip it");
    Json* ov = nullptr;
    for (Json& o : overrides)
      if (!o.contains("object") && o["component"] == "SpriteRenderer") ov = &o;
    if (!ov) {
      overrides.push_back({{"component", "SpriteRenderer"}, {"fields", Json::object()}});
      ov = &overrides.back();
    }
    // The flip goes into the same entry as the object's own SpriteRenderer settings, so it has to
    // run after AddOverride. A field already set there is an error, even if it has the same value.
    for (const auto& [flag, field] : {std::pair{kFlipH, "flipX"}, std::pair{kFlipV, "flipY"}}) {
      if (!(raw & flag)) continue;
      if ((*ov)["fields"].contains(field))
        Fail(where + ": property 'SpriteRenderer." + std::string(field) + "' clashes with the tile's flip");
      (*ov)["fields"][field] = true;
    }
  }

  // With a class, the object places a template and its remaining properties become overrides.
  // Without one its shape decides: an outline becomes ground, a rectangle marked 'trigger' a
  // trigger volume, and a tile a sprite. A bare point or rectangle yields an object with a name
  // and a position but no components.
  Json ObjectEntry(const Item& it) const {
    const Json& o = *it.object;
    const long long id = o["id"].get<long long>();
    const std::string where = ObjectWhere(id, String(o, "name", ""));
    const std::string cls = ClassOf(o, where);
    const double x = Number(o, "x", 0, where + ": "), y = Number(o, "y", 0, where + ": ");
    const double w = Number(o, "width", 0, where + ": ", 0), h = Number(o, "height", 0, where + ": ", 0);
    const double rot = Number(o, "rotation", 0, where + ": ", -360, 360);
    const bool isTile = o.contains("gid");
    // Polygons and polylines count as points: their position is the origin of the outline, so
    // there is no corner to move to a centre.
    const bool isPoint = Bool(o, "point", false, where + ": ") || o.contains("polygon") || o.contains("polyline");
    const bool isEllipse = Bool(o, "ellipse", false, where + ": ");
    const bool isRect = !isTile && !isPoint && !isEllipse && !o.contains("text");
    // Shapes that would mean nothing in the game are refused rather than dropped.
    if (cls.empty()) {
      if (o.contains("text")) Fail(where + ": text objects are not supported; use a template with a text component");
      if (isEllipse) Fail(where + ": ellipse objects are not supported; use a point, a rectangle or a class");
    }
    if (Tinted(it.tint) && !(isTile && cls.empty()))
      Fail(where + ": its layer's opacity or tint reaches only tiles; set the colour on the template, or reset the layer");

    // Tiled turns an object clockwise about its origin: top-left, or bottom-left for tiles.
    double dx = 0, dy = 0;
    if (!isPoint) {
      // The entry is placed by its centre but Tiled gives a corner, so the way from corner to
      // centre is turned along with the object. For a 32 x 16 rectangle it is (16, 8), and after a
      // turn of 90 degrees (-8, 16), with y down. A tile's corner is at the bottom, hence the
      // negative half height.
      const double hx = w / 2, hy = isTile ? -h / 2 : h / 2;
      const double a = rot * 3.14159265358979323846 / 180.0;
      dx = hx * std::cos(a) - hy * std::sin(a);
      dy = hx * std::sin(a) + hy * std::cos(a);
    }

    Json entry = Json::object();
    if (!cls.empty()) entry["template"] = cls;
    entry["name"] = it.name;
    double z = 0;
    bool trigger = false;
    int sortingOrder = 0;
    Props rest;
    // Names with a fixed meaning are taken out here, and what is left becomes template fields, or
    // an error on an object without a class. On an object with a class, 'sortingOrder' is left
    // over too and is set like any field.
    for (const Prop& p : ReadProps(o, where)) {
      const std::string pw = where + ": property '" + p.name + "'";
      if (p.name == "z") {
        z = Typed(p, "number", where).get<double>();
      } else if (p.name == "tag") {
        CheckTag(Typed(p, "string", where).get<std::string>(), pw);
        entry["tag"] = p.value;
      } else if (p.name == "active") {
        entry["active"] = Typed(p, "bool", where);
      } else if (p.name == "layer") {
        CheckLayer(Typed(p, "string", where).get<std::string>(), pw);
        entry["layer"] = p.value;
      } else if (p.name == "trigger") {
        trigger = Typed(p, "bool", where).get<bool>();
        if (!cls.empty()) Fail(pw + " makes a plain rectangle a trigger volume; this object places template '" + cls + "'");
        if (trigger && (!isRect || w <= 0 || h <= 0)) Fail(pw + ": only a rectangle with a size can be a trigger volume");
      } else if (p.name == "sortingOrder" && cls.empty() && isTile) {
        sortingOrder = Typed(p, "int", where).get<int>();
      } else {
        rest.push_back(p);
      }
    }
    // Objects become roots with no layer object above them, so the layer's pixel offset has to be
    // added to the position itself.
    entry["position"] = World(x + dx + it.ox, y + dy + it.oy, z);
    // Tiled turns clockwise, and the scene, with y up, the other way round.
    if (rot != 0) entry["rotation"] = -rot;
    // An object hidden on its own is still placed, but inactive, and other objects can refer to
    // it. A property 'active' on the object takes precedence.
    if (!Bool(o, "visible", true, where + ": ") && !entry.contains("active")) entry["active"] = false;

    // A tile object stretched in the map is drawn, and collides, at its size there.
    if (isTile && w > 0 && h > 0) {
      // The size is compared with that of a tile in its own tileset, or the map's tile size where
      // the tileset gives none. A 16-pixel tile drawn 32 x 16 gets the scale 2 x 1, and an
      // unstretched one gets none.
      const Tileset* ts = nullptr;
      Lookup(Gid(o, where) & kGidMask, &ts);
      const double tw = ts && ts->tileW > 0 ? ts->tileW : tw_, th = ts && ts->tileH > 0 ? ts->tileH : th_;
      if (std::abs(w - tw) > 1e-6 || std::abs(h - th) > 1e-6) entry["scale"] = Json::array({w / tw, h / th, 1});
    }

    if (!cls.empty()) {
      // The class becomes a file name under templates/, so a name that would lead to another
      // folder is turned away as unknown.
      const bool validName = cls.find('/') == std::string::npos && cls.find("..") == std::string::npos;
      if (!validName || !engine_.AssetExists("templates/" + cls + ".json")) Fail(where + ": unknown template '" + cls + "'");
      if (entry.contains("scale")) {
        // The entry's scale has to include the template's own, so the two are multiplied: a
        // template at 0.5 drawn at twice its tile's width comes to 1.
        const Json& own = TemplateDoc(cls, where);
        if (own.contains("scale") && own["scale"].is_array() && own["scale"].size() >= 2 && own["scale"][0].is_number() &&
            own["scale"][1].is_number())
          for (size_t i = 0; i < 2; ++i) entry["scale"][i] = entry["scale"][i].get<double>() * own["scale"][i].get<double>();
      }
      // A rectangle's size is its collider's: a template's own box takes the drawn size, and a
      // size property that says otherwise is refused rather than silently winning.
      std::optional<Json> drawn;
      // An empty path always finds the root, so the result is used without a test.
      const auto rootComps = ComponentsAt(cls, "", where);
      if (isRect && w > 0 && h > 0 && std::find(rootComps->begin(), rootComps->end(), "BoxCollider2D") != rootComps->end()) {
        // The size is in tiles: with 16-pixel tiles, a rectangle of 48 x 16 pixels makes a box of
        // 3 x 1.
        drawn = Json::array({w / tw_, h / th_});
        for (auto p = rest.begin(); p != rest.end(); ++p) {
          if (p->name != "BoxCollider2D.size") continue;
          const Json said = Convert(*p, where);
          const bool agrees = said.is_array() && said.size() == 2 && said[0].is_number() && said[1].is_number() &&
                              std::abs(said[0].get<double>() - w / tw_) < 1e-6 && std::abs(said[1].get<double>() - h / th_) < 1e-6;
          if (!agrees) {
            std::ostringstream os;
            os << "layer '" << String(*it.layer, "name", "") << "', " << where << ": property '" << p->name << "' is "
               << said.dump() << " but the rectangle is drawn " << w / tw_ << " x " << h / th_
               << " tiles; a rectangle's size is its collider's, so resize the rectangle or remove the property";
            Fail(os.str());
          }
          // The erase leaves `p` invalid, so the loop has to end right after it.
          rest.erase(p);
          break;
        }
      }
      Json overrides = Json::array();
      for (const Prop& p : rest) AddOverride(p, cls, where, overrides);
      // Comes after the other properties so that the size joins the entry they may have made for
      // BoxCollider2D; a new entry is added only if there is none.
      if (drawn) {
        Json* ov = nullptr;
        for (Json& e : overrides)
          if (!e.contains("object") && e["component"] == "BoxCollider2D") ov = &e;
        if (!ov) {
          overrides.push_back({{"component", "BoxCollider2D"}, {"fields", Json::object()}});
          ov = &overrides.back();
        }
        (*ov)["fields"]["size"] = *drawn;
      }
      if (isTile) FlipTemplate(Gid(o, where), cls, where, overrides);
      if (!overrides.empty()) entry["overrides"] = std::move(overrides);
      return entry;
    }
    if (!rest.empty())
      Fail(where + ": property '" + rest[0].name +
           "' means nothing on an object without a class (give it a class to place a template)");
    Json comps = Json::array();
    if (o.contains("polygon") || o.contains("polyline")) {
      // Ground of any outline (slopes): static edges through the points, closed for a polygon.
      const bool loop = o.contains("polygon");
      const char* key = loop ? "polygon" : "polyline";
      if (!o[key].is_array() || o[key].size() < (loop ? 3u : 2u))
        Fail(where + ": a " + key + " needs at least " + (loop ? "3" : "2") + " points");
      CountShapePoints(o[key].size(), "layer '" + String(*it.layer, "name", "") + "', " + where + ": a " + key);
      Json points = Json::array();
      for (const Json& p : o[key]) {
        if (!p.is_object()) Fail(where + ": a " + key + " point must be an object with x and y");
        // The points are relative to the object, so the map's height plays no part; y only changes
        // sign. With 16-pixel tiles, (32, -16) becomes (2, 1).
        points.push_back({Number(p, "x", 0, where + ": " + key + " point "), -Number(p, "y", 0, where + ": " + key + " point ")});
        points.back()[0] = points.back()[0].get<double>() / tw_;
        points.back()[1] = points.back()[1].get<double>() / th_;
      }
      // These are defaults: a 'tag' or 'layer' property has already been written to the entry and
      // is kept.
      if (!entry.contains("tag")) entry["tag"] = "Ground";
      if (!entry.contains("layer")) entry["layer"] = "Ground";
      comps.push_back({{"type", "Rigidbody2D"}, {"fields", {{"bodyType", 2}}}});
      comps.push_back({{"type", "EdgeCollider2D"}, {"fields", {{"points", points}, {"loop", loop}}}});
    }
    // A trigger has to be a rectangle, so it never comes together with an outline or a tile, and
    // the entry cannot end up with two bodies.
    if (trigger) {
      comps.push_back({{"type", "Rigidbody2D"}, {"fields", {{"bodyType", 2}}}});
      comps.push_back({{"type", "BoxCollider2D"}, {"fields", {{"size", Json::array({w / tw_, h / th_})}, {"isTrigger", true}}}});
    }
    if (isTile) {
      const uint32_t raw = Gid(o, where);
      // A tile object without a class is a picture only: its tile's 'solid', tag and collision
      // shapes are not used here.
      Json fields = {{"sprite", TileWithFrame(raw, where).frame}, {"sortingOrder", sortingOrder}};
      if (Tinted(it.tint)) fields["color"] = ColourJson(it.tint);
      if (raw & kFlipH) fields["flipX"] = true;
      if (raw & kFlipV) fields["flipY"] = true;
      comps.push_back({{"type", "SpriteRenderer"}, {"fields", fields}});
    }
    if (!comps.empty()) entry["components"] = std::move(comps);
    return entry;
  }

  Engine& engine_;
  std::string file_;  // as named by the scene, for messages
  std::string path_;  // folded, under the assets folder
  Json map_;
  int heightTiles_ = 0;
  double tw_ = 32, th_ = 32, heightPx_ = 0;
  // Sorted by firstgid once loaded. Pointers to its tilesets and tiles are handed out after that,
  // so it must not change any more.
  std::vector<Tileset> tilesets_;
  // Root names given out so far, to layers and objects alike.
  std::set<std::string> names_;
  // Object id to final root name. Walk fills it completely before Convert reads it, and it also
  // shows up an id used twice.
  std::map<long long, std::string> objectNames_;
  std::vector<Item> items_;
  std::deque<Json> instances_;  // placed templates, merged (items point into it)
  // Cells of the tile layers walked so far, checked against kMaxMapCells.
  long long mapCells_ = 0;
  mutable size_t shapePoints_ = 0;  // outline points read so far
};

}  // namespace

// Runs one import on a temporary Importer. An error of the JSON library that gets this far becomes
// a SceneError with the map's name, so it reaches the caller in the same form as the importer's
// own errors, which pass through unchanged.
nlohmann::json ImportTiledMap(Engine& engine, const std::string& mapRelPath) {
  try {
    return Importer(engine, mapRelPath).Run();
  } catch (const nlohmann::json::exception& e) {
    throw SceneError(mapRelPath + ": " + e.what());
  }
}

}  // namespace td

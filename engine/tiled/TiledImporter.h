#pragma once
// The importer's own parts, shared by its files: the map and its names (TiledMap.cpp), tilesets
// (TiledTilesets.cpp), tile layers (TiledTileLayers.cpp) and objects (TiledObjects.cpp).
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace td {

class Engine;

namespace tiled {

using Json = nlohmann::json;

// The top bits of a gid are flags, not part of the tile number.
constexpr uint32_t kFlipH = 0x80000000u;
constexpr uint32_t kFlipV = 0x40000000u;
constexpr uint32_t kFlipD = 0x20000000u;
constexpr uint32_t kRotHex = 0x10000000u;
constexpr uint32_t kGidMask = ~(kFlipH | kFlipV | kFlipD | kRotHex);
// Layer groups within groups: far deeper than any map needs, well short of the stack's end.
constexpr int kMaxGroupNesting = 100;
// Outline points: a slope needs a handful; a vast outline stalls the loader and the physics.
constexpr size_t kMaxShapePoints = 1024;
constexpr size_t kMaxMapShapePoints = 65536;
constexpr int kMaxTemplateDepth = 16;
// Pixel coordinates and sizes beyond this are no level a player could cross, and overflow
// what Box2D handles soundly once turned into world units.
constexpr double kMaxPixels = 1e7;
// A layer is one object whatever it holds (some 40 bytes a cell while it loads, most of it the
// parsed map): past these a map no longer loads in reasonable time and memory.
constexpr long long kMaxLayerCells = 1LL << 22;  // 2048 x 2048
constexpr long long kMaxMapCells = 1LL << 23;    // all tile layers together

// Folds `relative` onto the folder of `fromFile`; nothing when it is absolute or climbs out of
// the assets folder.
std::optional<std::string> JoinAssetPath(const std::string& fromFile, const std::string& relative);

// A collision rectangle drawn in Tiled's collision editor, in the tile's pixels (y down).
struct TileShape {
  double x, y, w, h;
  std::vector<std::pair<double, double>> polygon;  // a polygon's points instead of a rectangle
  bool operator==(const TileShape&) const = default;
};

struct Tile {
  std::string frame;
  bool solid = false;
  bool oneWay = false;
  std::vector<TileShape> shapes;  // empty: the whole tile
  std::string tag;                // empty: "Ground"
  std::string className;
};

struct Tileset {
  uint32_t firstgid = 0;
  uint32_t count = 0;           // 0: up to the next tileset
  std::string name;             // for messages
  std::string source;           // the tileset file under the assets folder; empty when embedded
  double tileW = 0, tileH = 0;  // a tile's pixels; 0: the map's
  std::map<uint32_t, Tile> tiles;
};

struct Prop {
  std::string name, type;
  Json value;
};
using Props = std::vector<Prop>;

class Importer {
 public:
  Importer(Engine& e, std::string file) : engine_(e), file_(std::move(file)) {}
  Json Run();

 private:
  // What the map holds, in order: a tile layer, or an object of an object layer.
  struct Item {
    const Json* layer = nullptr;
    const Json* object = nullptr;            // null for a tile layer
    double ox = 0, oy = 0;                   // pixel offset of the enclosing layers
    std::string name;                        // unique root name
    std::array<double, 4> tint{1, 1, 1, 1};  // layer tint times opacity, through the groups
  };
  // A tile layer's own properties.
  struct LayerSettings {
    int sortingOrder = 0;
    bool collision = true;
    std::string physicsLayer = "Ground";
  };
  // A shaped tile's collision outlines in its cell.
  struct Shaped {
    long long c, r;
    std::string tag;
    bool oneWay;
    std::vector<TileShape> shapes;
  };
  // A tile layer's cells sorted by what they become.
  struct LayerCells {
    std::vector<std::string> frames;     // the TilemapRenderer's frame table
    Json cells = Json::array();          // a frame number and flip bits a cell
    std::vector<int> solid;              // a cell's index into solidKeys, -1: no whole-tile collider
    std::vector<std::string> solidKeys;  // tag, and a mark when one-way
    std::vector<Shaped> shaped;
    Json ownObjects = Json::array();  // tiles that are objects of their own (crates)
  };
  // What a Tiled object is, read once.
  struct ObjectShape {
    double x, y, w, h, rot;
    bool isTile, isPoint, isEllipse, isRect;
  };
  // An object's reserved properties, taken out; the rest set template fields.
  struct ObjectProps {
    double z = 0;
    bool trigger = false;
    int sortingOrder = 0;
    Props rest;
  };

  [[noreturn]] void Fail(const std::string& msg) const;

  // Small readers (TiledMap.cpp).
  double Number(const Json& j, const char* key, double def, const std::string& where, double lo = -kMaxPixels,
                double hi = kMaxPixels) const;
  long long Int(const Json& j, const char* key, long long def, const std::string& where) const;
  std::string String(const Json& j, const char* key, const std::string& where) const;
  bool Bool(const Json& j, const char* key, bool def, const std::string& where) const;
  Props ReadProps(const Json& owner, const std::string& where) const;
  const Json& Typed(const Prop& p, const char* kind, const std::string& where) const;
  std::array<double, 4> TiledColour(const std::string& s, const std::string& where) const;
  void CheckTag(const std::string& tag, const std::string& where) const;
  void CheckLayer(const std::string& layer, const std::string& where) const;
  void CountShapePoints(size_t n, const std::string& what) const;
  Json World(double px, double py, double z = 0) const { return Json::array({px / tw_, (heightPx_ - py) / th_, z}); }

  // The map, its layers and their names (TiledMap.cpp).
  Json ReadJsonAsset(const std::string& path, const std::string& shown) const;
  void Load();
  void Walk(const Json& layers, double ox, double oy, std::array<double, 4> tint, int depth = 0);
  std::string UniqueName(const std::string& base, long long id, const std::string& where);
  void HiddenLayer(const Json& l, const std::string& where) const;
  void CheckLayerSize(const Json& l, const std::string& where);

  // Tilesets (TiledTilesets.cpp).
  void LoadTilesets();
  void ReadTiles(const Json& doc, Tileset& ts) const;
  void ReadTile(const Json& t, const std::string& where, const Tileset& ts, Tile& tile) const;
  void ReadShapes(const Json& group, Tile& tile, const std::string& where) const;
  const Tile* Lookup(uint32_t gid, const Tileset** from = nullptr) const;
  const Tile& TileWithFrame(uint32_t raw, const std::string& where) const;
  bool CopiesItsTile(const Prop& p, uint32_t raw, const std::string& where) const;

  // Tile layers (TiledTileLayers.cpp).
  std::vector<uint32_t> TileData(const Json& l, size_t n, const std::string& where) const;
  Json TileLayerEntry(const Item& it) const;
  LayerSettings ReadLayerSettings(const Json& l, const std::string& where) const;
  LayerCells ClassifyCells(const Item& it, const std::vector<uint32_t>& gids, long long w, long long h, const LayerSettings& s,
                           const std::string& where) const;
  void MergedColliders(const LayerCells& cells, long long w, long long h, const LayerSettings& s, int& n, Json& children) const;
  void ShapedColliders(const LayerCells& cells, const LayerSettings& s, int& n, Json& children) const;
  std::vector<TileShape> CellShapes(const Tile& tile, uint32_t raw) const;
  Json TileCollider(int n, const std::string& tag, bool oneWay, const std::string& physicsLayer, double cx, double cy, double w,
                    double h) const;
  Json TemplateTile(const std::string& tmpl, long long c, long long r, uint32_t raw, const Tile& tile, const Item& it,
                    const LayerSettings& s, const std::string& where) const;
  static void SetLayerThrough(Json& entry, const std::string& layer);

  // Objects (TiledObjects.cpp).
  const Json& Instance(const Json& o, const std::string& where);
  std::string ClassOf(const Json& o, const std::string& where) const;
  uint32_t Gid(const Json& o, const std::string& where) const;
  std::optional<Json> VecOf(const Json& v, const std::string& pw) const;
  Json Convert(const Prop& p, const std::string& where) const;
  const Json& TemplateDoc(const std::string& name, const std::string& where) const;
  void Gather(const Json& e, int depth, std::vector<std::string>& comps, std::vector<const Json*>& kids,
              const std::string& where) const;
  std::string EntryName(const Json& e, int depth, const std::string& where) const;
  std::optional<std::vector<std::string>> ComponentsAt(const std::string& tmpl, const std::string& path,
                                                       const std::string& where) const;
  void AddOverride(const Prop& p, const std::string& tmpl, const std::string& where, Json& overrides) const;
  std::pair<std::string, std::string> OverriddenField(const Prop& p, const std::string& tmpl, const std::string& object,
                                                      const std::string& rest, const std::string& where) const;
  void FlipTemplate(uint32_t raw, const std::string& cls, const std::string& where, Json& overrides) const;
  Json ObjectEntry(const Item& it) const;
  ObjectShape ReadShape(const Json& o, const std::string& cls, const Item& it, const std::string& where) const;
  ObjectProps ReservedProps(const Json& o, const std::string& cls, const ObjectShape& s, const std::string& where,
                            Json& entry) const;
  void Place(const Json& o, const Item& it, const ObjectShape& s, const ObjectProps& props, const std::string& where,
             Json& entry) const;
  void TemplateObject(const Item& it, const std::string& cls, const ObjectShape& s, ObjectProps& props, const std::string& where,
                      Json& entry) const;
  std::optional<Json> DrawnSize(const Item& it, const std::string& cls, const ObjectShape& s, Props& rest,
                                const std::string& where) const;
  void PlainObject(const Json& o, const Item& it, const ObjectShape& s, const ObjectProps& props, const std::string& where,
                   Json& entry) const;
  Json OutlineGround(const Json& o, const Item& it, const std::string& where, Json& entry) const;

  Engine& engine_;
  std::string file_;  // as named by the scene, for messages
  std::string path_;  // folded, under the assets folder
  Json map_;
  int heightTiles_ = 0;
  double tw_ = 32, th_ = 32, heightPx_ = 0;
  std::vector<Tileset> tilesets_;
  std::set<std::string> names_;
  std::map<long long, std::string> objectNames_;
  std::vector<Item> items_;
  std::deque<Json> instances_;  // placed templates, merged (items point into it)
  long long mapCells_ = 0;
  mutable size_t shapePoints_ = 0;  // outline points read so far
};

// Tiled flips a tile's picture across its diagonal first, then horizontally and vertically; a
// sprite flips first and then turns, so a diagonal flip becomes a quarter turn.
void ApplyFlips(uint32_t raw, Json& entry, Json& fields);
inline bool Tinted(const std::array<double, 4>& t) { return t != std::array<double, 4>{1, 1, 1, 1}; }
inline Json ColourJson(const std::array<double, 4>& t) { return Json::array({t[0], t[1], t[2], t[3]}); }
inline std::string ObjectWhere(long long id, const std::string& name) {
  return "object " + std::to_string(id) + (name.empty() ? "" : " ('" + name + "')");
}

}  // namespace tiled
}  // namespace td

/*
 * Turns a map's tilesets into tile records and finds the record behind a cell's number.
 * LoadTilesets has to run first: it parses each tileset, embedded in the map or in a file of its
 * own, through ReadTiles, ReadTile and ReadShapes, and leaves tilesets_ sorted by firstgid. Lookup
 * depends on that order, and TileWithFrame adds the errors for cells that need a picture. Both
 * hand out addresses inside tilesets_, which ClassifyCells keeps while it walks a layer, so the
 * list must not change after loading.
 */
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Sprite.h"
#include "engine/tiled/TiledImporter.h"

namespace td::tiled {

void Importer::LoadTilesets() {
  if (!map_.contains("tilesets")) return;
  for (const Json& ref : map_["tilesets"]) {
    if (!ref.is_object()) Fail("a tileset entry must be an object");
    const long long first = Int(ref, "firstgid", 0, "tileset: ");
    // A missing firstgid reads as 0 and is refused here. The upper bound keeps the number clear of
    // the flip bits and makes the cast to 32 bits lossless.
    if (first <= 0 || first > kGidMask) Fail("tileset: 'firstgid' must be a positive whole number");
    Tileset ts;
    ts.firstgid = static_cast<uint32_t>(first);
    // Declared outside the branch because doc may point at it until ReadTiles returns.
    Json external;
    const Json* doc = &ref;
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
  std::sort(tilesets_.begin(), tilesets_.end(), [](const Tileset& a, const Tileset& b) { return a.firstgid < b.firstgid; });
}

void Importer::ReadTiles(const Json& doc, Tileset& ts) const {
  auto fail = [&](const std::string& m) { throw SceneError(ts.name + ": " + m); };
  ts.tileW = Number(doc, "tilewidth", 0, ts.name + ": ", 0);
  ts.tileH = Number(doc, "tileheight", 0, ts.name + ": ", 0);
  if (doc.contains("tilecount")) {
    if (!doc["tilecount"].is_number_integer() || doc["tilecount"].get<long long>() < 0)
      fail("'tilecount' must be a whole number");
    // Capped before the cast so that a huge count cannot wrap to a small one. Lookup takes a count
    // of 0 to mean that there is no upper limit.
    ts.count = static_cast<uint32_t>(std::min<long long>(doc["tilecount"].get<long long>(), kGidMask));
  }
  if (!doc.contains("tiles")) return;
  if (!doc["tiles"].is_array()) fail("'tiles' must be a list");
  for (const Json& t : doc["tiles"]) {
    if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() || t["id"].get<long long>() < 0)
      fail("a tile needs a whole-number 'id'");
    const auto id = static_cast<uint32_t>(std::min<long long>(t["id"].get<long long>(), kGidMask));
    Tile tile;
    try {
      ReadTile(t, "tile " + std::to_string(id), ts, tile);
    } catch (const SceneError& e) {
      // Re-aim the message at the tileset file, not the map.
      std::string m = e.what();
      // Messages raised through Fail begin with the map's name, while fail puts the tileset's name
      // in front. Without the cut an external tileset's fault would name both files, and an
      // embedded one would name the map twice.
      if (m.rfind(file_ + ": ", 0) == 0) m = m.substr(file_.size() + 2);
      fail(m);
    }
    // When an id occurs twice, the later entry replaces the earlier one.
    ts.tiles[id] = std::move(tile);
  }
}

// A tile's properties, collision shapes and class.
void Importer::ReadTile(const Json& t, const std::string& where, const Tileset& ts, Tile& tile) const {
  for (const Prop& p : ReadProps(t, where)) {
    if (p.name == "frame") {
      tile.frame = Typed(p, "string", where).get<std::string>();
      // A misspelt frame would draw nothing where the ground stands.
      if (!SpriteNameKnown(tile.frame)) {
        const std::string m =
            where + ": 'frame': " + UnknownSpriteText(tile.frame) + "; the tile would draw nothing (ground no one sees)";
        // A collected message does not pass through the catch in ReadTiles, so it carries the
        // tileset's name itself, and reading goes on with the unknown frame kept.
        if (!SceneLoader::Collect(ts.name + ": " + m)) throw SceneError(m);  // the catch names the tileset
      }
    } else if (p.name == "solid")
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
  // Comes after the property loop because ReadShapes checks tile.solid, whatever order the
  // properties were in.
  if (t.contains("objectgroup")) ReadShapes(t["objectgroup"], tile, where);
  // Tiled versions differ in which key holds the class; 'class' wins when both are filled.
  tile.className = String(t, "class", where + ": ");
  if (tile.className.empty()) tile.className = String(t, "type", where + ": ");
}

// Rectangles from the collision editor; a single one covering the tile is the plain full box.
void Importer::ReadShapes(const Json& group, Tile& tile, const std::string& where) const {
  if (!group.is_object() || !group.contains("objects") || !group["objects"].is_array())
    Fail(where + ": the collision shapes need an 'objects' list");
  for (const Json& o : group["objects"]) {
    if (!o.is_object()) Fail(where + ": a collision shape must be a JSON object");
    const std::string sw = where + ": collision shape " + std::to_string(Int(o, "id", 0, where + ": ")) + ": ";
    if (o.contains("polyline") || Bool(o, "ellipse", false, sw) || Bool(o, "point", false, sw))
      Fail(sw + "only rectangles and polygons are supported as tile collision shapes");
    // CellShapes only swaps and mirrors axes, so a rectangle has to stay parallel to them.
    if (Number(o, "rotation", 0, sw, -360, 360) != 0) Fail(sw + "a turned shape is not supported; draw it unturned");
    if (o.contains("polygon")) {
      // Slope tiles and other outlines: the polygon's points inside the tile.
      const Json& pts = o["polygon"];
      if (!pts.is_array() || pts.size() < 3) Fail(sw + "a polygon needs at least 3 points");
      CountShapePoints(pts.size(), sw + "a polygon");
      const double ox = Number(o, "x", 0, sw, 0, tw_), oy = Number(o, "y", 0, sw, 0, th_);
      // The rectangle part stays zero; later code recognises an outline by its non-empty polygon.
      TileShape poly{0, 0, 0, 0, {}};
      for (const Json& p : pts) {
        if (!p.is_object()) Fail(sw + "a polygon point must be an object with x and y");
        // Points are relative to the object's origin and may be negative: in a 16-pixel tile, an
        // origin at x 16 with a point at -16 gives 0, which is inside. Hence the check on the sum,
        // with a little slack for rounding.
        const double px = ox + Number(p, "x", 0, sw + "point ", -tw_, tw_), py = oy + Number(p, "y", 0, sw + "point ", -th_, th_);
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
    // Each number can be in range while the sum is not: x 10 and width 10 reach 20 in a 16-pixel
    // tile.
    if (r.x + r.w > tw_ + 1e-6 || r.y + r.h > th_ + 1e-6) Fail(sw + "the rectangle reaches outside the tile");
    tile.shapes.push_back(r);
  }
  // With no shapes left, ClassifyCells treats the tile as a whole-tile cell, which merges across
  // rows as well as along them.
  if (tile.shapes.size() == 1 && tile.shapes[0] == TileShape{0, 0, tw_, th_, {}}) tile.shapes.clear();
  if (!tile.shapes.empty() && !tile.solid) Fail(where + ": has collision shapes but 'solid' is not true");
}

// The tile a gid (flags removed) stands for, or null when no tileset holds it.
const Tile* Importer::Lookup(uint32_t gid, const Tileset** from) const {
  const Tileset* ts = nullptr;
  // The last tileset starting at or below the gid wins: with firstgids 1 and 101, gid 150 is local
  // tile 49 of the second.
  for (const auto& t : tilesets_)
    if (t.firstgid <= gid) ts = &t;
  if (!ts) return nullptr;
  const uint32_t local = gid - ts->firstgid;
  // A gid in the gap between two tilesets belongs to neither: firstgid 1 with 100 tiles ends at
  // gid 100.
  if (ts->count && local >= ts->count) return nullptr;
  if (from) *from = ts;
  // Stands in for a tile that is in range but has no entry in 'tiles'. It is static so that its
  // address outlives the call, and its empty frame makes TileWithFrame refuse it.
  static const Tile kBare;
  auto it = ts->tiles.find(local);
  return it == ts->tiles.end() ? &kBare : &it->second;
}

const Tile& Importer::TileWithFrame(uint32_t raw, const std::string& where) const {
  const uint32_t gid = raw & kGidMask;
  const Tileset* ts = nullptr;
  const Tile* tile = Lookup(gid, &ts);
  // Shows both numbers for a flipped tile, since the map file holds the raw one: tile 5 flipped
  // horizontally is stored as 2147483653.
  if (!tile)
    Fail(where + ": tile " + std::to_string(raw) + (raw == gid ? "" : " (" + std::to_string(gid) + " without its flip bits)") +
         " belongs to no tileset");
  if (tile->frame.empty())
    Fail(where + ": tile " + std::to_string(gid - ts->firstgid) + " of " + ts->name + " has no 'frame' property");
  return *tile;
}

}  // namespace td::tiled

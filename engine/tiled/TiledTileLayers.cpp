#include <algorithm>
#include <set>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Invariant.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/tiled/TileTags.h"
#include "engine/tiled/TiledData.h"
#include "engine/tiled/TiledImporter.h"

namespace td::tiled {
namespace {

// A collision rectangle over cells [x0, x1) x [y0, y1), rows counted downwards.
struct Rect {
  int x0, y0, x1, y1;
  std::string tag;
};

// Horizontal runs of equal keys first (-1: nothing), then runs with the same extent on
// consecutive rows merge; a rectangle's tag is `keys[key]`.
std::vector<Rect> MergeCells(int w, int h, const std::vector<int>& cells, const std::vector<std::string>& keys) {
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
      auto above = std::find_if(open.begin(), open.end(),
                                [&](const Rect& o) { return o.x0 == run.x0 && o.x1 == run.x1 && o.tag == run.tag; });
      if (above != open.end()) {
        run.y0 = above->y0;
        open.erase(above);
      }
      next.push_back(run);
    }
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  std::sort(done.begin(), done.end(), [](const Rect& a, const Rect& b) { return std::tie(a.y0, a.x0) < std::tie(b.y0, b.x0); });
  return done;
}

// Marks a one-way tile's key in a layer's solid keys.
constexpr char kOneWayMark = '\x01';

}  // namespace

std::vector<uint32_t> Importer::TileData(const Json& l, size_t n, const std::string& where) const {
  if (l.contains("chunks")) Fail(where + ": chunked tile data (from an infinite map) is not supported");
  const std::string compression = String(l, "compression", where + ": ");
  const std::string encoding = String(l, "encoding", where + ": ");
  if (!compression.empty() && encoding != "base64") Fail(where + ": compressed tile data must be Base64-encoded");
  if (!compression.empty() && compression != "zlib" && compression != "gzip" && compression != "zstd")
    Fail(where + ": unknown tile data compression '" + compression + "' (known: zlib, gzip, zstd)");
  if (!l.contains("data")) Fail(where + ": a tile layer needs 'data'");
  const Json& data = l["data"];
  if (encoding == "base64") {
    auto bytes = data.is_string() ? DecodeBase64(data.get<std::string>()) : std::nullopt;
    if (!bytes) Fail(where + ": 'data' is not valid Base64");
    if (!compression.empty()) {
      bytes = compression == "zstd" ? Unzstd(*bytes, n * 4) : Inflate(*bytes, n * 4);
      if (!bytes) Fail(where + ": 'data' is not " + compression + " data of " + std::to_string(n) + " cells");
    }
    if (bytes->size() != n * 4)
      Fail(where + ": 'data' holds " + std::to_string(bytes->size() / 4) + " cells, the layer has " + std::to_string(n));
    return LittleEndianWords(*bytes);
  }
  if (!encoding.empty() && encoding != "csv") Fail(where + ": unknown tile data encoding '" + encoding + "'");
  if (!data.is_array()) Fail(where + ": 'data' must be a list of tile numbers");
  if (data.size() != n)
    Fail(where + ": 'data' holds " + std::to_string(data.size()) + " cells, the layer has " + std::to_string(n));
  std::vector<uint32_t> out;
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
void ApplyFlips(uint32_t raw, Json& entry, Json& fields) {
  const bool h = raw & kFlipH, v = raw & kFlipV;
  bool fx = h, fy = v;
  if (raw & kFlipD) {
    entry["rotation"] = h ? -90 : 90;
    fx = h == v;
    fy = false;
  }
  if (fx) fields["flipX"] = true;
  if (fy) fields["flipY"] = true;
}

// A tile's collision rectangles in its cell, flipped with the picture (pixels, y down).
std::vector<TileShape> Importer::CellShapes(const Tile& tile, uint32_t raw) const {
  std::vector<TileShape> out = tile.shapes;
  for (TileShape& r : out) {
    if (raw & kFlipD) r = {r.y, r.x, r.h, r.w, r.polygon};
    if (raw & kFlipH) r.x = tw_ - r.x - r.w;
    if (raw & kFlipV) r.y = th_ - r.y - r.h;
    for (auto& [px, py] : r.polygon) {
      if (raw & kFlipD) std::swap(px, py);
      if (raw & kFlipH) px = tw_ - px;
      if (raw & kFlipV) py = th_ - py;
    }
  }
  return out;
}

Json Importer::TileCollider(int n, const std::string& tag, bool oneWay, const std::string& physicsLayer, double cx, double cy,
                            double w, double h) const {
  Json box = {{"size", Json::array({w, h})}, {"isTrigger", TileTags::IsHazard(tag)}};
  if (oneWay) box["oneWay"] = true;
  return {{"name", "c_" + std::to_string(n)},
          {"tag", tag},
          {"layer", physicsLayer},
          {"position", World(cx, cy)},
          {"components", Json::array({{{"type", "Rigidbody2D"}, {"fields", {{"bodyType", "Static"}}}},
                                      {{"type", "BoxCollider2D"}, {"fields", box}}})}};
}

// A tile whose tag has a template is that template's object, standing in the tile's cell: the
// tile gives the template's own SpriteRenderer its picture (frame, flips, the layer's tint and
// sorting order), and the tile layer's physics layer is that of each of its objects, as it is
// of the layer's other colliders.
Json Importer::TemplateTile(const std::string& tmpl, long long c, long long r, uint32_t raw, const Tile& tile, const Item& it,
                            const LayerSettings& s, const std::string& where) const {
  const std::string cw = where + ", cell (" + std::to_string(c) + ", " + std::to_string(r) + ")";
  const std::string said = cw + ": a '" + tile.tag + "' tile is an object of template '" + tmpl + "', ";
  Json entry = TemplateDoc(tmpl, cw);
  if (!entry.is_object() || entry.contains("template"))
    Fail(said + "which must hold its own components (not place another template)");
  Json* sprite = nullptr;
  if (entry.contains("components") && entry["components"].is_array())
    for (Json& comp : entry["components"])
      if (comp.is_object() && comp.value("type", "") == "SpriteRenderer") sprite = &comp;
  if (!sprite) Fail(said + "which has no SpriteRenderer of its own to show the tile");
  entry["name"] = "t_" + std::to_string(c) + "_" + std::to_string(r);
  entry["position"] = World((double(c) + 0.5) * tw_, (double(r) + 0.5) * th_);
  Json& fields = (*sprite)["fields"];
  if (!fields.is_object()) fields = Json::object();
  fields["sprite"] = tile.frame;
  fields["sortingOrder"] = s.sortingOrder;
  if (Tinted(it.tint)) fields["color"] = ColourJson(it.tint);
  ApplyFlips(raw, entry, fields);
  SetLayerThrough(entry, s.physicsLayer);
  return entry;
}

void Importer::SetLayerThrough(Json& entry, const std::string& layer) {
  entry["layer"] = layer;
  if (entry.contains("children") && entry["children"].is_array())
    for (Json& child : entry["children"])
      if (child.is_object()) SetLayerThrough(child, layer);
}

// A tile layer is one object: its pictures go to one TilemapRenderer (a frame table and a number
// a cell), its colliders are children. Whole-tile colliders merge per tag (one-way tiles apart);
// shaped tiles merge along a row when their rectangles span the whole tile width, else each
// keeps its own. A tile whose tag has a template is an object of its own (a breakable tile is a
// crate), so breaking it takes only that tile.
Json Importer::TileLayerEntry(const Item& it) const {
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
  const LayerSettings settings = ReadLayerSettings(l, where);
  LayerCells cells = ClassifyCells(it, gids, w, h, settings, where);

  Json children = std::move(cells.ownObjects);
  int n = 0;  // numbers the colliders "c_<n>"
  MergedColliders(cells, w, h, settings, n, children);
  ShapedColliders(cells, settings, n, children);

  Json entry = {{"name", it.name}, {"position", Json::array({it.ox / tw_, -it.oy / th_, 0})}};
  if (!cells.frames.empty()) {
    Json fields = {{"frames", cells.frames},
                   {"width", w},
                   {"height", h},
                   {"cells", std::move(cells.cells)},
                   {"sortingOrder", settings.sortingOrder}};
    if (Tinted(it.tint)) fields["color"] = ColourJson(it.tint);
    entry["components"] = Json::array({{{"type", "TilemapRenderer"}, {"fields", std::move(fields)}}});
  }
  if (!children.empty()) entry["children"] = std::move(children);
  return entry;
}

Importer::LayerSettings Importer::ReadLayerSettings(const Json& l, const std::string& where) const {
  LayerSettings s;
  for (const Prop& p : ReadProps(l, where)) {
    if (p.name == "sortingOrder")
      s.sortingOrder = Typed(p, "int", where).get<int>();
    else if (p.name == "collision")
      s.collision = Typed(p, "bool", where).get<bool>();
    else if (p.name == "physicsLayer")
      s.physicsLayer = Typed(p, "string", where).get<std::string>();
    else
      Fail(where + ": property '" + p.name + "' means nothing on a tile layer (known: sortingOrder, collision, physicsLayer)");
  }
  if (s.collision) CheckLayer(s.physicsLayer, where + ": property 'physicsLayer'");
  return s;
}

// Each cell's picture goes to the frame table, and its collider to one of: the whole-tile cells
// that merge, the shaped tiles, or an object of its own. A tile is checked the first time it is
// met, so a fault names the first cell that shows it.
Importer::LayerCells Importer::ClassifyCells(const Item& it, const std::vector<uint32_t>& gids, long long w, long long h,
                                             const LayerSettings& s, const std::string& where) const {
  LayerCells out;
  out.solid.assign(gids.size(), -1);
  std::map<std::string, int> frameIndex;
  std::map<std::pair<std::string, bool>, int> solidIndex;
  std::map<uint32_t, const Tile*> known;  // gid (with flags) to its checked tile
  std::set<std::string> refused;          // templates that could not make a tile
  for (long long r = 0; r < h; ++r) {
    for (long long c = 0; c < w; ++c) {
      const size_t i = static_cast<size_t>(r * w + c);
      const uint32_t raw = gids[i];
      if ((raw & kGidMask) == 0) {
        out.cells.push_back(0);
        continue;
      }
      auto seen = known.find(raw);
      const std::string cellWhere =
          seen != known.end() ? std::string() : where + ", cell (" + std::to_string(c) + ", " + std::to_string(r) + ")";
      const Tile& tile = seen != known.end() ? *seen->second : TileWithFrame(raw, cellWhere);
      const std::string tag = tile.tag.empty() ? "Ground" : tile.tag;
      const bool collides = s.collision && (tile.solid || TileTags::IsHazard(tag));
      if (seen == known.end()) {
        if (collides) CheckTag(tag, cellWhere);
        known.emplace(raw, &tile);
      }
      if (const std::string* tmpl = collides ? TileTags::TemplateOf(tag) : nullptr) {
        out.cells.push_back(0);
        try {
          if (!refused.count(*tmpl)) out.ownObjects.push_back(TemplateTile(*tmpl, c, r, raw, tile, it, s, where));
        } catch (const SceneError& e) {
          // The checker hears once of a template that cannot make the tiles, and checks the rest.
          if (!SceneLoader::Collect(e.what())) throw;
          refused.insert(*tmpl);
        }
        continue;
      }
      auto [at, added] = frameIndex.try_emplace(tile.frame, static_cast<int>(out.frames.size()) + 1);
      if (added) out.frames.push_back(tile.frame);
      out.cells.push_back(at->second | ((raw & kFlipH) ? TilemapRenderer::kFlipX : 0) |
                          ((raw & kFlipV) ? TilemapRenderer::kFlipY : 0) | ((raw & kFlipD) ? TilemapRenderer::kFlipDiagonal : 0));
      if (!collides) continue;
      if (!tile.shapes.empty()) {
        out.shaped.push_back({c, r, tag, tile.oneWay, CellShapes(tile, raw)});
      } else {
        auto [key, fresh] = solidIndex.try_emplace({tag, tile.oneWay}, static_cast<int>(out.solidKeys.size()));
        if (fresh) out.solidKeys.push_back(tile.oneWay ? tag + kOneWayMark : tag);
        out.solid[i] = key->second;
      }
    }
  }
  // Every path above gives a cell its entry; one left out would shift the rest of the picture.
  TD_INVARIANT(out.cells.size() == gids.size(), "a tile layer's cells, one entry each");
  return out;
}

// Whole-tile cells of one key, merged into few rectangles.
void Importer::MergedColliders(const LayerCells& cells, long long w, long long h, const LayerSettings& s, int& n,
                               Json& children) const {
  for (const Rect& rc : MergeCells(static_cast<int>(w), static_cast<int>(h), cells.solid, cells.solidKeys)) {
    const bool oneWay = !rc.tag.empty() && rc.tag.back() == kOneWayMark;
    const std::string tag = oneWay ? rc.tag.substr(0, rc.tag.size() - 1) : rc.tag;
    children.push_back(TileCollider(n++, tag, oneWay, s.physicsLayer, (rc.x0 + rc.x1) * tw_ / 2, (rc.y0 + rc.y1) * th_ / 2,
                                    rc.x1 - rc.x0, rc.y1 - rc.y0));
  }
}

// Shaped tiles: a run along a row of the same full-width rectangles is one collider; polygons
// and narrower rectangles are one collider each.
void Importer::ShapedColliders(const LayerCells& cells, const LayerSettings& s, int& n, Json& children) const {
  const std::vector<Shaped>& shaped = cells.shaped;
  for (size_t k = 0; k < shaped.size();) {
    const Shaped& first = shaped[k];
    const bool spans = std::all_of(first.shapes.begin(), first.shapes.end(),
                                   [&](const TileShape& sh) { return sh.polygon.empty() && sh.x == 0 && sh.w == tw_; });
    size_t end = k + 1;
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
        for (const auto& [px, py] : sh.polygon)
          points.push_back({(double(first.c) * tw_ + px - cx) / tw_, -(double(first.r) * th_ + py - cy) / th_});
        Json c = TileCollider(n++, first.tag, first.oneWay, s.physicsLayer, cx, cy, 0, 0);
        c["components"][1] = {{"type", "EdgeCollider2D"}, {"fields", {{"points", points}, {"loop", true}}}};
        if (first.oneWay) c["components"][1]["fields"]["oneWay"] = true;
        if (TileTags::IsHazard(first.tag)) c["components"][1]["fields"]["isTrigger"] = true;
        children.push_back(std::move(c));
        continue;
      }
      const double x0 = double(first.c) * tw_ + sh.x, y0 = double(first.r) * th_ + sh.y;
      const double pw = spans ? run * tw_ : sh.w;
      children.push_back(
          TileCollider(n++, first.tag, first.oneWay, s.physicsLayer, x0 + pw / 2, y0 + sh.h / 2, pw / tw_, sh.h / th_));
    }
    k = end;
  }
}

}  // namespace td::tiled

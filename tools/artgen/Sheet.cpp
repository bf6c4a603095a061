/*
 * Lays finished images out on PNG sheets and writes the JSON that says where each one landed. Both
 * sheet types collect images in frames_ through their add methods; Write then sets x and y in each
 * frame, so the adds come first and the JSON is built after the layout. TileSheet also keeps
 * cells_, whose order gives the tile ids in the Tiled tileset. A tileset is created only when
 * absent; an existing one is read and compared with the new picture. Writers return an empty
 * string on success and an error message otherwise, which callers pass up.
 */
#include "tools/artgen/Sheet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace td::artgen {

namespace {

// Gap in pixels between packed frames and round the sheet's edge. Sheet::Write also compares x
// with it to tell whether a row is still empty.
constexpr int kPad = 2;

// An empty dir gives the bare file name, and a trailing slash is not doubled: "out" and "out/"
// both give "out/a.png".
std::string Join(const std::string& dir, const std::string& file) {
  return dir.empty() || dir.back() == '/' ? dir + file : dir + "/" + file;
}

// A tileset written for the first time: Tiled's own save of it is what gets committed.
std::string WriteNewTileset(const std::string& tsj, const std::string& text) {
  if (std::string e = WriteTextFile(tsj, text); !e.empty()) return e;
  std::printf("artgen: wrote the new tileset %s; save it once in Tiled (or QT_QPA_PLATFORM=offscreen tiled "
              "--export-tileset json %s %s) before committing it\n",
              tsj.c_str(), tsj.c_str(), tsj.c_str());
  return "";
}

}  // namespace

std::string WriteTextFile(const std::string& path, const std::string& text) {
  // Binary mode keeps "\n" as it is on every platform, so the same art gives the same bytes.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path + ": cannot open for writing";
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first in the test so the file is closed even after a short write. It also
  // flushes, so a full disk may only show up here.
  if (std::fclose(f) != 0 || !ok) return path + ": write failed";
  return "";
}

// Frame names and the image name go in unescaped, so they must hold no quotes or backslashes. The
// rects use x and y as the layout left them.
std::string WriteSheetJson(const std::string& path, const std::string& image, const std::vector<Frame>& frames) {
  std::ostringstream o;
  o << "{\n  \"image\": \"" << image << "\",\n  \"pixelsPerUnit\": " << kPixelsPerUnit << ",\n  \"frames\": {\n";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    o << "    \"" << f.name << "\": {\"rect\": [" << f.x << ", " << f.y << ", " << f.img.Width() << ", " << f.img.Height()
      << "], \"pivot\": [" << f.pivotX << ", " << f.pivotY << "]}" << (i + 1 < frames.size() ? ",\n" : "\n");
  }
  o << "  }\n}\n";
  return WriteTextFile(path, o.str());
}

void Sheet::Add(const std::string& name, Image img) {
  // The size is read before the move: inside the call, img could already be moved from when
  // Width() runs.
  const int px = img.Width() / 2, py = img.Height() / 2;
  Add(name, std::move(img), px, py);
}

void Sheet::Add(const std::string& name, Image img, int pivotX, int pivotY) {
  frames_.push_back(Frame{name, std::move(img), pivotX, pivotY});
}

std::string Sheet::Write(const std::string& dir) {
  int x = kPad, y = kPad, rowH = 0, sheetW = 0;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    Frame& f = frames_[i];
    // The space needed includes the right-hand gap. A frame wider than maxWidth_ still gets
    // placed, because an empty row never counts as full; the sheet then grows to fit it.
    const bool full = x > kPad && x + f.img.Width() + kPad > maxWidth_;
    // breaks_ holds indices of frames that must start a row. Testing x first means a break that
    // falls on an empty row adds no blank one.
    if (x > kPad && (full || breaks_.count(i))) {
      x = kPad;
      y += rowH + kPad;
      rowH = 0;
    }
    f.x = x;
    f.y = y;
    x += f.img.Width() + kPad;
    rowH = std::max(rowH, f.img.Height());
    // x already includes the gap after the frame, so two 32 pixel frames in a row give 2 + 34 + 34
    // = 70.
    sheetW = std::max(sheetW, x);
  }
  Image sheet(sheetW, y + rowH + kPad);
  for (const Frame& f : frames_) sheet.Paste(f.img, f.x, f.y);
  if (std::string e = SavePng(sheet, Join(dir, name_ + ".png")); !e.empty()) return e;
  return WriteSheetJson(Join(dir, name_ + ".json"), name_ + ".png", frames_);
}

void TileSheet::Add(const std::string& name, Image tile, std::vector<TileProp> props) {
  // frames_.size() is the index the frame will have once the next line appends it, so the two
  // pushes must stay in this order.
  cells_.push_back(Cell{frames_.size(), std::move(props), true});
  frames_.push_back(Frame{name, std::move(tile), kTile / 2, kTile / 2});
}

// A piece takes up a cell, and so a tile id, but its false flag keeps it out of the tileset's tile
// list and its checks.
void TileSheet::AddPiece(const std::string& name, Image piece) {
  cells_.push_back(Cell{frames_.size(), {}, false});
  const int px = piece.Width() / 2, py = piece.Height() / 2;
  frames_.push_back(Frame{name, std::move(piece), px, py});
}

std::string TileSheet::Write(const std::string& spriteDir, const std::string& mapDir) {
  const int rows = int((cells_.size() + kColumns - 1) / kColumns);
  const int w = 2 * kMargin + kColumns * kTile + (kColumns - 1) * kSpacing;
  const int h = 2 * kMargin + rows * kTile + (rows - 1) * kSpacing;
  Image sheet(w, h);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    Frame& f = frames_[cells_[i].frame];
    const int cx = kMargin + int(i % kColumns) * (kTile + kSpacing);
    const int cy = kMargin + int(i / kColumns) * (kTile + kSpacing);
    // Centres the image in its cell. One larger than kTile gets a negative offset and spills over
    // the cell's edges.
    f.x = cx + (kTile - f.img.Width()) / 2;
    f.y = cy + (kTile - f.img.Height()) / 2;
    sheet.Paste(f.img, f.x, f.y);
  }
  // The picture and its JSON are rewritten on every run, before the tileset is looked at, so a
  // failed check still leaves the new picture on disk.
  if (std::string e = SavePng(sheet, Join(spriteDir, name_ + ".png")); !e.empty()) return e;
  if (std::string e = WriteSheetJson(Join(spriteDir, name_ + ".json"), name_ + ".png", frames_); !e.empty()) return e;

  // A tileset is edited in Tiled once it exists: never overwritten, only checked against the
  // picture just drawn, so a tile the art moved or resized is reported rather than lost.
  const std::string tsj = Join(mapDir, name_ + ".tsj");
  if (std::filesystem::exists(tsj)) return CheckTileset(tsj, w, h, rows * kColumns);

  std::ostringstream o;
  o << "{\n  \"type\": \"tileset\",\n  \"version\": \"1.8\",\n  \"tiledversion\": \"1.8.2\",\n"
    << "  \"name\": \"" << name_ << "\",\n  \"tilewidth\": " << kTile << ",\n  \"tileheight\": " << kTile << ",\n"
    << "  \"image\": \"../sprites/" << name_ << ".png\",\n  \"imagewidth\": " << w << ",\n  \"imageheight\": " << h << ",\n"
    << "  \"margin\": " << kMargin << ",\n  \"spacing\": " << kSpacing << ",\n  \"columns\": " << kColumns << ",\n"
    << "  \"tilecount\": " << rows * kColumns << ",\n  \"tiles\": [\n";
  // The comma depends on this flag rather than on i, since the first cells may be pieces that are
  // skipped.
  bool first = true;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (!cells_[i].tile) continue;
    o << (first ? "" : ",\n") << "    {\"id\": " << i << ", \"properties\": [";
    first = false;
    std::vector<TileProp> props = cells_[i].props;
    // CheckTileset later looks for this property by name to match the tile with its art.
    props.insert(props.begin(), TileProp{"frame", "string", frames_[cells_[i].frame].name});
    for (std::size_t p = 0; p < props.size(); ++p) {
      const TileProp& tp = props[p];
      // Other types are written bare, so their value must already be a JSON literal such as true
      // or 0.5.
      const bool quoted = tp.type == "string";
      o << (p ? ", " : "") << "{\"name\": \"" << tp.name << "\", \"type\": \"" << tp.type
        << "\", \"value\": " << (quoted ? "\"" : "") << tp.value << (quoted ? "\"" : "") << "}";
    }
    o << "]}";
  }
  o << "\n  ]\n}\n";
  return WriteNewTileset(tsj, o.str());
}

std::string WritePictureTileset(const std::string& name, int cell, const std::vector<Picture>& pictures, const std::string& mapDir) {
  constexpr int kCols = 8;
  // Rounds up: 9 pictures give (9 + 7) / 8 = 2 rows.
  const int rows = int((pictures.size() + kCols - 1) / kCols);
  const int w = kCols * cell, h = rows * cell;
  Image sheet(w, h);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Image& img = *pictures[i].img;
    // Returns before anything is written, so an oversized picture leaves the old files untouched.
    if (img.Width() > cell || img.Height() > cell) return pictures[i].cls + "'s picture is larger than a " + name + " tile";
    // With 64 pixel cells, a 32 wide picture at index 9 sits in column 1 at x = 64 + 16 = 80.
    sheet.Paste(img, int(i % kCols) * cell + (cell - img.Width()) / 2, int(i / kCols) * cell + (cell - img.Height()) / 2);
  }
  if (std::string e = SavePng(sheet, Join(mapDir, name + ".png")); !e.empty()) return e;

  const std::string tsj = Join(mapDir, name + ".tsj");
  if (std::filesystem::exists(tsj)) {
    const std::string fix = "; the tileset is edited in Tiled, so the generator leaves it: fix it in Tiled, or delete it to have it written anew";
    std::ifstream in(tsj, std::ios::binary);
    // With exceptions turned off, bad input yields a discarded value, which the next line turns
    // into an error message.
    nlohmann::json t = nlohmann::json::parse(in, nullptr, false);
    if (t.is_discarded() || !t.is_object()) return tsj + ": not valid JSON" + fix;
    for (const auto& [key, want] : {std::pair<const char*, int>{"imagewidth", w}, {"imageheight", h}, {"tilewidth", cell}})
      if (!t.contains(key) || t[key] != want) return tsj + ": '" + key + "' is not " + std::to_string(want) + fix;
    std::map<long long, std::string> classes;
    if (t.contains("tiles") && t["tiles"].is_array())
      for (const nlohmann::json& tile : t["tiles"])
        if (tile.is_object() && tile.contains("id") && tile["id"].is_number_integer() && tile.contains("type") && tile["type"].is_string())
          classes[tile["id"].get<long long>()] = tile["type"].get<std::string>();
    // A tile with no class in the file reads as an empty string here, so it is reported as ''.
    // Tiles beyond the pictures are not looked at.
    for (std::size_t i = 0; i < pictures.size(); ++i)
      if (classes[static_cast<long long>(i)] != pictures[i].cls)
        return tsj + ": tile " + std::to_string(i) + " shows " + pictures[i].cls + " but its class is '" +
               classes[static_cast<long long>(i)] + "'" + fix;
    return "";
  }
  // Here tilecount is the number of pictures, not of grid cells: 9 pictures give 9, though the
  // image has room for 16.
  std::ostringstream o;
  o << "{\n  \"type\": \"tileset\",\n  \"version\": \"1.8\",\n  \"tiledversion\": \"1.8.2\",\n"
    << "  \"name\": \"" << name << "\",\n  \"tilewidth\": " << cell << ",\n  \"tileheight\": " << cell << ",\n"
    << "  \"image\": \"" << name << ".png\",\n  \"imagewidth\": " << w << ",\n  \"imageheight\": " << h << ",\n"
    << "  \"margin\": 0,\n  \"spacing\": 0,\n  \"columns\": " << kCols << ",\n  \"tilecount\": " << pictures.size()
    << ",\n  \"tiles\": [\n";
  for (std::size_t i = 0; i < pictures.size(); ++i)
    o << (i ? ",\n" : "") << "    {\"id\": " << i << ", \"type\": \"" << pictures[i].cls << "\"}";
  o << "\n  ]\n}\n";
  return WriteNewTileset(tsj, o.str());
}

std::string TileSheet::CheckTileset(const std::string& tsj, int w, int h, int count) const {
  const std::string fix = "; the tileset is edited in Tiled, so the generator leaves it: fix it in Tiled, or delete it to have it written anew";
  std::ifstream in(tsj, std::ios::binary);
  nlohmann::json t = nlohmann::json::parse(in, nullptr, false);
  if (t.is_discarded() || !t.is_object()) return tsj + ": not valid JSON" + fix;
  // These fix how an id maps to a place in the picture, so they are compared before the ids are.
  const std::pair<const char*, int> sizes[] = {{"tilewidth", kTile}, {"tileheight", kTile}, {"imagewidth", w}, {"imageheight", h},
                                               {"margin", kMargin}, {"spacing", kSpacing}, {"columns", kColumns}, {"tilecount", count}};
  for (const auto& [key, want] : sizes)
    if (!t.contains(key) || t[key] != want)
      return tsj + ": '" + key + "' is " + (t.contains(key) ? t[key].dump() : "missing") + " but the drawn tiles need " +
             std::to_string(want) + fix;
  std::map<long long, std::string> frames;  // tile id to its frame property
  if (t.contains("tiles") && t["tiles"].is_array())
    for (const nlohmann::json& tile : t["tiles"]) {
      // A skipped entry is not an error yet; if it belongs to a drawn tile, the loop below reports
      // it as having no frame.
      if (!tile.is_object() || !tile.contains("id") || !tile["id"].is_number_integer() || !tile.contains("properties")) continue;
      for (const nlohmann::json& p : tile["properties"])
        if (p.is_object() && p.value("name", "") == "frame" && p.contains("value") && p["value"].is_string())
          frames[tile["id"].get<long long>()] = p["value"].get<std::string>();
    }
  // Only the frame names of drawn tiles are compared, so other properties and extra tiles added in
  // Tiled pass. The first mismatch ends the check.
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (!cells_[i].tile) continue;
    const std::string& want = frames_[cells_[i].frame].name;
    const auto found = frames.find(static_cast<long long>(i));
    if (found == frames.end() || found->second != want)
      return tsj + ": tile " + std::to_string(i) + " is '" + want + "' in the art but " +
             (found == frames.end() ? "has no frame" : "'" + found->second + "'") + " in the tileset" + fix;
  }
  return "";
}

}  // namespace td::artgen

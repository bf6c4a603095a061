/*
 * Turns sprite sheets, each a JSON file beside a PNG, into named frames and RGBA surfaces, and
 * answers questions about frame names. Loading has two halves: Decode and DecodeFolder read files
 * and pixels without touching a library, so they can run on other threads; Add then checks the
 * frames against the picture and the names already held, and Commit stores them. A folder's faults
 * become text on the way and end up in errors_ and refused_, which ExplainUnknown reads. After a
 * background install, FinishLoading has to run before frames can be found.
 */
#include "engine/render/SpriteLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <future>
#include <thread>

#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/Sprite.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The library asked by the two functions below. The hooks in Sprite.h take plain function
// pointers, which cannot carry a library with them. The last InstallNameCheck() wins.
SpriteLibrary* g_active = nullptr;
// Counts the calling thread too, see DecodeFolder.
constexpr size_t kDecodeThreads = 4;
// Raised before use, so the first sheet gets 1 and 0 stays the mark of a sheet not yet committed.
std::atomic<uint64_t> g_sheetIds{0};
// A side longer than this is refused from the PNG header, before the decoder sizes its buffers
// for it (a 20000 x 20000 header on a tiny file cost 1.5 GB); the largest shipped sheet is 806.
constexpr uint32_t kMaxSheetSide = 8192;

// SDL_image is started once here, not by each decoding thread at once (nor beside the main
// thread loading the window's icon).
void BeforeDecodingThreads() {
  IMG_Init(IMG_INIT_PNG);
  platform::BeforeSdlThreads();
}

// With no active library, no name is known.
bool KnownToActive(const std::string& name) { return g_active && g_active->Find(name) != nullptr; }
std::string ExplainToActive(const std::string& name) {
  return g_active ? g_active->ExplainUnknown(name) : "no sprite named '" + name + "'";
}

// The frame names a sheet's JSON lists, as far as it can be read.
std::vector<std::string> ListedFrames(const std::string& jsonPath) {
  // Stays empty when the file cannot be read or parsed, which may be the very reason the sheet was
  // refused.
  std::vector<std::string> out;
  try {
    const std::vector<uint8_t> bytes = platform::ReadFile(jsonPath);
    const Json doc = Json::parse(bytes.begin(), bytes.end());
    // The document is const, and indexing a const JSON object by a missing key is undefined, so
    // contains() has to come first.
    if (doc.is_object() && doc.contains("frames") && doc["frames"].is_object())
      for (auto it = doc["frames"].begin(); it != doc["frames"].end(); ++it) out.push_back(it.key());
  } catch (const std::exception&) {}
  return out;
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// Marked noreturn so that callers can go on after a failed check as if it had passed, with no
// return of their own.
[[noreturn]] void Fail(const std::string& file, const std::string& what) { throw SpriteSheetError(file + ": " + what); }

// One number of a rect. A float with no fraction is taken as well: 32.0 gives 32, while 32.5 is
// refused.
int IntAt(const Json& a, size_t i, const std::string& file, const std::string& frame, const char* what) {
  const Json& v = a[i];
  if (!v.is_number_integer() && !v.is_number_unsigned() &&
      !(v.is_number_float() && std::floor(v.get<double>()) == v.get<double>()))
    Fail(file, "frame '" + frame + "': " + what + " must hold whole numbers");
  const double d = v.get<double>();
  // Tested before the cast, which is undefined for a double that int cannot hold. The limit also
  // lets ReadFrames add two of these numbers, at most 200000000, without overflow.
  if (std::fabs(d) > 1e8) Fail(file, "frame '" + frame + "': " + what + " is out of range");
  return static_cast<int>(d);
}

// The picture's size from its PNG header; empty text, or why the header cannot be taken.
std::string CheckPngHeader(const std::vector<uint8_t>& b) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The length is tested first, as the comparison reads 8 bytes whatever the buffer holds.
  if (b.size() < 8 || !std::equal(kSignature, kSignature + 8, b.begin())) return "not a PNG picture";
  // The first chunk is IHDR: length 13, then width and height, big-endian.
  if (b.size() < 24 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return "its PNG header is missing";
  // Each byte is widened before its shift, so the sum is unsigned and a high top byte gives a huge
  // side, refused below, not a negative one. The bytes 0, 0, 3, 38 give 3 * 256 + 38 = 806.
  auto be32 = [&b](size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | uint32_t{b[at + 3]};
  };
  // The signature takes bytes 0 to 7, the chunk's length 8 to 11 and its type 12 to 15, so the
  // width starts at 16 and the height at 20. That is why 24 bytes are asked for above.
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > kMaxSheetSide || h > kMaxSheetSide)
    return "its size " + std::to_string(w) + "x" + std::to_string(h) + " is outside 1 to " + std::to_string(kMaxSheetSide) +
           " pixels a side";
  return {};
}

// Decodes a picture into RGBA so every sheet has one layout; nullptr with SDL's reason.
SDL_Surface* ToRGBA(SDL_Surface* s) {
  if (!s) return nullptr;
  // This is a new surface: the one passed in stays the caller's to free, whether or not the
  // conversion works.
  SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  return out;
}

}  // namespace

SpriteLibrary* SpriteLibrary::Install(Engine& engine, const std::string& folder) {
  auto* lib = engine.AddSystem(std::make_unique<SpriteLibrary>());
  // The two parts are joined as text with no separator put in, so AssetsDir() has to end in one.
  const std::string dir = folder.empty() ? engine.AssetsDir() + "sprites" : folder;
  lib->LoadFolder(dir);
  lib->InstallNameCheck();
  return lib;
}

SpriteLibrary::SpriteLibrary() = default;

void SpriteLibrary::Decoded::FreeSurface::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

// FinishLoading() may still add sheets, so it has to come before the loop that frees their
// pictures. The name hooks are cleared just when they point here: a library installed later keeps
// its own.
SpriteLibrary::~SpriteLibrary() {
  FinishLoading();  // the decoding threads end before what they write goes
  if (g_active == this) {
    g_active = nullptr;
    SetSpriteNameCheck(nullptr);
    SetSpriteNameExplainer(nullptr);
  }
  for (auto& s : sheets_)
    if (s.image) SDL_FreeSurface(s.image);
}

void SpriteLibrary::InstallNameCheck() {
  g_active = this;
  SetSpriteNameCheck(&KnownToActive);
  SetSpriteNameExplainer(&ExplainToActive);
}

std::string SpriteLibrary::ExplainUnknown(const std::string& name) const {
  for (const Refused& r : refused_)
    if (std::find(r.frames.begin(), r.frames.end(), name) != r.frames.end())
      return "sprite '" + name + "' is in a sprite sheet that was refused: " + r.fault;
  // No refused sheet lists the name, but one whose JSON could not be read lists nothing at all, so
  // the first fault is still given as a hint.
  std::string text = "no sprite named '" + name + "'";
  if (!refused_.empty())
    text += " (sprite sheet refused: " + refused_.front().fault + (refused_.size() > 1 ? ", and more" : "") + ")";
  return text;
}

// The pointer stays good while the library lives: an unordered_map does not move its elements when
// it grows, and no frame is taken out.
const SpriteFrame* SpriteLibrary::Find(const std::string& frameName) const {
  auto it = frames_.find(frameName);
  return it == frames_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteLibrary::LoadFolder(const std::string& folder) {
  DecodedFolder decoded = DecodeFolder(folder);
  return Add(decoded);
}

// The sheets are decoded on a few threads at once (decoding is most of a folder's time) and
// added in name order afterwards, so the result is the same as one by one.
SpriteLibrary::DecodedFolder SpriteLibrary::DecodeFolder(const std::string& folder) {
  DecodedFolder out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    out.fault = folder + ": sprites folder not found";
    return out;
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path().string());
  if (ec) out.fault = folder + ": cannot list the folder: " + ec.message();
  // The order decides more than the sheets' indexes: when a.json and b.json both hold a frame
  // "coin", a.json is added first and b.json is refused whole.
  std::sort(files.begin(), files.end());
  // Sized before the threads start, so each writes its own elements without a lock and the vector
  // never moves under them.
  out.sheets.resize(files.size());
  BeforeDecodingThreads();
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to one thread alone. A thread that draws an index past the end is
    // done.
    for (size_t i; (i = next.fetch_add(1)) < files.size();) {
      // An exception that leaves a std::thread ends the program, so the fault is kept as text here
      // and thrown again by Add on the thread that adds the sheets.
      try {
        out.sheets[i] = Decode(files[i]);
      } catch (const SpriteSheetError& e) {
        out.sheets[i].file = files[i];
        out.sheets[i].fault = e.what();
      }
    }
  };
  // The calling thread decodes too, so one is taken off: 10 files give 3 helpers, 2 files give 1,
  // and an empty folder gives 0 without going below zero.
  const size_t helpers = platform::kThreads ? std::min<size_t>(kDecodeThreads, files.size()) - (files.empty() ? 0 : 1) : 0;
  std::vector<std::thread> threads;
  for (size_t t = 0; t < helpers; ++t)
    threads.emplace_back([&] {
      work();
      platform::EndSdlThread();
    });
  work();
  // The helpers write into this function's locals, so they must end before it returns.
  for (auto& t : threads) t.join();
  return out;
}

std::vector<std::string> SpriteLibrary::Add(DecodedFolder& decoded) {
  std::vector<std::string> faults;
  if (!decoded.fault.empty()) faults.push_back(decoded.fault);
  for (Decoded& d : decoded.sheets) {
    try {
      // Thrown again so that a fault from decoding and one from adding take the same path. The
      // sheets after it are still added.
      if (!d.fault.empty()) throw SpriteSheetError(d.fault);
      Add(d);
    } catch (const SpriteSheetError& e) {
      faults.push_back(e.what());
      // The names are read from the file again, since a sheet that failed in Decode carries no
      // frames.
      refused_.push_back({e.what(), ListedFrames(d.file)});
    }
  }
  decoded.sheets.clear();
  for (const auto& f : faults) {
    Log::Error("sprite sheet refused: " + f);
    errors_.push_back(f);
  }
  return faults;
}

SpriteLibrary* SpriteLibrary::InstallDecodingInBackground(Engine& engine, const std::string& folder) {
  auto* lib = engine.AddSystem(std::make_unique<SpriteLibrary>());
  const std::string dir = folder.empty() ? engine.AssetsDir() + "sprites" : folder;
  // DecodeFolder calls this as well, but on the background thread. Calling it here first has
  // SDL_image started before the two threads run side by side.
  BeforeDecodingThreads();
  // Without threads the folder is decoded when the first scene needs it.
  lib->decoding_ = std::async(platform::kThreads ? std::launch::async : std::launch::deferred, [dir] {
    // The folder's path is captured by value, as this runs after the function has returned. The
    // result goes back through the future alone, so the library is not touched from here.
    DecodedFolder decoded = DecodeFolder(dir);
    platform::EndSdlThread();
    return decoded;
  });
  // The check is in place before the sheets are: until FinishLoading() adds them, their names
  // count as unknown.
  lib->InstallNameCheck();
  return lib;
}

void SpriteLibrary::FinishLoading() {
  if (!decoding_.valid()) return;
  // get() waits, or does the decoding right here when it was deferred. It also leaves the future
  // invalid, so a second call returns at once.
  DecodedFolder decoded = decoding_.get();
  Add(decoded);
}

// Stops at the first fault by throwing, so a caller gets all of a sheet's frames or none. The
// frames' sheet index is not set until Commit.
std::vector<SpriteFrame> SpriteLibrary::ReadFrames(const Json& frames, const std::string& file, int imageW, int imageH,
                                                   float ppu) const {
  if (!frames.is_object()) Fail(file, "\"frames\" must be an object of frame names");
  std::vector<SpriteFrame> out;
  for (auto it = frames.begin(); it != frames.end(); ++it) {
    const std::string& name = it.key();
    const Json& f = it.value();
    if (name.empty()) Fail(file, "a frame has an empty name");
    if (!f.is_object()) Fail(file, "frame '" + name + "' must be an object with \"rect\"");
    // An unknown key is refused because a misspelt "pivot" would otherwise quietly give the
    // centre.
    for (auto k = f.begin(); k != f.end(); ++k)
      if (k.key() != "rect" && k.key() != "pivot") Fail(file, "frame '" + name + "': unknown key '" + k.key() + "'");
    if (!f.contains("rect") || !f["rect"].is_array() || f["rect"].size() != 4)
      Fail(file, "frame '" + name + "': \"rect\" must be [x, y, w, h]");
    const Json& r = f["rect"];
    SpriteFrame fr;
    fr.name = name;
    fr.x = IntAt(r, 0, file, name, "rect");
    fr.y = IntAt(r, 1, file, name, "rect");
    fr.w = IntAt(r, 2, file, name, "rect");
    fr.h = IntAt(r, 3, file, name, "rect");
    fr.pixelsPerUnit = ppu;
    if (fr.w <= 0 || fr.h <= 0) Fail(file, "frame '" + name + "': rect has no area");
    // The far edge may touch the picture's: in one 64 wide, x 48 with w 16 ends at 64 and fits,
    // while x 49 is refused.
    if (fr.x < 0 || fr.y < 0 || fr.x + fr.w > imageW || fr.y + fr.h > imageH)
      Fail(file, "frame '" + name + "': rect [" + std::to_string(fr.x) + ", " + std::to_string(fr.y) + ", " +
                     std::to_string(fr.w) + ", " + std::to_string(fr.h) + "] lies outside the image (" + std::to_string(imageW) +
                     "x" + std::to_string(imageH) + ")");
    // A frame of 16 x 10 gets (8, 5).
    fr.pivot = {fr.w * 0.5f, fr.h * 0.5f};
    if (f.contains("pivot")) {
      const Json& p = f["pivot"];
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        Fail(file, "frame '" + name + "': \"pivot\" must be [px, py]");
      fr.pivot = {p[0].get<float>(), p[1].get<float>()};
      // Pixels from the frame's corner: a pivot may lie outside the frame, not beyond the largest sheet.
      const float far = static_cast<float>(kMaxSheetSide);
      // Written as a negated comparison so that NaN, which fails any comparison, is refused too.
      if (!(std::fabs(fr.pivot.x) <= far) || !(std::fabs(fr.pivot.y) <= far))
        Fail(file, "frame '" + name + "': pivot is not within " + std::to_string(kMaxSheetSide) + " pixels of the frame");
    }
    out.push_back(fr);
  }
  return out;
}

// Compares with the frames already in the library. Two equal names within one list cannot occur,
// as ReadFrames takes them from the keys of a JSON object.
void SpriteLibrary::CheckUnique(const std::vector<SpriteFrame>& frames, const std::string& file) const {
  for (const auto& f : frames) {
    auto it = frames_.find(f.name);
    if (it != frames_.end())
      Fail(file, "frame '" + f.name + "' is already defined in " + FileName(sheets_[static_cast<size_t>(it->second.sheet)].file));
  }
}

// Expects names that passed CheckUnique: emplace keeps the old entry and drops the new one when a
// name is taken. Takes over the sheet's picture.
void SpriteLibrary::Commit(SpriteSheet sheet, std::vector<SpriteFrame> frames) {
  const int index = static_cast<int>(sheets_.size());
  sheet.id = ++g_sheetIds;
  // This may move the sheets in memory, so a reference from Sheet() is not to be kept across it.
  // Frames hold an index, which stays right.
  sheets_.push_back(std::move(sheet));
  for (auto& f : frames) {
    f.sheet = index;
    // Copied out first, because the frame that holds the name is moved from in the call below.
    std::string key = f.name;
    frames_.emplace(std::move(key), std::move(f));
  }
}

// Reads, checks and decodes one sheet file; touches no library, so it may run on any thread.
SpriteLibrary::Decoded SpriteLibrary::Decode(const std::string& jsonPath) {
  const std::string& file = jsonPath;
  Json doc;
  // Json::exception is itself a std::exception, so it is caught first. Both end as
  // SpriteSheetError, the type DecodeFolder's threads catch.
  try {
    const std::vector<uint8_t> bytes = platform::ReadFile(jsonPath);
    doc = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::exception& e) {
    Fail(file, std::string("not valid JSON: ") + e.what());
  } catch (const std::exception& e) {
    throw SpriteSheetError(e.what());
  }
  if (!doc.is_object()) Fail(file, "a sprite sheet must be a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "image" && it.key() != "pixelsPerUnit" && it.key() != "frames") Fail(file, "unknown key '" + it.key() + "'");
  if (!doc.contains("image") || !doc["image"].is_string()) Fail(file, "\"image\" must name the sheet's picture");
  const std::string image = doc["image"].get<std::string>();
  if (image.empty() || image.find('/') != std::string::npos || image.find('\\') != std::string::npos || image == ".." ||
      image == ".")
    Fail(file, "image '" + image + "' must be a file name in the same folder");
  // Below one pixel a unit a frame covers more world than a level; beyond a sheet's side, less than a pixel.
  if (!doc.contains("pixelsPerUnit") || !doc["pixelsPerUnit"].is_number() || !(doc["pixelsPerUnit"].get<double>() >= 1) ||
      !(doc["pixelsPerUnit"].get<double>() <= kMaxSheetSide))
    Fail(file, "\"pixelsPerUnit\" must be a number from 1 to " + std::to_string(kMaxSheetSide));
  const float ppu = doc["pixelsPerUnit"].get<float>();
  if (!doc.contains("frames")) Fail(file, "\"frames\" is missing");

  const std::string imagePath = (fs::path(jsonPath).parent_path() / image).string();
  if (!platform::FileExists(imagePath)) Fail(file, "image '" + image + "' not found (" + imagePath + ")");
  std::vector<uint8_t> bytes;
  try {
    bytes = platform::ReadFile(imagePath);
  } catch (const std::exception& e) {
    Fail(file, std::string("image '") + image + "': " + e.what());
  }
  if (bytes.empty()) Fail(file, "image '" + image + "' is an empty file");  // SDL would only say 'mem' is invalid
  // SDL takes the size as an int, so it has to fit before the cast below.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) Fail(file, "image '" + image + "' is too large");
  if (const std::string fault = CheckPngHeader(bytes); !fault.empty())
    Fail(file, "image '" + image + "' cannot be read: " + fault);
  // SDL reads straight from `bytes` without a copy, so the vector must live until the picture is
  // decoded.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_image close the stream, also when decoding fails.
  SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!raw) Fail(file, "image '" + image + "' cannot be read: " + SDL_GetError());
  SDL_Surface* rgba = ToRGBA(raw);
  // Freed before the result is tested, so a failed conversion does not leak it.
  SDL_FreeSurface(raw);
  if (!rgba) Fail(file, "image '" + image + "' cannot be converted: " + SDL_GetError());

  Decoded d;
  d.file = jsonPath;
  // Handed on unchecked: ReadFrames needs the picture's size and runs in Add.
  d.frames = std::move(doc["frames"]);
  d.image.reset(rgba);
  d.pixelsPerUnit = ppu;
  return d;
}

// The steps that refuse a sheet come before the picture is released, so on a throw the library is
// unchanged and `d` still frees its surface.
void SpriteLibrary::Add(Decoded& d) {
  std::vector<SpriteFrame> frames = ReadFrames(d.frames, d.file, d.image->w, d.image->h, d.pixelsPerUnit);
  CheckUnique(frames, d.file);
  SpriteSheet sheet;
  sheet.name = fs::path(d.file).stem().string();
  sheet.file = d.file;
  sheet.image = d.image.release();  // the library's now
  sheet.pixelsPerUnit = d.pixelsPerUnit;
  Commit(std::move(sheet), std::move(frames));
}

// A fault goes to the caller alone; it is not kept in errors() or used by ExplainUnknown.
void SpriteLibrary::LoadSheet(const std::string& jsonPath) {
  Decoded d = Decode(jsonPath);
  Add(d);
}

void SpriteLibrary::AddSheet(const std::string& name, SDL_Surface* image, float pixelsPerUnit,
                             const std::vector<SpriteFrameDef>& defs) {
  const std::string file = "sheet '" + name + "' (made in code)";
  if (!image) Fail(file, "no picture");
  // Looser than for a file, where the least is 1: 0.5 is accepted here. NaN is refused.
  if (!(pixelsPerUnit > 0)) Fail(file, "pixelsPerUnit must be above 0");
  // The frames are written as JSON so that ReadFrames applies the same checks as for a file.
  Json frames = Json::object();
  for (const auto& d : defs) {
    Json f = {{"rect", {d.x, d.y, d.w, d.h}}};
    // One negative coordinate is enough for the centre: (-1, 5) is not passed on.
    if (d.pivot.x >= 0 && d.pivot.y >= 0) f["pivot"] = {d.pivot.x, d.pivot.y};
    // Has to be tested here, as the assignment below would silently replace the first frame.
    if (frames.contains(d.name)) Fail(file, "frame '" + d.name + "' is listed twice");
    frames[d.name] = f;
  }
  std::vector<SpriteFrame> list = ReadFrames(frames, file, image->w, image->h, pixelsPerUnit);
  CheckUnique(list, file);
  // Converted after the checks, so that a refused sheet leaves no surface to free.
  SDL_Surface* rgba = ToRGBA(image);
  if (!rgba) Fail(file, std::string("picture cannot be converted: ") + SDL_GetError());
  SpriteSheet sheet;
  sheet.name = name;
  sheet.file = file;
  sheet.image = rgba;
  sheet.pixelsPerUnit = pixelsPerUnit;
  Commit(std::move(sheet), std::move(list));
}

// Callers that ask for the same name share one controller. When Load throws, nothing is stored and
// the next call tries again.
std::shared_ptr<const AnimatorController> SpriteLibrary::Controller(Engine& engine, const std::string& name) {
  auto it = controllers_.find(name);
  if (it != controllers_.end()) return it->second;
  std::shared_ptr<const AnimatorController> c = AnimatorController::Load(engine, name);
  controllers_.emplace(name, c);
  return c;
}

}  // namespace td

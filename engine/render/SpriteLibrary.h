#pragma once
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

struct SDL_Surface;

namespace td {

class AnimatorController;

// A sheet or one of its frames that cannot be used; the message names the file and the frame.
class SpriteSheetError : public std::runtime_error {
 public:
  explicit SpriteSheetError(const std::string& what) : std::runtime_error(what) {}
};

struct SpriteFrame {
  std::string name;
  int sheet = 0;                   // index into the library's sheets
  int x = 0, y = 0, w = 0, h = 0;  // pixels in the sheet image, from its top-left corner
  Vec2 pivot;                      // pixels from the frame's bottom-left corner
  float pixelsPerUnit = 100;       // the sheet's
};

struct SpriteSheet {
  std::string name;              // file name without extension
  std::string file;              // the sheet's JSON file (or "(made in code)")
  SDL_Surface* image = nullptr;  // RGBA, owned by the library
  float pixelsPerUnit = 100;
  uint64_t id = 0;  // unique across libraries, for texture caches
};

// A frame of a sheet made in code.
struct SpriteFrameDef {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
  Vec2 pivot{-1, -1};  // negative: the frame's centre
};

// Every sprite sheet of the game and the animation controllers that use its frames. Names and
// rectangles work without a renderer, so scene loading can check sprite names in headless runs;
// textures are made by the drawing layer when it first draws a sheet.
//
// Sheet files: sprites/<sheet>.json beside sprites/<sheet>.png:
//   {"image": "<sheet>.png", "pixelsPerUnit": 32,
//    "frames": {"<name>": {"rect": [x, y, w, h], "pivot": [px, py]}}}
// rect in pixels from the image's top-left, pivot in pixels from the frame's bottom-left
// (optional, default the frame's centre). Frame names are unique across all sheets.
class SpriteLibrary : public EngineSystem {
 public:
  // Adds the library to the engine, loads every sheet of `folder` (default: the engine's
  // assets folder + "sprites") and makes scene loading refuse unknown sprite names. A faulty
  // sheet is left out whole; its fault is logged and kept in errors().
  static SpriteLibrary* Install(Engine& engine, const std::string& folder = "");

  SpriteLibrary();
  ~SpriteLibrary() override;
  SpriteLibrary(const SpriteLibrary&) = delete;
  SpriteLibrary& operator=(const SpriteLibrary&) = delete;

  // The same, with the sheets decoded on other threads meanwhile: the library has no sheets
  // until FinishLoading(), so a start-up can make its window in the time (InstallPresentation).
  static SpriteLibrary* InstallDecodingInBackground(Engine& engine, const std::string& folder = "");
  // Waits for that decoding and adds its sheets as Install would; nothing when there is none.
  void FinishLoading();

  // Loads every *.json of a folder in name order; returns the faults (also logged).
  std::vector<std::string> LoadFolder(const std::string& folder);
  // One sheet file; throws SpriteSheetError and then adds nothing.
  void LoadSheet(const std::string& jsonPath);
  // A sheet from a picture made in code (tests, benchmarks, tools); the surface is copied.
  // Throws SpriteSheetError like a file.
  void AddSheet(const std::string& name, SDL_Surface* image, float pixelsPerUnit, const std::vector<SpriteFrameDef>& frames);

  const SpriteFrame* Find(const std::string& frameName) const;
  const SpriteSheet& Sheet(int index) const { return sheets_.at(static_cast<size_t>(index)); }
  size_t SheetCount() const { return sheets_.size(); }
  size_t FrameCount() const { return frames_.size(); }
  const std::vector<std::string>& errors() const { return errors_; }
  // "no sprite named 'x'", or the refused sheet that lists x and its fault.
  std::string ExplainUnknown(const std::string& name) const;

  // Makes this library the one scene loading asks about sprite names (Install does this).
  void InstallNameCheck();

  // An animation controller (assets/animations/<name>.json), loaded once. Throws
  // std::runtime_error naming the file and the fault.
  std::shared_ptr<const AnimatorController> Controller(Engine& engine, const std::string& name);

 private:
  // One sheet file read and decoded but not yet added; made on any thread.
  struct Decoded {
    std::string file;
    std::string fault;  // empty when usable
    nlohmann::json frames;
    struct FreeSurface {
      void operator()(SDL_Surface* s) const;
    };
    std::unique_ptr<SDL_Surface, FreeSurface> image;  // until added
    float pixelsPerUnit = 100;
  };
  struct DecodedFolder {
    std::vector<Decoded> sheets;  // in name order
    std::string fault;            // the folder's own
  };
  static Decoded Decode(const std::string& jsonPath);  // throws SpriteSheetError
  static DecodedFolder DecodeFolder(const std::string& folder);
  void Add(Decoded& d);  // throws SpriteSheetError
  std::vector<std::string> Add(DecodedFolder& decoded);
  void Commit(SpriteSheet sheet, std::vector<SpriteFrame> frames);
  std::vector<SpriteFrame> ReadFrames(const nlohmann::json& frames, const std::string& file, int imageW, int imageH,
                                      float ppu) const;
  void CheckUnique(const std::vector<SpriteFrame>& frames, const std::string& file) const;

  std::vector<SpriteSheet> sheets_;
  std::unordered_map<std::string, SpriteFrame> frames_;
  std::vector<std::string> errors_;
  // Refused sheets: the fault, and the frame names their JSON lists (when it could be read).
  struct Refused {
    std::string fault;
    std::vector<std::string> frames;
  };
  std::vector<Refused> refused_;
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
  std::future<DecodedFolder> decoding_;
};

}  // namespace td

#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Painter.h"

namespace td {

class Camera;
class SpriteRenderer;
class TileChunkCache;
class TilemapRenderer;

struct RenderOptions {
  int width = 960;
  int height = 540;
  std::string title = "Thistledown";
  std::string iconFile;  // a PNG for the window's icon; empty: the system's default
  // true: a resizable window (vsync renderer, software fallback). false: an offscreen
  // picture drawn by the software renderer; nothing is shown (screenshots, tests).
  bool window = true;
  bool fitToDisplay = false;   // a window sized by WindowSizeFor the display instead of width x height
  bool withinDisplay = false;  // width x height shrunk to the display's usable area (a size kept from an earlier run)
  // Where the window's top-left goes on the desktop (kept from the last run); centred when
  // none, or when the place is no longer on any display (see PositionShows).
  std::optional<std::pair<int, int>> position;
  bool fullscreen = false;
  bool vsync = true;
  bool linearFiltering = false;  // smooth scaling of sprites instead of nearest pixels
  // false: the engine's frames draw nothing and only Capture/SaveScreenshot render (headless
  // runs that want a screenshot at the end without paying for every frame).
  bool drawEachFrame = true;
};

// An RGBA picture read back from the renderer.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows from the top
  SDL_Color At(int x, int y) const;
};

struct DrawStats {
  int spritesDrawn = 0;
  int spritesCulled = 0;
  int tileChunksDrawn = 0;
  int gizmoLines = 0;
};

// Draws the frame: the main camera's background, the world's sprites and tile maps, the overlays
// (the UI registers itself as one) and the debug guides (while Engine::drawGizmos is on).
class RenderSystem : public EngineSystem {
 public:
  // nullptr when no window or renderer can be made; the reason is logged and in LastError().
  static RenderSystem* Install(Engine& engine, const RenderOptions& options);
  // About 80% of a display of that size, 16:9.
  static std::pair<int, int> WindowSizeFor(int displayWidth, int displayHeight);
  // Whether a window `width` wide with its top-left at (x, y) can be reached on one of these
  // displays: its top edge, where the title bar is, lies on a display over 100 px (or its whole
  // width, if narrower), with 50 px below it. A display unplugged since leaves it out.
  static bool PositionShows(const std::vector<SDL_Rect>& displays, int x, int y, int width);
  static const std::string& LastError();

  ~RenderSystem() override;

  void HandleEvent(const SDL_Event& e) override;
  void Draw() override;  // Render() then present
  // Makes the new scene's sheet textures and fonts now, while it loads, not on its first frame.
  void AfterSceneLoad() override;

  // Draws everything into the back buffer without presenting it.
  void Render();
  // Renders the current state and reads it back (before any present, where it is defined).
  Picture Capture();
  // Writes Capture() as a PNG; false (and a logged reason) when it cannot.
  bool SaveScreenshot(const std::string& pngPath);

  // Drawn over the world in ascending order (the UI at kUIOverlayOrder, then ads and debug
  // panels); the function must stay valid while this system lives.
  void AddOverlay(int order, std::function<void(Painter&)> draw);
  static constexpr int kUIOverlayOrder = 0;
  // Called after each scene load to make what an overlay will draw (the UI's images and fonts).
  void AddPreparer(std::function<void(Painter&)> prepare) { preparers_.push_back(std::move(prepare)); }

  // Whether the engine's frames draw (drawEachFrame): a run that plays several frames between
  // two pictures draws only the last of them.
  void SetDrawing(bool on) { options_.drawEachFrame = on; }
  void ToggleFullscreen();
  bool IsFullscreen() const;
  // The window's last size while it was not full screen (the size to keep for the next run).
  std::pair<int, int> windowedSize() const { return windowedSize_; }
  // The player picked a size: the window takes it at once, centred on its display (in full
  // screen, it is the size the window gets back on leaving). False without a window.
  bool SetWindowedSize(int width, int height);
  // Whether SetWindowedSize was used this run (a size given on the command line is then no
  // longer the run's own).
  bool sizeChosen() const { return sizeChosen_; }
  // The usable area of the window's display (no task bars); {0, 0} without a window.
  std::pair<int, int> DisplayUsableSize() const;
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  Painter& painter() { return *painter_; }
  const DrawStats& lastStats() const { return stats_; }
  int outputWidth() const;
  int outputHeight() const;

 private:
  RenderSystem(Engine& engine, const RenderOptions& options);
  bool Open(std::string& error);
  void SetWindowIcon();
  void UpdateScreen();
  void DrawWorld(const Camera& cam);
  // A sprite's area on the screen: texels of the frame (or of the tiled area) and their size.
  struct Placement {
    float rot = 0, ppu = 1, ex = 0, ey = 0, aw = 0, ah = 0, left = 0, top = 0, width = 0, height = 0;
    Vec2 pv, P;
    bool fx = false, fy = false, tiled = false, turned = false;
  };
  bool Place(const Camera& cam, const SpriteRenderer& sr, const struct SpriteFrame& frame, Placement& p) const;
  bool CoversView(const Camera& cam, const SpriteRenderer& sr, const struct SpriteFrame& frame);
  void DrawSprite(const Camera& cam, SpriteRenderer& sr, const struct SpriteFrame& frame);
  // The steps of DrawSprite. Ink: the texture drawn from (the sheet's, or its filled one) and its tint.
  struct Ink {
    SDL_Texture* tex;
    SDL_Color c;
    bool filled;
  };
  struct Column {
    float x, tx, w;  // area texels from the left, frame texels from the left, width in texels
  };
  static bool OffScreen(const Placement& p);
  static SDL_RendererFlip Flip(const Placement& p);
  void DrawPicture(const SpriteRenderer& sr, const struct SpriteFrame& f, const Placement& p, const Ink& ink);
  void DrawWhole(const struct SpriteFrame& f, const Placement& p, const Ink& ink);
  void DrawRepeated(const SpriteRenderer& sr, const struct SpriteFrame& f, const Placement& p, const Ink& ink, float u0,
                    float v0);
  static std::vector<std::pair<float, float>> SpansAcross(const SpriteRenderer& sr, const Placement& p);
  void DrawColumn(const struct SpriteFrame& f, const Placement& p, const Ink& ink, Column col, float v0);
  void DrawGizmos(const Camera* cam);
  void DrawTilemapsBefore(const Camera& cam, const SpriteRenderer* sprite, float z);
  static bool DrawsAfter(const TilemapRenderer& tm, const SpriteRenderer& sprite, float z);
  void Clear();

  Engine& engine_;
  RenderOptions options_;
  bool ownsVideo_ = false;
  SDL_Window* window_ = nullptr;
  std::pair<int, int> windowedSize_{0, 0};
  bool sizeChosen_ = false;
  std::pair<int, int> fullscreenSize_{0, 0};  // the last full screen's, until the window takes another size
  SDL_Surface* target_ = nullptr;             // offscreen picture
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  std::vector<std::pair<int, std::function<void(Painter&)>>> overlays_;
  std::vector<std::function<void(Painter&)>> preparers_;
  std::vector<SpriteRenderer*> renderers_;
  // The world's sprites in draw order, kept between frames (see DrawWorld).
  struct DrawItem {
    Ref<SpriteRenderer> ref;
    SpriteRenderer* sr;  // valid while `ref` is
    const struct SpriteFrame* frame;
    std::string frameName;  // the name `frame` was found for
    int order;
    float z;
  };
  std::vector<DrawItem> drawItems_;
  uint64_t drawVersion_ = ~uint64_t{0};
  const class SpriteLibrary* drawLibrary_ = nullptr;
  std::vector<TilemapRenderer*> tilemaps_;  // sorted as sprites are; drawn among them
  size_t nextTilemap_ = 0;
  std::unique_ptr<TileChunkCache> tileChunks_;
  std::vector<GizmoLine> gizmoLines_;
  DrawStats stats_;
  bool warnedTiles_ = false;
  bool cleared_ = false;  // this frame's picture cleared (or known to be painted over whole)
  std::set<std::string> unknownSprites_;
};

}  // namespace td

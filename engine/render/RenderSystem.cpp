#include "engine/render/RenderSystem.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Roster.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TileChunks.h"
#include "engine/render/TilemapRenderer.h"

namespace td {
namespace {

// Kept outside the class because a failed Install leaves no RenderSystem to ask; the next success
// empties it.
std::string g_lastError;
// The most pieces one repeating sprite may be cut into. DrawSprite refuses more, and CoversView
// must use the same limit or it could skip the clear for a sprite that is then not drawn.
constexpr int kMaxTilePieces = 4096;

// The part of v above its floor, in [0, 1): -0.25 gives 0.75. For a tiny negative such as -1e-9
// the subtraction rounds up to exactly 1, which is folded back to 0.
float Frac(float v) {
  const float f = v - std::floor(v);
  return f >= 1.0f ? 0.0f : f;
}

template <class F>
void ForEachActive(GameObject* go, F&& f) {
  // An inactive object ends the walk here, so its whole subtree is skipped.
  if (!go->activeInHierarchy()) return;
  f(go);
  const std::vector<Transform*> kids = go->transform()->children();  // call-backs may re-parent
  for (Transform* t : kids) ForEachActive(t->gameObject(), f);
}

}  // namespace

SDL_Color Picture::At(int x, int y) const {
  // Outside the picture the answer is transparent black, so callers may probe past the edges; an
  // empty Picture answers the same everywhere.
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

const std::string& RenderSystem::LastError() { return g_lastError; }

// Returns nullptr when nothing can be drawn, with the reason in LastError. The half-opened system
// is then destroyed here, and its destructor releases whatever Open had managed to create. On
// success the engine owns the system and the returned pointer is only borrowed.
RenderSystem* RenderSystem::Install(Engine& engine, const RenderOptions& options) {
  std::unique_ptr<RenderSystem> rs(new RenderSystem(engine, options));
  std::string error;
  if (!rs->Open(error)) {
    g_lastError = error;
    Log::Error("cannot draw: " + error);
    return nullptr;
  }
  g_lastError.clear();
  return engine.AddSystem(std::move(rs));
}

RenderSystem::RenderSystem(Engine& engine, const RenderOptions& options) : engine_(engine), options_(options) {}

// A missing icon is worth a warning, never a reason not to play.
void RenderSystem::SetWindowIcon() {
  if (options_.iconFile.empty()) return;
  SDL_Surface* icon = IMG_Load(options_.iconFile.c_str());
  if (!icon) {
    Log::Warn("no window icon from '" + options_.iconFile + "': " + IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

// A 16:9 window within four fifths of the display, but at least 320 x 180. A 3440 x 1440 display
// first gives 2752 x 1548; that is taller than 1152, so the height becomes 1152 and the width
// 2048.
std::pair<int, int> RenderSystem::WindowSizeFor(int displayWidth, int displayHeight) {
  int w = displayWidth * 4 / 5, h = w * 9 / 16;
  if (h > displayHeight * 4 / 5) {
    h = displayHeight * 4 / 5;
    w = h * 16 / 9;
  }
  return {std::max(w, 320), std::max(h, 180)};
}

bool RenderSystem::PositionShows(const std::vector<SDL_Rect>& displays, int x, int y, int width) {
  const int need = std::min(std::max(width, 1), 100);
  return std::any_of(displays.begin(), displays.end(), [&](const SDL_Rect& d) {
    const int overlap = std::min(x + width, d.x + d.w) - std::max(x, d.x);
    return overlap >= need && y >= d.y && y <= d.y + d.h - 50;
  });
}

bool RenderSystem::Open(std::string& error) {
  int w = std::max(1, options_.width), h = std::max(1, options_.height);
  if (options_.window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("no video: ") + SDL_GetError();
      return false;
    }
    ownsVideo_ = true;
    SDL_DisplayMode mode;
    if (options_.fitToDisplay && SDL_GetDesktopDisplayMode(0, &mode) == 0) std::tie(w, h) = WindowSizeFor(mode.w, mode.h);
    SDL_Rect usable;
    if (options_.withinDisplay && !options_.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
        usable.h > 0) {
      w = std::min(w, usable.w);
      h = std::min(h, usable.h);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options_.position) {
      std::vector<SDL_Rect> displays;
      for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
        if (SDL_Rect r; SDL_GetDisplayBounds(i, &r) == 0) displays.push_back(r);
      if (PositionShows(displays, options_.position->first, options_.position->second, w)) std::tie(x, y) = *options_.position;
    }
    window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
    if (!window_) {
      error = std::string("no window: ") + SDL_GetError();
      return false;
    }
    SetWindowIcon();
    windowedSize_ = {w, h};  // what leaving a full screen start gives back
    if (!IsFullscreen()) SDL_GetWindowSize(window_, &windowedSize_.first, &windowedSize_.second);
    renderer_ = SDL_CreateRenderer(window_, -1, options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      error = std::string("no renderer: ") + SDL_GetError();
      return false;
    }
  } else {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target_) {
      error = std::string("no offscreen picture: ") + SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    if (!renderer_) {
      error = std::string("no software renderer: ") + SDL_GetError();
      return false;
    }
  }
  std::vector<std::string> fontDirs{engine_.AssetsDir() + "fonts/", "/usr/share/fonts/truetype/dejavu/"};
#ifdef THISTLEDOWN_SYSTEM_FONTS_FIRST
  std::swap(fontDirs[0], fontDirs[1]);  // a packaged build takes the system's copy when it is there
#endif
  painter_ = std::make_unique<Painter>(renderer_, fontDirs, options_.linearFiltering);
  UpdateScreen();
  tileChunks_ = std::make_unique<TileChunkCache>(renderer_);
  return true;
}

RenderSystem::~RenderSystem() {
  // The order matters: the tile cache and the painter hold things made on the renderer and must go
  // before it, and the renderer goes before the surface or window it draws into.
  tileChunks_.reset();
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  Screen::Reset();
}

int RenderSystem::outputWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}
int RenderSystem::outputHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void RenderSystem::UpdateScreen() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Output pixels per window unit: a 1280 wide window with a 2560 pixel output gives 2. Offscreen,
  // or with a window of no width, it stays 1.
  float ppp = 1.0f;
  if (window_) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww > 0) ppp = static_cast<float>(w) / static_cast<float>(ww);
  }
  Screen::Set(w, h, ppp);
}

void RenderSystem::HandleEvent(const SDL_Event& e) {
  // The UI lays out against the new size before the next picture is drawn.
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    UpdateScreen();
    // Only a window's own sizes are kept: the full screen's would open the next window over
    // the whole display, title bar and all. Leaving full screen can report that size once more
    // before the old one comes back (or, on some drivers, keep it), so it never counts.
    const std::pair<int, int> size{e.window.data1, e.window.data2};
    if (!window_ || size.first <= 0 || size.second <= 0) {
    } else if (IsFullscreen()) {
      fullscreenSize_ = size;
    } else if (size != fullscreenSize_) {
      windowedSize_ = size;
      fullscreenSize_ = {0, 0};
    }
  }
}

bool RenderSystem::IsFullscreen() const {
  // Either flag: a window manager that makes the window full screen itself sets only the first.
  return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void RenderSystem::ToggleFullscreen() {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, IsFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warn(std::string("cannot change fullscreen: ") + SDL_GetError());
}

bool RenderSystem::SetWindowedSize(int width, int height) {
#if defined(__EMSCRIPTEN__)
  return false;  // the page sizes the canvas
#endif
  if (!window_ || width <= 0 || height <= 0) return false;
  sizeChosen_ = true;
  windowedSize_ = {width, height};
  SDL_SetWindowSize(window_, width, height);  // in full screen: the size it leaves to
  if (!IsFullscreen()) {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  return true;
}

std::pair<int, int> RenderSystem::DisplayUsableSize() const {
#if defined(__EMSCRIPTEN__)
  return {0, 0};  // no sizes to choose from: the page sizes the canvas
#endif
  SDL_Rect usable{};
  if (!window_ || SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) != 0) return {0, 0};
  return {usable.w, usable.h};
}

void RenderSystem::AddOverlay(int order, std::function<void(Painter&)> draw) {
  overlays_.emplace_back(order, std::move(draw));
  // The stable sort keeps overlays of equal order in the order they were added; higher orders are
  // drawn later, on top.
  std::stable_sort(overlays_.begin(), overlays_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void RenderSystem::AfterSceneLoad() {
  // Makes the sheet textures the scene's sprites use now, rather than in the middle of the first
  // frame that shows them. Without a library the preparers do not run either.
  const auto* lib = engine_.GetSystem<SpriteLibrary>();
  painter_->SetLibrary(lib);
  if (!lib) return;
  std::vector<SpriteRenderer*> sprites;
  Roster<SpriteRenderer>::Collect(&engine_, sprites);
  for (SpriteRenderer* sr : sprites)
    if (const SpriteFrame* f = sr->sprite ? lib->Find(sr->sprite.name) : nullptr) painter_->SheetTexture(f->sheet);
  for (auto& prepare : preparers_) prepare(*painter_);
}

void RenderSystem::Draw() {
  // With per-frame drawing off, pictures are still made on demand, because Capture calls Render
  // directly.
  if (!options_.drawEachFrame) return;
  Render();
  SDL_RenderPresent(renderer_);
}

void RenderSystem::Render() {
  UpdateScreen();
  stats_ = {};
  painter_->SetLibrary(engine_.GetSystem<SpriteLibrary>());
  const Camera* cam = Camera::MainOf(engine_);
  const SDL_Color bg = ToSDL(cam ? cam->backgroundColor : Color{0, 0, 0, 1});
  // SDL_RenderClear fills with the current draw colour, so this must be set before anything can
  // call Clear.
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  cleared_ = false;
  if (cam) DrawWorld(*cam);
  // Does nothing if DrawWorld has settled the clear already; it matters when there is no camera or
  // no library, where DrawWorld is skipped or returns early.
  Clear();
  for (auto& [order, fn] : overlays_) fn(*painter_);
  if (engine_.drawGizmos) DrawGizmos(cam);
  painter_->EndFrame();
  tileChunks_->EndFrame();
}

// The camera's clear colour over the whole picture, once a frame, before anything is drawn.
void RenderSystem::Clear() {
  if (cleared_) return;
  cleared_ = true;
  SDL_RenderClear(renderer_);
}

void RenderSystem::DrawWorld(const Camera& cam) {
  const SpriteLibrary* lib = painter_->library();
  if (!lib) return;
  // The members are gathered again only when one joined or left; the draw order is kept and
  // sorted again only when a sorting order or a depth changed it.
  const uint64_t version = Roster<SpriteRenderer>::Version();
  // A new library also forces a rebuild, because the items hold frame pointers found in the old
  // one.
  if (version != drawVersion_ || lib != drawLibrary_) {
    drawVersion_ = version;
    drawLibrary_ = lib;
    Roster<SpriteRenderer>::Collect(&engine_, renderers_);
    drawItems_.clear();
    drawItems_.reserve(renderers_.size());
    for (SpriteRenderer* sr : renderers_)
      drawItems_.push_back({sr, sr, nullptr, {}, sr->sortingOrder, sr->transform()->position().z});
  }
  // Lower sorting order first, then greater z, then the older component. So order 0 at z 5 comes
  // before order 0 at z 2, and both come before order 1 at z 9. The creation order settles ties,
  // so equal sprites do not swap between frames.
  auto before = [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.sr->creationOrder() < b.sr->creationOrder();
  };
  // One destroyed without leaving (it cannot happen in play, but a fault must not crash).
  if (std::erase_if(drawItems_, [](const DrawItem& it) { return !it.ref; }) > 0) drawVersion_ = ~uint64_t{0};
  bool sorted = true;
  // Refreshes every item's keys from its sprite and compares it with its neighbour, whose keys are
  // already fresh. The loop runs to the end even once the order is known to be broken, since the
  // sort needs all the keys up to date.
  for (size_t i = 0; i < drawItems_.size(); ++i) {
    DrawItem& it = drawItems_[i];
    it.order = it.sr->sortingOrder;
    it.z = it.sr->transform()->position().z;
    if (i > 0 && sorted && before(it, drawItems_[i - 1])) sorted = false;
  }
  if (!sorted) std::sort(drawItems_.begin(), drawItems_.end(), before);
  Roster<TilemapRenderer>::Collect(&engine_, tilemaps_);
  // The same ordering as for sprites. DrawTilemapsBefore merges the two lists in a single pass, so
  // the two comparisons and DrawsAfter must be changed together.
  std::sort(tilemaps_.begin(), tilemaps_.end(), [](const TilemapRenderer* a, const TilemapRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    const float za = a->transform()->position().z, zb = b->transform()->position().z;
    if (za != zb) return za > zb;
    return a->creationOrder() < b->creationOrder();
  });
  nextTilemap_ = 0;
  for (DrawItem& it : drawItems_) {
    SpriteRenderer* sr = it.sr;
    if (!sr->sprite) continue;
    // The lookup is repeated only when the sprite's name changes, or while no frame has been found
    // for it.
    if (!it.frame || it.frameName != sr->sprite.name) {
      it.frame = lib->Find(sr->sprite.name);
      it.frameName = sr->sprite.name;
    }
    if (!it.frame) {
      // Names from scene files are checked when they load; one set by code may still be wrong.
      if (unknownSprites_.insert(sr->sprite.name).second)
        Log::Warn("sprite '" + sr->sprite.name + "' on '" + sr->gameObject()->Path() + "' is in no sprite sheet");
      continue;
    }
    if (!cleared_) {
      // The software renderer fills the whole picture in a clear: not worth it under an opaque
      // backdrop that is drawn first and paints every pixel anyway.
      const bool tilesFirst = !tilemaps_.empty() && !DrawsAfter(*tilemaps_.front(), *sr, it.z);
      // Only the first sprite with a frame gets to decide this. A tile map lying beneath it would
      // be drawn on an uncleared picture, so that case clears too. In the other branch cleared_ is
      // set without clearing, which makes the later Clear calls do nothing.
      if (tilesFirst || !painter_->software() || !CoversView(cam, *sr, *it.frame))
        Clear();
      else
        cleared_ = true;
    }
    DrawTilemapsBefore(cam, sr, it.z);
    DrawSprite(cam, *sr, *it.frame);
  }
  // Reached uncleared when no sprite had a frame to draw; the remaining tile maps still need a
  // clean background.
  Clear();
  DrawTilemapsBefore(cam, nullptr, 0);
}

// Whether a tile map comes after a sprite at depth z in the draw order.
bool RenderSystem::DrawsAfter(const TilemapRenderer& tm, const SpriteRenderer& sprite, float z) {
  // A smaller z is nearer and so drawn later, matching the sort in DrawWorld.
  const float tz = tm.transform()->position().z;
  return tm.sortingOrder != sprite.sortingOrder ? tm.sortingOrder > sprite.sortingOrder
         : tz != z                              ? tz < z
                                                : tm.creationOrder() > sprite.creationOrder();
}

// Tile maps take their place in the sprites' order; null: the rest of them.
void RenderSystem::DrawTilemapsBefore(const Camera& cam, const SpriteRenderer* sprite, float z) {
  // nextTilemap_ carries on from the previous call, so each tile map is drawn once a frame.
  // Stopping at the first one that belongs after the sprite is enough because the list is sorted.
  for (; nextTilemap_ < tilemaps_.size(); ++nextTilemap_) {
    TilemapRenderer* tm = tilemaps_[nextTilemap_];
    if (sprite && DrawsAfter(*tm, *sprite, z)) return;
    tileChunks_->Draw(cam, *tm, *painter_, stats_);
  }
}

// Where a sprite lands on the screen; false when it has no area.
bool RenderSystem::Place(const Camera& cam, const SpriteRenderer& sr, const SpriteFrame& f, Placement& p) const {
  const Transform* t = sr.transform();
  Vec3 pos = t->position();
  pos.x += sr.drawOffset.x;
  pos.y += sr.drawOffset.y;
  p.rot = t->rotation();
  const Vec3 sc = t->lossyScale();
  const float k = cam.PixelsPerUnit();
  p.ppu = f.pixelsPerUnit;
  p.ex = k / p.ppu * std::fabs(sc.x * sr.drawScale.x);
  p.ey = k / p.ppu * std::fabs(sc.y * sr.drawScale.y);
  if (!(p.ex > 0) || !(p.ey > 0)) return false;
  p.fx = sr.flipX != (sc.x < 0);
  p.fy = sr.flipY != (sc.y < 0);
  const float fw = static_cast<float>(f.w), fh = static_cast<float>(f.h);
  p.tiled = sr.drawMode == SpriteDrawMode::Tiled;
  // The drawn area in texels, and the pivot inside it from its bottom-left.
  p.aw = fw;
  p.ah = fh;
  p.pv = f.pivot;
  if (p.tiled) {
    p.aw = sr.size.x * p.ppu;
    p.ah = sr.size.y * p.ppu;
    if (!(p.aw > 0) || !(p.ah > 0)) return false;
    p.pv = {f.pivot.x / fw * p.aw, f.pivot.y / fh * p.ah};
  }
  const float pvx = p.fx ? p.aw - p.pv.x : p.pv.x, pvy = p.fy ? p.ah - p.pv.y : p.pv.y;
  p.P = cam.WorldToScreen(pos);
  p.left = p.P.x - pvx * p.ex;
  p.top = p.P.y - (p.ah - pvy) * p.ey;
  p.width = p.aw * p.ex;
  p.height = p.ah * p.ey;
  p.turned = std::fmod(p.rot, 360.0f) != 0.0f;
  return true;
}

// True when the sprite, drawn first, leaves no pixel of the picture unpainted and none showing
// through: unturned, at full alpha, of an opaque frame, over the whole view, drawn whole.
bool RenderSystem::CoversView(const Camera& cam, const SpriteRenderer& sr, const SpriteFrame& f) {
  Placement p;
  if (!Place(cam, sr, f, p) || p.turned || ToSDL(sr.color).a != 255) return false;
  if (p.tiled) {
    const float fw = static_cast<float>(f.w), fh = static_cast<float>(f.h);
    // Spans may leave gaps. The extra frame on each axis allows for a texture offset, so this
    // estimate is never below the piece count that DrawSprite checks against the same limit.
    if (!sr.spans.empty() || std::ceil(p.aw / fw + 1) * std::ceil(p.ah / fh + 1) > kMaxTilePieces) return false;
  }
  const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // Whole pixels: the copies start and end at rounded edges.
  if (std::lround(p.left) > 0 || std::lround(p.top) > 0 || std::lround(p.left + p.width) < sw ||
      std::lround(p.top + p.height) < sh)
    return false;
  // Without a texture DrawSprite paints nothing, so the clear would still be needed.
  return painter_->SheetTexture(f.sheet) && painter_->Opaque(f);
}

// A sprite in named steps: placed, culled, its picture drawn, then laid over by its fill.
void RenderSystem::DrawSprite(const Camera& cam, SpriteRenderer& sr, const SpriteFrame& f) {
  Placement p;
  if (!Place(cam, sr, f, p)) return;
  if (OffScreen(p)) {
    ++stats_.spritesCulled;
    return;
  }
  SDL_Texture* tex = painter_->SheetTexture(f.sheet);
  if (!tex) return;
  const SDL_Color c = ToSDL(sr.color);
  ++stats_.spritesDrawn;
  if (c.a == 0) return;
  DrawPicture(sr, f, p, {tex, c, false});
  const SDL_Color fill = ToSDL(sr.fill);
  if (fill.a == 0) return;
  if (SDL_Texture* white = painter_->FilledSheetTexture(f.sheet))
    DrawPicture(sr, f, p, {white, {fill.r, fill.g, fill.b, static_cast<Uint8>(fill.a * c.a / 255)}, true});
}

// Wholly outside the screen; a turned sprite by the circle any rotation stays inside.
bool RenderSystem::OffScreen(const Placement& p) {
  float x0 = p.left, y0 = p.top, x1 = p.left + p.width, y1 = p.top + p.height;
  if (p.turned) {
    const float dx = std::max(p.P.x - x0, x1 - p.P.x), dy = std::max(p.P.y - y0, y1 - p.P.y);
    const float r = std::sqrt(dx * dx + dy * dy);
    x0 = p.P.x - r, x1 = p.P.x + r, y0 = p.P.y - r, y1 = p.P.y + r;
  }
  const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  return x1 <= 0 || y1 <= 0 || x0 >= sw || y0 >= sh;
}

// The frame once over its area, or repeated over it when tiled or offset.
void RenderSystem::DrawPicture(const SpriteRenderer& sr, const SpriteFrame& f, const Placement& p, const Ink& ink) {
  SDL_SetTextureColorMod(ink.tex, ink.c.r, ink.c.g, ink.c.b);
  SDL_SetTextureAlphaMod(ink.tex, ink.c.a);
  const Vec2 off = sr.material().mainTextureOffset();
  const float u0 = Frac(off.x) * static_cast<float>(f.w), v0 = Frac(off.y) * static_cast<float>(f.h);
  if (!p.tiled && u0 == 0 && v0 == 0)
    DrawWhole(f, p, ink);
  else
    DrawRepeated(sr, f, p, ink, u0, v0);
}

void RenderSystem::DrawWhole(const SpriteFrame& f, const Placement& p, const Ink& ink) {
  const SDL_Rect src{f.x, f.y, f.w, f.h};
  const SDL_FRect dst{p.left, p.top, p.width, p.height};
  if (!p.turned) {
    painter_->Blit(ink.tex, f.sheet, src, dst, ink.c, p.fx, p.fy, ink.filled);
    return;
  }
  const SDL_FPoint centre{p.P.x - p.left, p.P.y - p.top};
  SDL_RenderCopyExF(renderer_, ink.tex, &src, &dst, -static_cast<double>(p.rot), &centre, Flip(p));
}

SDL_RendererFlip RenderSystem::Flip(const Placement& p) {
  return static_cast<SDL_RendererFlip>((p.fx ? SDL_FLIP_HORIZONTAL : 0) | (p.fy ? SDL_FLIP_VERTICAL : 0));
}

// Repeating: the area shows texel (x + u0) mod w across and (y + v0) mod h up, so it is cut
// into pieces along the frame's edges; each piece turns about the same pivot.
void RenderSystem::DrawRepeated(const SpriteRenderer& sr, const SpriteFrame& f, const Placement& p, const Ink& ink, float u0,
                                float v0) {
  const float fw = static_cast<float>(f.w), fh = static_cast<float>(f.h);
  const float cols = std::ceil((p.aw + u0) / fw), rows = std::ceil((p.ah + v0) / fh);
  if (cols * rows > kMaxTilePieces) {
    if (!warnedTiles_) Log::Warn("sprite '" + sr.sprite.name + "' on '" + sr.gameObject()->Path() + "': too many tiles to draw");
    warnedTiles_ = true;
    return;
  }
  const std::vector<std::pair<float, float>> spans = SpansAcross(sr, p);
  for (float x = 0; x < p.aw - 1e-4f;) {
    const float tx = x == 0 ? u0 : 0;
    const float segx = std::min(fw - tx, p.aw - x);
    if (sr.spans.empty()) {
      DrawColumn(f, p, ink, {x, tx, segx}, v0);
    } else {
      for (const auto& [from, to] : spans) {
        const float a = std::max(x, from), b = std::min(x + segx, to);
        if (b - a > 1e-4f) DrawColumn(f, p, ink, {a, tx + (a - x), b - a}, v0);
      }
    }
    x += segx;
  }
}

// The spans in area texels from the left (the pivot at pv.x), in order and not overlapping,
// so no part is blended twice.
std::vector<std::pair<float, float>> RenderSystem::SpansAcross(const SpriteRenderer& sr, const Placement& p) {
  std::vector<std::pair<float, float>> spans;
  for (const Vec2& s : sr.spans) spans.emplace_back(p.pv.x + std::min(s.x, s.y) * p.ppu, p.pv.x + std::max(s.x, s.y) * p.ppu);
  std::sort(spans.begin(), spans.end());
  // Each starts where the ones before it reach at the farthest (not just the last: that one
  // may lie inside an earlier one).
  for (size_t i = 1; i < spans.size(); ++i) {
    spans[i].first = std::max(spans[i].first, spans[i - 1].second);
    spans[i].second = std::max(spans[i].second, spans[i].first);
  }
  return spans;
}

// One column of pieces: area texels [x, x + w) across, frame texels from tx.
void RenderSystem::DrawColumn(const SpriteFrame& f, const Placement& p, const Ink& ink, Column col, float v0) {
  const float fh = static_cast<float>(f.h);
  const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  for (float y = 0; y < p.ah - 1e-4f;) {
    const float ty = y == 0 ? v0 : 0;  // texels from the frame's bottom
    const float segy = std::min(fh - ty, p.ah - y);
    const float lx = p.fx ? p.aw - (col.x + col.w) : col.x;
    const float ly = p.fy ? p.ah - (y + segy) : y;
    const SDL_FRect dst{p.left + lx * p.ex, p.top + (p.ah - (ly + segy)) * p.ey, col.w * p.ex, segy * p.ey};
    if (!p.turned) {
      if (!(dst.x + dst.w <= 0 || dst.y + dst.h <= 0 || dst.x >= sw || dst.y >= sh))
        painter_->BlitPart(ink.tex, f, col.tx, fh - ty - segy, col.tx + col.w, fh - ty, dst, p.ex, p.ey, ink.c, p.fx, p.fy,
                           ink.filled);
    } else {
      const int sx0 = static_cast<int>(std::lround(col.tx)),
                sx1 = std::max(sx0 + 1, static_cast<int>(std::lround(col.tx + col.w)));
      const int sy0 = static_cast<int>(std::lround(fh - ty - segy)),
                sy1 = std::max(sy0 + 1, static_cast<int>(std::lround(fh - ty)));
      const SDL_Rect src{f.x + sx0, f.y + sy0, std::min(sx1, f.w) - sx0, std::min(sy1, f.h) - sy0};
      const SDL_FPoint centre{p.P.x - dst.x, p.P.y - dst.y};
      if (src.w > 0 && src.h > 0)
        SDL_RenderCopyExF(renderer_, ink.tex, &src, &dst, -static_cast<double>(p.rot), &centre, Flip(p));
    }
    y += segy;
  }
}

void RenderSystem::DrawGizmos(const Camera* cam) {
  gizmoLines_.clear();
  Gizmos::BeginCollecting(&gizmoLines_);
  for (GameObject* root : engine_.RootObjects())
    ForEachActive(root, [this](GameObject* go) {
      // Goes by index and reads the size anew each time, so a call-back that adds a component does
      // not upset the loop.
      for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (c->IsActiveAndEnabled()) engine_.Call(c, "OnDrawGizmos", [c] { c->OnDrawGizmos(); });
      }
    });
  Gizmos::EndCollecting();
  stats_.gizmoLines = static_cast<int>(gizmoLines_.size());
  // Without a camera the call-backs still run and their lines are counted, but there is no way to
  // place them on the screen.
  if (!cam) return;
  for (const GizmoLine& l : gizmoLines_) painter_->DrawLine(cam->WorldToScreen(l.a), cam->WorldToScreen(l.b), l.color);
}

Picture RenderSystem::Capture() {
  // The pixels are read before any present, since SDL does not promise what the back buffer holds
  // afterwards. A failed read gives an empty Picture, which SaveScreenshot tests for.
  Render();
  Picture p;
  SDL_GetRendererOutputSize(renderer_, &p.width, &p.height);
  p.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4) != 0) {
    Log::Error(std::string("cannot read the picture back: ") + SDL_GetError());
    return {};
  }
  return p;
}

bool RenderSystem::SaveScreenshot(const std::string& pngPath) {
  Picture p = Capture();
  if (p.rgba.empty()) return false;
  // The surface borrows p's pixels without copying them, so p must outlive it; freeing the surface
  // leaves them alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.width, p.height, 32, p.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::Error("screenshot " + pngPath + ": " + SDL_GetError());
    return false;
  }
  const bool ok = IMG_SavePNG(s, pngPath.c_str()) == 0;
  if (!ok) Log::Error("screenshot " + pngPath + ": cannot write: " + IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace td

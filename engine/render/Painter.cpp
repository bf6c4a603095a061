/*
 * Draws sprite frames, rectangles, lines and text through an SDL renderer, keeping what it makes
 * in caches: sheet textures, opaque flags, ready-scaled copies, fonts and composed texts. Sprites
 * go from DrawFrame to Blit, which on a software renderer asks Scaled for a copy at the final size
 * and lays it down by bands of rows. Text goes through Font, Composed and, when coloured or
 * outlined, Inked. EndFrame belongs at the end of each frame: it advances the counter that dates
 * scaled copies and texts, and destroys those long unused.
 */
#include "engine/render/Painter.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteLibrary.h"

namespace td {
namespace {
// Serves the scaled copies as well as the texts.
constexpr long long kTextKeepFrames = 120;
// Not a hard cap: texts may be added past it during a frame, and EndFrame then trims harder.
constexpr size_t kTextCacheLimit = 512;
// The software renderer blends unscaled, unflipped copies quickly (run-length coded alpha) but
// scaled or flipped ones pixel by pixel, ten times slower; frames drawn at another size are
// kept ready-scaled, within this many pixels in all.
constexpr long long kScaledPixelLimit = 8LL << 20;
constexpr int kScaledSideLimit = 4096;  // a full-HD view of a background scaled up 1.4 times is 2200 wide

// Clamps before rounding, so a value out of range cannot wrap round in the byte: 1.5 gives 255,
// and 0.5 gives lround(127.5) = 128.
Uint8 Channel(float v) {
  const float c = v < 0 ? 0 : v > 1 ? 1 : v;
  return static_cast<Uint8>(std::lround(c * 255.0f));
}
}  // namespace

SDL_Color ToSDL(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Painter::Painter(SDL_Renderer* renderer, std::vector<std::string> fontDirs, bool linearFiltering)
    : renderer_(renderer), fontDirs_(std::move(fontDirs)), linear_(linearFiltering) {
  SDL_RendererInfo info{};
  // If the query fails, software_ is false and drawing goes straight through SDL's own scaling.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (software_) {
    // What it draws into: the offscreen picture or the window's surface.
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
      SDL_QueryTexture(target, &nativeFormat_, nullptr, nullptr, nullptr);
    else if (SDL_Window* w = SDL_RenderGetWindow(renderer_))
      nativeFormat_ = SDL_GetWindowPixelFormat(w);
    else
      nativeFormat_ = SDL_PIXELFORMAT_ARGB8888;
    if (nativeFormat_ == SDL_PIXELFORMAT_RGB888) nativeFormat_ = SDL_PIXELFORMAT_ARGB8888;  // the same layout, with alpha
    // Only these two layouts are converted to; with UNKNOWN, MakeTexture hands surfaces to SDL as
    // they are.
    if (nativeFormat_ != SDL_PIXELFORMAT_ARGB8888 && nativeFormat_ != SDL_PIXELFORMAT_ABGR8888)
      nativeFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  }
  // Pictures can still be drawn without SDL_ttf: Font then returns null, and text calls that need
  // a font report false.
  ttf_ = TTF_Init() == 0;
  if (!ttf_) Log::Error(std::string("text cannot be drawn: ") + TTF_GetError());
  // SDL's default draw mode ignores alpha; this lets FillRect and DrawLine blend.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Must run while the renderer still exists, since the textures belong to it; the renderer itself
// is not destroyed here. Fonts are closed before TTF_Quit, and their bytes, held in the same
// entries, go only after this body has run.
Painter::~Painter() {
  for (auto& [id, t] : sheets_) SDL_DestroyTexture(t);
  for (auto& [id, t] : filledSheets_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [k, t] : texts_) {
    SDL_DestroyTexture(t.texture);
    if (t.inked) SDL_DestroyTexture(t.inked);
  }
  for (auto& [k, t] : scaled_) SDL_DestroyTexture(t.texture);
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
  if (ttf_) TTF_Quit();
}

// Finds or makes the texture of a whole sheet, keyed by the sheet's id rather than its index.
// Gives null without a library, for an index out of range, or when making it failed.
SDL_Texture* Painter::SheetTexture(int sheetIndex) {
  if (!library_ || sheetIndex < 0 || static_cast<size_t>(sheetIndex) >= library_->SheetCount()) return nullptr;
  const SpriteSheet& sheet = library_->Sheet(sheetIndex);
  auto it = sheets_.find(sheet.id);
  if (it != sheets_.end()) return it->second;
  SDL_Texture* t = MakeTexture(sheet.image);
  if (!t) {
    Log::Error(sheet.file + ": cannot make a texture: " + SDL_GetError());
  } else {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  sheets_[sheet.id] = t;  // a failure is remembered too: one message, not one a frame
  return t;
}

namespace {
// RGBA32 keeps its bytes in that order whatever the machine: the first three of each pixel go white.
void Whiten(SDL_Surface* s) {
  // Rows are stepped by pitch, which may be more than 4 * w. Alpha is left alone, so the shape
  // survives.
  for (int y = 0; y < s->h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
  }
}
}  // namespace

// Gives the sheet's silhouette, white with the sheet's own alpha, so that a colour mod paints it
// in one flat colour. It whitens a converted copy, leaving the library's image as it was, and
// remembers a failure as null.
SDL_Texture* Painter::FilledSheetTexture(int sheetIndex) {
  if (!library_ || sheetIndex < 0 || static_cast<size_t>(sheetIndex) >= library_->SheetCount()) return nullptr;
  const SpriteSheet& sheet = library_->Sheet(sheetIndex);
  auto it = filledSheets_.find(sheet.id);
  if (it != filledSheets_.end()) return it->second;
  SDL_Texture* t = nullptr;
  if (SDL_Surface* white = sheet.image ? SDL_ConvertSurfaceFormat(sheet.image, SDL_PIXELFORMAT_RGBA32, 0) : nullptr) {
    Whiten(white);
    t = MakeTexture(white);
    SDL_FreeSurface(white);
  }
  if (!t) {
    Log::Error(sheet.file + ": cannot make a filled texture: " + SDL_GetError());
  } else {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  filledSheets_[sheet.id] = t;
  return t;
}

// Tells whether every pixel of the frame has full alpha. The rectangle is scanned once, up to the
// first pixel below 255, and the answer kept by sheet id and rectangle. A missing image, another
// pixel format or a frame reaching outside the sheet counts as not opaque.
bool Painter::Opaque(const SpriteFrame& f) {
  if (!library_ || f.sheet < 0 || static_cast<size_t>(f.sheet) >= library_->SheetCount()) return false;
  const SpriteSheet& sheet = library_->Sheet(f.sheet);
  const auto key = std::make_tuple(sheet.id, f.x, f.y, f.w, f.h);
  if (auto it = opaque_.find(key); it != opaque_.end()) return it->second;
  const SDL_Surface* s = sheet.image;
  // The bounds must hold before the scan, because the loops index the pixels directly.
  bool opaque = s && s->format->format == SDL_PIXELFORMAT_RGBA32 && f.x >= 0 && f.y >= 0 && f.w > 0 && f.h > 0 &&
                f.x + f.w <= s->w && f.y + f.h <= s->h;
  for (int y = f.y; opaque && y < f.y + f.h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int x = f.x; opaque && x < f.x + f.w; ++x) opaque = row[4 * x + 3] == 255;  // RGBA32: alpha is the fourth byte
  }
  opaque_.emplace(key, opaque);
  return opaque;
}

void Painter::DrawFrame(const SpriteFrame& frame, const SDL_FRect& dst, Color tint, bool flipX, bool flipY) {
  SDL_Texture* tex = SheetTexture(frame.sheet);
  if (!tex || dst.w <= 0 || dst.h <= 0) return;
  const SDL_Color c = ToSDL(tint);
  // A tint that rounds to alpha 0 stops here, before it can take up room among the scaled copies.
  if (c.a == 0) return;
  Blit(tex, frame.sheet, SDL_Rect{frame.x, frame.y, frame.w, frame.h}, dst, c, flipX, flipY);
}

// Copies src to dst, tinted by c and flipped as asked. On a software renderer a scaled or flipped
// copy comes ready-made from Scaled; if that gives null, a side is over the limit or the size
// already fits, the SDL copy at the end does the work.
void Painter::Blit(SDL_Texture* tex, int sheetIndex, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color c, bool flipX,
                   bool flipY, bool filled) {
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (software_) {
    // The edges are rounded and the size taken from their difference, so neighbours that share an
    // edge meet without a gap. From x = 10.4 with width 5.2 the edges are 10 and 16, giving a
    // width of 6.
    const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
    const int w = static_cast<int>(std::lround(dst.x + dst.w)) - x0, h = static_cast<int>(std::lround(dst.y + dst.h)) - y0;
    if (w <= 0 || h <= 0) return;
    if ((w != src.w || h != src.h || flip != 0) && w <= kScaledSideLimit && h <= kScaledSideLimit)
      if (const ScaledEntry* ready = Scaled(sheetIndex, src, w, h, flipX, flipY, filled)) {
        // The flip is already in the ready copy, so none is applied here.
        CopyBanded(ready->texture, ready->bands, SDL_Rect{0, 0, w, h}, SDL_Rect{x0, y0, w, h}, c);
        return;
      }
  }
  SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(tex, c.a);
  if (flip == 0)
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
  else
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// Draws the part x0 to x1 by y0 to y1 of a frame, in texels from the frame's corner, into dst.
// texelW and texelH are the drawn pixels per texel and set the size of the whole scaled frame the
// part is cut from, so parts drawn at one scale share a single cached copy.
void Painter::BlitPart(SDL_Texture* tex, const SpriteFrame& f, float x0, float y0, float x1, float y1, const SDL_FRect& dst,
                       float texelW, float texelH, SDL_Color c, bool flipX, bool flipY, bool filled) {
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (software_) {
    // Cut from the whole frame made ready at this scale, one pixel to one pixel.
    const int W = static_cast<int>(std::lround(static_cast<float>(f.w) * texelW));
    const int H = static_cast<int>(std::lround(static_cast<float>(f.h) * texelH));
    if (W > 0 && H > 0 && W <= kScaledSideLimit && H <= kScaledSideLimit)
      if (const ScaledEntry* ready = Scaled(f.sheet, SDL_Rect{f.x, f.y, f.w, f.h}, W, H, flipX, flipY, filled)) {
        const float fw = static_cast<float>(f.w), fh = static_cast<float>(f.h);
        // The ready copy is already flipped, so the part is looked up mirrored: in a frame 16
        // wide, texels 2 to 5 start at 16 - 5 = 11.
        const float a = flipX ? fw - x1 : x0, b = flipY ? fh - y1 : y0;
        const int X0 = static_cast<int>(std::lround(dst.x)), Y0 = static_cast<int>(std::lround(dst.y));
        const int w = static_cast<int>(std::lround(dst.x + dst.w)) - X0, h = static_cast<int>(std::lround(dst.y + dst.h)) - Y0;
        if (w <= 0 || h <= 0) return;
        // Turns texels into pixels of the scaled copy: with W = 32 for a frame 16 wide, 11 becomes
        // 22. The clamp leaves at least one column and one row to cut.
        const int sx = std::clamp(static_cast<int>(std::lround(a * static_cast<float>(W) / fw)), 0, W - 1);
        const int sy = std::clamp(static_cast<int>(std::lround(b * static_cast<float>(H) / fh)), 0, H - 1);
        // Rounding may ask for a pixel more than the picture has left: the last column or row
        // is drawn again there, rather than the whole piece stretched (a slow copy).
        const int cw = std::min(w, W - sx), ch = std::min(h, H - sy);
        CopyBanded(ready->texture, ready->bands, SDL_Rect{sx, sy, cw, ch}, SDL_Rect{X0, Y0, cw, ch}, c);
        // With W = 32, sx = 22 and w = 11, cw is 10 and column 31 fills the pixel left over. The
        // corner lies outside both strips and needs its own copy.
        if (w > cw) CopyBanded(ready->texture, ready->bands, SDL_Rect{W - 1, sy, 1, ch}, SDL_Rect{X0 + cw, Y0, w - cw, ch}, c);
        if (h > ch) CopyBanded(ready->texture, ready->bands, SDL_Rect{sx, H - 1, cw, 1}, SDL_Rect{X0, Y0 + ch, cw, h - ch}, c);
        if (w > cw && h > ch)
          CopyBanded(ready->texture, ready->bands, SDL_Rect{W - 1, H - 1, 1, 1}, SDL_Rect{X0 + cw, Y0 + ch, w - cw, h - ch}, c);
        return;
      }
  }
  // Without a ready copy the part is rounded to whole texels, at least one each way, then cut at
  // the frame's right and bottom edges so that it takes nothing from a neighbouring sprite. A part
  // starting at or past those edges comes out empty and is not drawn.
  const int sx0 = static_cast<int>(std::lround(x0)), sx1 = std::max(sx0 + 1, static_cast<int>(std::lround(x1)));
  const int sy0 = static_cast<int>(std::lround(y0)), sy1 = std::max(sy0 + 1, static_cast<int>(std::lround(y1)));
  const SDL_Rect src{f.x + sx0, f.y + sy0, std::min(sx1, f.w) - sx0, std::min(sy1, f.h) - sy0};
  if (src.w <= 0 || src.h <= 0) return;
  SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(tex, c.a);
  if (flip == 0)
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
  else
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// Splits a picture into runs of rows that are wholly clear, wholly opaque or neither, in order
// from the top and without gaps; y1 is one past the last row. Two clear rows and then two opaque
// ones give {0, 2, Clear} and {2, 4, Solid}. The surface must be RGBA32.
std::vector<Painter::Band> Painter::FindBands(const SDL_Surface* s) {
  std::vector<Band> bands;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    bool clear = true, opaque = true;
    // The scan of a row stops once it is known to be mixed.
    for (int x = 0; x < s->w && (clear || opaque); ++x) {
      const uint8_t a = row[4 * x + 3];  // RGBA32: alpha is the fourth byte
      clear = clear && a == 0;
      opaque = opaque && a == 255;
    }
    const Band::Kind kind = clear ? Band::Clear : opaque ? Band::Solid : Band::Mixed;
    if (!bands.empty() && bands.back().kind == kind)
      bands.back().y1 = y + 1;
    else
      bands.push_back({y, y + 1, kind});
  }
  return bands;
}

// Copies src to dst using the texture's bands: clear rows are skipped, and opaque ones may go
// without blending. Bands match source rows to target rows one for one, so without bands, or when
// the sizes differ, the whole piece goes to SDL in one copy.
void Painter::CopyBanded(SDL_Texture* t, const std::vector<Band>& bands, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color c) {
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
  if (bands.empty() || src.w != dst.w || src.h != dst.h) {
    SDL_RenderCopy(renderer_, t, &src, &dst);
    return;
  }
  // Opaque rows drawn untinted at full alpha replace what is under them: a plain copy.
  const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  // y is the first source row not yet dealt with. For rows 3 up to 8 and bands 0 to 5 and 5 to 10,
  // the copies take 3 to 5 and 5 to 8.
  int y = src.y;
  const int end = src.y + src.h;
  for (const Band& b : bands) {
    if (b.y1 <= y) continue;
    if (b.y0 >= end) break;
    const int y1 = std::min(b.y1, end);
    if (b.kind != Band::Clear) {
      const SDL_Rect from{src.x, y, src.w, y1 - y};
      const SDL_Rect to{dst.x, dst.y + (y - src.y), src.w, y1 - y};
      SDL_SetTextureBlendMode(t, plain && b.kind == Band::Solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_RenderCopy(renderer_, t, &from, &to);
    }
    y = y1;
  }
  // The next call may take the whole-copy path above, which sets no blend mode and relies on this
  // one.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
}

// Makes the texture in the target's own pixel layout when that is known, sparing the software
// renderer a format change in each copy. If the conversion or its texture fails, the surface is
// tried as it is. The caller still has to free s.
SDL_Texture* Painter::MakeTexture(SDL_Surface* s) {
  if (nativeFormat_ != SDL_PIXELFORMAT_UNKNOWN && s->format->format != nativeFormat_) {
    if (SDL_Surface* native = SDL_ConvertSurfaceFormat(s, nativeFormat_, 0)) {
      SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, native);
      SDL_FreeSurface(native);
      if (t) return t;
    }
  }
  return SDL_CreateTextureFromSurface(renderer_, s);
}

// Returns the src part of a sheet resized to w by h, flipped and whitened as asked, from the cache
// or newly made. Null tells the caller to draw by the slower path: the index is bad, the pixel
// budget is used up or SDL failed. Don't keep the pointer past EndFrame, which may erase the
// entry.
const Painter::ScaledEntry* Painter::Scaled(int sheetIndex, const SDL_Rect& src, int w, int h, bool flipX, bool flipY,
                                            bool filled) {
  if (!library_ || sheetIndex < 0 || static_cast<size_t>(sheetIndex) >= library_->SheetCount()) return nullptr;
  const SpriteSheet& sheet = library_->Sheet(sheetIndex);
  // Everything that changes the pixels must be in the key. Sheet 3, frame 0,0 of 16 by 16, drawn
  // 32 by 32 and flipped sideways, gives "3:0,0,16,16>32x32h".
  std::string key = std::to_string(sheet.id) + ':' + std::to_string(src.x) + ',' + std::to_string(src.y) + ',' +
                    std::to_string(src.w) + ',' + std::to_string(src.h) + '>' + std::to_string(w) + 'x' + std::to_string(h) +
                    (flipX ? "h" : "") + (flipY ? "v" : "") + (filled ? "f" : "");
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  const long long pixels = static_cast<long long>(w) * h;
  // Nothing is evicted to make room: a copy that does not fit is refused until EndFrame has freed
  // enough. The limit holds four copies of 1920 by 1080.
  if (scaledPixels_ + pixels > kScaledPixelLimit) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  // Nearest texel for each pixel centre, as the renderer itself would pick them.
  const auto* in = static_cast<const uint32_t*>(sheet.image->pixels);
  const int inPitch = sheet.image->pitch / 4, outPitch = out->pitch / 4;
  auto* px = static_cast<uint32_t*>(out->pixels);
  for (int y = 0; y < h; ++y) {
    // The pixel centre (y + 0.5) * src.h / h, doubled to stay in integers. With src.h = 4 and h =
    // 8, row 3 gives 28 / 16 = 1 and row 4 gives 36 / 16 = 2.
    const int sy = std::min(src.h - 1, static_cast<int>((static_cast<long long>(y) * 2 + 1) * src.h / (2LL * h)));
    const int ry = flipY ? src.h - 1 - sy : sy;
    for (int x = 0; x < w; ++x) {
      const int sx = std::min(src.w - 1, static_cast<int>((static_cast<long long>(x) * 2 + 1) * src.w / (2LL * w)));
      const int rx = flipX ? src.w - 1 - sx : sx;
      px[y * outPitch + x] = in[(src.y + ry) * inPitch + src.x + rx];
    }
  }
  if (filled) Whiten(out);
  SDL_Texture* t = MakeTexture(out);
  // Read from the RGBA32 surface before it is freed; the texture may have another layout.
  std::vector<Band> bands = FindBands(out);
  SDL_FreeSurface(out);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Counted only once the texture exists, so that what EndFrame subtracts matches what was added.
  scaledPixels_ += pixels;
  return &scaled_.emplace(std::move(key), ScaledEntry{t, pixels, frame_, std::move(bands)}).first->second;
}

void Painter::FillRect(const SDL_FRect& r, Color c) {
  const SDL_Color s = ToSDL(c);
  if (s.a == 0 || r.w <= 0 || r.h <= 0) return;
  SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
  SDL_RenderFillRectF(renderer_, &r);
}

void Painter::DrawLine(Vec2 a, Vec2 b, Color c) {
  const SDL_Color s = ToSDL(c);
  SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
  SDL_RenderDrawLineF(renderer_, a.x, a.y, b.x, b.y);
}

// Finds a font at one size, opening name.ttf from the first directory with a usable file; a file
// that can't be read or opened is logged and the next directory tried. The entry is made before
// the search, so a failure is remembered as null and later calls do not go to the disk again.
TTF_Font* Painter::Font(const std::string& name, int pixelSize) {
  auto key = std::make_pair(name, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.font;
  FontEntry& e = fonts_[key];
  if (!ttf_) return nullptr;
  // The name becomes part of a path, so one with a slash or two dots in a row is refused before
  // any directory is searched.
  const bool safeName = !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
  std::string tried;
  for (const auto& dir : fontDirs_) {
    if (!safeName) break;
    // No separator is added, so each directory must end with its own.
    const std::string path = dir + name + ".ttf";
    tried += (tried.empty() ? "" : ", ") + path;
    if (!platform::FileExists(path)) continue;
    try {
      e.bytes = platform::ReadFile(path);
    } catch (const std::exception& ex) {
      Log::Error(std::string("font '") + name + "': " + ex.what());
      continue;
    }
    if (e.bytes.empty()) {
      Log::Error(path + ": not a usable font: an empty file");
      continue;
    }
    // SDL_ttf goes on reading this memory while the font is open, so the bytes stay in the entry
    // beside it. The 1 passed below makes SDL_ttf close the stream, even when opening fails.
    SDL_RWops* rw = SDL_RWFromConstMem(e.bytes.data(), static_cast<int>(e.bytes.size()));
    e.font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (e.font) return e.font;
    Log::Error(path + ": not a usable font: " + TTF_GetError());
  }
  // Failures are cached by name and size, so without this list a missing font would be reported
  // again for each new size.
  if (std::find(missingFonts_.begin(), missingFonts_.end(), name) == missingFonts_.end()) {
    missingFonts_.push_back(name);
    Log::Error("font '" + name + "' not found" +
               (tried.empty() ? std::string(" (bad font name)") : " (looked for " + tried + ")"));
  }
  return nullptr;
}

// Returns the cached white picture of a text with its size and coverage, composing it when new.
// Font, size, wrap width, alignment and text all go into the key, so changing one makes another
// entry. Null means there is no font; an entry without a texture means rendering failed, which is
// remembered too.
Painter::TextEntry* Painter::Composed(const std::string& font, int pixelSize, const std::string& text, int wrap, Align horizontal) {
  TTF_Font* f = Font(font, std::min(pixelSize, 1000));
  if (!f) return nullptr;
  std::string key = font;
  key += '\x1f';
  key += std::to_string(pixelSize) + '\x1f' + std::to_string(wrap) + '\x1f' + std::to_string(static_cast<int>(horizontal)) +
         '\x1f' + text;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    // Alignment is a setting of the font, which other texts share, so it is set again before each
    // rendering.
    TTF_SetFontWrappedAlign(f, horizontal == Align::Start    ? TTF_WRAPPED_ALIGN_LEFT
                               : horizontal == Align::Centre ? TTF_WRAPPED_ALIGN_CENTER
                                                             : TTF_WRAPPED_ALIGN_RIGHT);
    // Rendered white and tinted when drawn, so a colour change needs no new texture.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
    TextEntry e;
    if (s) {
      ++textsComposed_;
      e.texture = MakeTexture(s);
      e.w = s->w;
      e.h = s->h;
      if (SDL_LockSurface(s) == 0) {  // kept for an outline, which may be asked for later
        // One alpha byte a pixel, rows packed without the surface's padding; Ring and Inked index
        // it as y * w + x.
        e.coverage.resize(static_cast<size_t>(e.w) * static_cast<size_t>(e.h));
        for (int y = 0; y < e.h; ++y)
          for (int x = 0; x < e.w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(*reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4),
                        s->format, &r, &g, &b, &a);
            e.coverage[static_cast<size_t>(y) * static_cast<size_t>(e.w) + static_cast<size_t>(x)] = a;
          }
        SDL_UnlockSurface(s);
      }
      SDL_FreeSurface(s);
      if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    it = texts_.emplace(std::move(key), e).first;
  }
  it->second.lastUsed = frame_;
  return &it->second;
}

int Painter::LineHeight(const std::string& font, int pixelSize) {
  TTF_Font* f = pixelSize > 0 ? Font(font, std::min(pixelSize, 1000)) : nullptr;
  return f ? TTF_FontHeight(f) : 0;
}

// Measures by composing the text, so a DrawText with the same rounded width and alignment finds it
// in the cache. False means there is no font; empty text or a size of 0 or less measures 0 by 0.
bool Painter::TextSize(const std::string& font, int pixelSize, const std::string& text, float width, Align horizontal, int& w,
                       int& h) {
  w = h = 0;
  if (text.empty() || pixelSize <= 0) return true;
  TextEntry* e = Composed(font, pixelSize, text, std::max(1, static_cast<int>(std::lround(width))), horizontal);
  if (!e) return false;
  w = e->w;
  h = e->h;
  return true;
}

// Draws text inside rect, wrapped at its width. False means only that the font is missing; text
// with nothing to show still returns true. Coloured or outlined text is drawn from Inked's
// picture, and plain white text from the composed one, which also serves, tinted, when Inked gives
// null.
bool Painter::DrawText(const std::string& font, int pixelSize, const std::string& text, const SDL_FRect& rect, Align horizontal,
                       Align vertical, Color color, Color outline, int outlinePx) {
  if (text.empty() || pixelSize <= 0) return true;
  const SDL_Color c = ToSDL(color);
  if (c.a == 0) return true;
  TextEntry* composed = Composed(font, pixelSize, text, std::max(1, static_cast<int>(std::lround(rect.w))), horizontal);
  if (!composed) return false;
  TextEntry& e = *composed;
  if (!e.texture) return true;
  // A text 40 wide in a span of 100 starting at 10 goes to 10, 40 or 70 for start, centre and end.
  auto place = [](Align a, float start, float span, float size) {
    return a == Align::Start ? start : a == Align::Centre ? start + (span - size) * 0.5f : start + span - size;
  };
  const SDL_FRect dst{std::round(place(horizontal, rect.x, rect.w, static_cast<float>(e.w))),
                      std::round(place(vertical, rect.y, rect.h, static_cast<float>(e.h))), static_cast<float>(e.w),
                      static_cast<float>(e.h)};
  const SDL_Color o = ToSDL(outline);
  // The cap limits the work in Ring, where the number of shifted copies grows with the square of
  // r.
  const int r = outlinePx > 0 && o.a > 0 ? std::min(outlinePx, 8) : 0;
  const bool plain = r == 0 && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  // With no outline a fixed zero colour is passed, so a change in the unused outline does not make
  // Inked compose again.
  if (SDL_Texture* inked = plain ? nullptr : Inked(e, c, r > 0 ? o : SDL_Color{0, 0, 0, 0}, r)) {
    const float rf = static_cast<float>(r);
    // The picture is r pixels larger on every side, so it starts r earlier to keep the letters in
    // place.
    const SDL_FRect at{dst.x - rf, dst.y - rf, dst.w + 2.0f * rf, dst.h + 2.0f * rf};
    SDL_SetTextureColorMod(inked, 255, 255, 255);
    SDL_SetTextureAlphaMod(inked, 255);
    SDL_RenderCopyF(renderer_, inked, nullptr, &at);
    return true;
  }
  SDL_SetTextureColorMod(e.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(e.texture, c.a);
  SDL_RenderCopyF(renderer_, e.texture, nullptr, &dst);
  return true;
}

// The outline's alpha: the text's copies shifted round a ring r pixels wide, each laid over the
// last at `alpha`, as a picture r pixels larger on every side.
const std::vector<uint8_t>& Painter::Ring(TextEntry& e, int r, int alpha) {
  // One ring is kept per text; another radius or alpha overwrites it, along with the vector an
  // earlier call returned.
  if (e.ringPx == r && e.ringAlpha == alpha) return e.ringCover;
  e.ringPx = r;
  e.ringAlpha = alpha;
  e.ringCover.clear();
  if (e.coverage.empty()) return e.ringCover;
  const int W = e.w + 2 * r, H = e.h + 2 * r;
  std::vector<float> keep(static_cast<size_t>(W) * static_cast<size_t>(H), 1.0f);  // what shows through
  // Scales coverage straight to opacity: alpha 255 with coverage 255 comes to 1, and such a copy
  // lets nothing through.
  const float a = static_cast<float>(alpha) / (255.0f * 255.0f);
  // What one copy lets through for each coverage value (1 where it is clear): no branch in
  // the loop, and the same products as before.
  float through[256];
  for (int v = 0; v < 256; ++v) through[v] = 1.0f - a * static_cast<float>(v);
  through[0] = 1.0f;
  // The runs of covered pixels in each row (rows[y] to rows[y + 1] in `runs`): a copy changes
  // only what lies under them, and most of a text's box is clear.
  std::vector<std::pair<int, int>> runs;
  std::vector<size_t> rows(static_cast<size_t>(e.h) + 1, 0);
  for (int y = 0; y < e.h; ++y) {
    const uint8_t* in = &e.coverage[static_cast<size_t>(y) * static_cast<size_t>(e.w)];
    for (int x = 0; x < e.w;) {
      if (!in[x]) {
        ++x;
        continue;
      }
      const int x0 = x;
      while (x < e.w && in[x]) ++x;
      runs.emplace_back(x0, x);
    }
    rows[static_cast<size_t>(y) + 1] = runs.size();
  }
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      // The + r widens the circle a little. For r = 1 the limit is 2, so all 8 neighbours count;
      // for r = 2 it is 6, which leaves out only the four corners at 8.
      if ((dx == 0 && dy == 0) || dx * dx + dy * dy > r * r + r) continue;
      for (int y = 0; y < e.h; ++y) {
        const uint8_t* in = &e.coverage[static_cast<size_t>(y) * static_cast<size_t>(e.w)];
        // dx and dy are at least -r, so adding r keeps the start at 0 or more, and the 2 * r added
        // to W and H makes room for the largest shift.
        float* out = &keep[static_cast<size_t>(y + r + dy) * static_cast<size_t>(W) + static_cast<size_t>(r + dx)];
        // What shows through stacked copies is the product of what each lets through: two at half
        // opacity leave 0.25, an outline alpha of 0.75.
        for (size_t i = rows[static_cast<size_t>(y)]; i < rows[static_cast<size_t>(y) + 1]; ++i)
          for (int x = runs[i].first; x < runs[i].second; ++x) out[x] *= through[in[x]];
      }
    }
  e.ringCover.resize(keep.size());
  for (size_t i = 0; i < keep.size(); ++i)
    e.ringCover[i] = static_cast<uint8_t>(std::lround(std::clamp(1.0f - keep[i], 0.0f, 1.0f) * 255.0f));
  return e.ringCover;
}

// The text in `colour` over its outline ring (r pixels, in `outline`; none when r is 0), one
// picture composed as the two copies would have been laid over each other.
SDL_Texture* Painter::Inked(TextEntry& e, SDL_Color colour, SDL_Color outline, int r) {
  auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  // One picture is kept per text; a change of colour, outline or radius replaces it.
  if (e.inked && e.inkPx == r && same(e.inkColour, colour) && same(e.inkOutline, outline)) return e.inked;
  if (e.inked) SDL_DestroyTexture(e.inked);
  e.inked = nullptr;
  if (e.coverage.empty()) return nullptr;
  // The text's alpha is worked into the ring, so fading text takes its outline with it: outline
  // 255 with text 128 gives 128.
  const std::vector<uint8_t>* ring = r > 0 ? &Ring(e, r, outline.a * colour.a / 255) : nullptr;
  if (ring && ring->empty()) return nullptr;
  const int W = e.w + 2 * r, H = e.h + 2 * r;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  ++textsComposed_;
  const float ca = static_cast<float>(colour.a) / (255.0f * 255.0f);
  for (int y = 0; y < H; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < W; ++x) {
      const int tx = x - r, ty = y - r;
      const bool inText = tx >= 0 && ty >= 0 && tx < e.w && ty < e.h;
      const float ta =
          inText
              ? static_cast<float>(e.coverage[static_cast<size_t>(ty) * static_cast<size_t>(e.w) + static_cast<size_t>(tx)]) * ca
              : 0.0f;
      const float ra =
          ring ? static_cast<float>((*ring)[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)]) / 255.0f
               : 0.0f;
      // With ta = 0.5 and ra = 1, under is 0.5 and out is 1, so mix takes half of each colour.
      // Dividing by out gives colours not multiplied by alpha, as SDL's blend mode expects; where
      // out is 0 mix skips the division.
      const float under = ra * (1.0f - ta), out = ta + under;
      auto mix = [&](Uint8 text, Uint8 edge) {
        return out > 0
                   ? static_cast<uint8_t>(std::lround((static_cast<float>(text) * ta + static_cast<float>(edge) * under) / out))
                   : uint8_t{0};
      };
      row[4 * x] = mix(colour.r, outline.r);
      row[4 * x + 1] = mix(colour.g, outline.g);
      row[4 * x + 2] = mix(colour.b, outline.b);
      row[4 * x + 3] = static_cast<uint8_t>(std::lround(std::clamp(out, 0.0f, 1.0f) * 255.0f));
    }
  }
  e.inked = MakeTexture(s);
  SDL_FreeSurface(s);
  if (!e.inked) return nullptr;
  SDL_SetTextureBlendMode(e.inked, SDL_BLENDMODE_BLEND);
  // Stored only once the texture exists; after a failure inked is null and the next call tries
  // again.
  e.inkPx = r;
  e.inkColour = colour;
  e.inkOutline = outline;
  return e.inked;
}

// Ages the scaled copies and texts and destroys the stale ones; sheets, opaque flags and fonts
// stay. The counter moves first, so an entry used in the frame just ended has an age of 1.
void Painter::EndFrame() {
  ++frame_;
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      // Gives the pixels back to the budget that Scaled checks.
      scaledPixels_ -= it->second.pixels;
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
  const bool full = texts_.size() > kTextCacheLimit;
  for (auto it = texts_.begin(); it != texts_.end();) {
    // In a full cache only texts used in the frame just ended, at age 1, are kept; otherwise they
    // last up to 120 frames unused.
    if (frame_ - it->second.lastUsed > (full ? 1 : kTextKeepFrames)) {
      SDL_DestroyTexture(it->second.texture);
      if (it->second.inked) SDL_DestroyTexture(it->second.inked);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace td

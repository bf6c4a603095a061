#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace td {

class SpriteLibrary;
struct SpriteFrame;

SDL_Color ToSDL(Color c);
Color Multiply(Color a, Color b);

// The drawing resources of one renderer: sheet textures (made on first use), fonts and
// rendered texts (kept while they are being drawn), and the few shapes everything is drawn with.
class Painter {
 public:
  enum class Align { Start, Centre, End };  // left/top, middle, right/bottom

  Painter(SDL_Renderer* renderer, std::vector<std::string> fontDirs, bool linearFiltering);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  void SetLibrary(const SpriteLibrary* library) { library_ = library; }
  const SpriteLibrary* library() const { return library_; }

  // The texture of a sheet of the current library; nullptr when it cannot be made.
  SDL_Texture* SheetTexture(int sheetIndex);
  // The same sheet with every pixel white at its own alpha: a tint gives a silhouette of that
  // colour (a hit flash). Made on first use.
  SDL_Texture* FilledSheetTexture(int sheetIndex);
  // Whether every pixel of the frame is fully opaque (found once per frame rectangle).
  bool Opaque(const SpriteFrame& frame);
  // A frame stretched over a screen rectangle, tinted.
  void DrawFrame(const SpriteFrame& frame, const SDL_FRect& dst, Color tint, bool flipX = false, bool flipY = false);
  // A piece of a sheet (src, in sheet pixels) onto a screen rectangle, unturned; `filled`: `sheet`
  // is the sheet's filled texture.
  void Blit(SDL_Texture* sheet, int sheetIndex, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color tint, bool flipX, bool flipY,
            bool filled = false);
  // A piece of a frame, [x0, x1) x [y0, y1) in the frame's texels from its top-left corner
  // (before flipping), onto dst; texelW and texelH are screen pixels per texel.
  void BlitPart(SDL_Texture* sheet, const SpriteFrame& frame, float x0, float y0, float x1, float y1, const SDL_FRect& dst,
                float texelW, float texelH, SDL_Color tint, bool flipX, bool flipY, bool filled = false);
  // Rows of a picture alike in alpha, so a copy can skip clear rows and copy opaque ones
  // without blending.
  struct Band {
    int y0, y1;
    enum Kind { Clear, Solid, Mixed } kind;  // Solid: every pixel opaque
  };
  static std::vector<Band> FindBands(const SDL_Surface* rgba32);
  // A texture of the picture, on the software renderer in the format it draws in, so copies
  // need no conversion of each pixel; nullptr (and the reason in SDL_GetError) when it cannot.
  SDL_Texture* MakeTexture(SDL_Surface* s);
  // An unscaled copy (src and dst the same size) of a picture with the bands found in it.
  void CopyBanded(SDL_Texture* t, const std::vector<Band>& bands, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color tint);
  void FillRect(const SDL_FRect& r, Color c);
  void DrawLine(Vec2 a, Vec2 b, Color c);
  // Text in a font by name ("DejaVuSans-Bold"), `pixelSize` high, wrapped to the rectangle's
  // width and placed in it by the alignments, with an outline `outlinePx` wide behind it when
  // that is above 0. Returns false when the font is missing.
  bool DrawText(const std::string& font, int pixelSize, const std::string& text, const SDL_FRect& rect, Align horizontal,
                Align vertical, Color color, Color outline = {0, 0, 0, 0}, int outlinePx = 0);

  // The size a text takes drawn as DrawText draws it in a rectangle `width` wide (0 x 0 for
  // none); false when the font is missing. What it renders is kept for the drawing.
  bool TextSize(const std::string& font, int pixelSize, const std::string& text, float width, Align horizontal, int& w, int& h);

  // The height of one line of text in that font and size; 0 when the font is missing.
  int LineHeight(const std::string& font, int pixelSize);

  // Opens a font at a size ahead of its first text; false when it is missing.
  bool PrepareFont(const std::string& font, int pixelSize) { return Font(font, std::min(pixelSize, 1000)) != nullptr; }

  // Drops rendered texts not drawn for a while; call once per frame.
  void EndFrame();
  size_t CachedTextCount() const { return texts_.size(); }
  bool HasSheetTexture(uint64_t sheetId) const { return sheets_.count(sheetId) > 0; }
  size_t OpenFontCount() const { return fonts_.size(); }
  size_t CachedScaledCount() const { return scaled_.size(); }
  // How many times a text's picture was rendered or composed (each a new string, size, colour
  // or outline); drawing the same text again adds nothing.
  long long TextsComposed() const { return textsComposed_; }
  bool software() const { return software_; }

 private:
  struct FontEntry {
    TTF_Font* font = nullptr;
    std::vector<uint8_t> bytes;  // the font reads from here for as long as it lives
  };
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    long long lastUsed = 0;
    std::vector<uint8_t> coverage;  // the text's alpha, w x h, for its outline
    // The outline ring's alpha for one width and alpha, (w + 2 ringPx) x (h + 2 ringPx).
    std::vector<uint8_t> ringCover;
    int ringPx = 0, ringAlpha = -1;
    // The text in its colour over its outline, composed once for those colours and that width,
    // so a frame draws it in one untinted copy (the software renderer's quick kind).
    SDL_Texture* inked = nullptr;
    SDL_Color inkColour{0, 0, 0, 0}, inkOutline{0, 0, 0, 0};
    int inkPx = -1;
  };
  TextEntry* Composed(const std::string& font, int pixelSize, const std::string& text, int wrap, Align horizontal);
  const std::vector<uint8_t>& Ring(TextEntry& e, int px, int alpha);
  SDL_Texture* Inked(TextEntry& e, SDL_Color colour, SDL_Color outline, int px);
  struct ScaledEntry {
    SDL_Texture* texture = nullptr;
    long long pixels = 0;
    long long lastUsed = 0;
    std::vector<Band> bands;
  };
  TTF_Font* Font(const std::string& name, int pixelSize);
  const ScaledEntry* Scaled(int sheetIndex, const SDL_Rect& src, int w, int h, bool flipX, bool flipY, bool filled);

  SDL_Renderer* renderer_;
  std::vector<std::string> fontDirs_;
  bool linear_;
  bool ttf_ = false;
  const SpriteLibrary* library_ = nullptr;
  std::unordered_map<uint64_t, SDL_Texture*> sheets_;
  std::unordered_map<uint64_t, SDL_Texture*> filledSheets_;
  std::map<std::pair<std::string, int>, FontEntry> fonts_;
  std::unordered_map<std::string, TextEntry> texts_;
  std::unordered_map<std::string, ScaledEntry> scaled_;
  std::map<std::tuple<uint64_t, int, int, int, int>, bool> opaque_;
  long long scaledPixels_ = 0;
  bool software_ = false;
  Uint32 nativeFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::vector<std::string> missingFonts_;
  long long frame_ = 0;
  long long textsComposed_ = 0;
};

}  // namespace td

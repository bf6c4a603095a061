#pragma once
#include <string>
#include <vector>

#include "tools/artgen/Image.h"
#include "tools/artgen/Look.h"
#include "tools/artgen/Sheet.h"

namespace td::artgen {

// Each sheet is drawn by its own function; the sheet names are the file names.
void DrawPlayer(Sheet& sheet);
void DrawTiles(TileSheet& sheet, Look look);
void DrawItems(Sheet& sheet);
void DrawEffects(Sheet& sheet);
void DrawEnemies(Sheet& sheet);
void DrawBoss(Sheet& sheet);
void DrawUi(Sheet& sheet);
void DrawAds(Sheet& sheet);
void DrawMenus(Sheet& sheet);
void DrawScenery(Sheet& sheet);
// The parallax backdrop of a look, 512 x 256, repeating sideways.
Image DrawBackground(Look look = Look::Meadow);
// The application icon, square, at one of the sizes the desktop asks for.
Image DrawIcon(int size);

// Shared pictures: the HUD and menus show the same hearts, stars and coin as the level.
Image DrawHeart(int size, bool full);
Image DrawStar(int size, bool full);
Image DrawCoinIcon(int size);
// The toad boss in a given skin (frame 0, 1 idle, 2 jump); 96 x 88, facing left.
Image DrawToad(int frame, const Ramp& skin);

// Outlines a separately drawn part and lays it over dst, so parts keep their own contour.
void PasteOutlined(Image& dst, Image part, Rgba ink);

}  // namespace td::artgen

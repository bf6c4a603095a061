#pragma once
#include <SDL.h>

#include <string>

#include "engine/render/Painter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

// What the UI system's own files (drawing and input, focus navigation, the screen report)
// share: where an object's rectangle is, and the size a text is drawn at.
namespace td::uilayout {

bool HasCanvasAbove(const GameObject* go);
// The outermost canvas at or above the object; nullptr for none.
const Canvas* RootCanvasOf(const GameObject* go);
// The whole screen in the canvas's units.
UIRect CanvasRect(const Canvas& c);
// Canvas units (y up) to screen pixels from the top-left, at the canvas's scale factor.
SDL_FRect ToScreen(const UIRect& r, float scale);
UIRect RectOfObject(const GameObject* go);
bool IsUnder(const GameObject* go, const GameObject* ancestor);

inline Painter::Align Horizontal(TextAnchor a) { return static_cast<Painter::Align>(static_cast<int>(a) % 3); }
inline Painter::Align Vertical(TextAnchor a) { return static_cast<Painter::Align>(static_cast<int>(a) / 3); }

// The size a text is drawn at: its own, or (with a best fit) the largest down to bestFitMin at
// which the shown string is no wider than its box and takes no more lines than the box holds
// (a longer translation in a button). Found once per string and box.
int FittedPixels(Text& txt, const std::string& shown, float scale, const SDL_FRect& box, Painter* painter);

}  // namespace td::uilayout

#include "engine/render/Sprite.h"

namespace td {
namespace {
SpriteNameCheck g_check = nullptr;
}
void SetSpriteNameCheck(SpriteNameCheck check) { g_check = check; }
bool SpriteNameKnown(const std::string& name) { return !g_check || g_check(name); }
}  // namespace td

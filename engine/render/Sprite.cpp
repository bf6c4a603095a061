/*
 * Passes sprite-name questions to two replaceable callbacks; with no check set every name counts
 * as known, and without an explainer a plain message is built.
 */
#include "engine/render/Sprite.h"

namespace td {
namespace {
SpriteNameCheck g_check = nullptr;
SpriteNameExplainer g_explain = nullptr;
}  // namespace
void SetSpriteNameCheck(SpriteNameCheck check) { g_check = check; }
bool SpriteNameKnown(const std::string& name) { return !g_check || g_check(name); }
void SetSpriteNameExplainer(SpriteNameExplainer explain) { g_explain = explain; }
std::string UnknownSpriteText(const std::string& name) { return g_explain ? g_explain(name) : "no sprite named '" + name + "'"; }
}  // namespace td

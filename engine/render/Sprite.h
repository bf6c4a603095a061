#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace td {

// A sprite by its frame name in the sprite sheets ("heart_full"); empty for none.
struct Sprite {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const Sprite&) const = default;
};

// Checks that a frame name exists; set by the drawing layer once the sheets are known.
using SpriteNameCheck = bool (*)(const std::string&);
void SetSpriteNameCheck(SpriteNameCheck check);
bool SpriteNameKnown(const std::string& name);
// Why a name is unknown: "no sprite named 'x'", naming the broken sheet and its fault when a
// refused sprite sheet would have held it. Set by the drawing layer with the check.
using SpriteNameExplainer = std::string (*)(const std::string&);
void SetSpriteNameExplainer(SpriteNameExplainer explain);
std::string UnknownSpriteText(const std::string& name);

template <>
struct FieldTraits<Sprite> {
  static std::string Name() { return "sprite name"; }
  static void Read(Sprite& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
      v = {};
      return;
    }
    if (!j.is_string()) throw FieldError(std::string("expected a sprite name, got ") + JsonKindName(j));
    const std::string name = j.get<std::string>();
    if (!name.empty() && !SpriteNameKnown(name)) throw FieldError(UnknownSpriteText(name));
    v.name = name;
  }
  static Json Write(const Sprite& v) { return v.name.empty() ? Json() : Json(v.name); }
};

}  // namespace td

#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace td {

// A renderer's own material: named texture offsets. The main texture ("_MainTex") offset
// shifts the sprite inside its drawn area, wrapping around, in texture units (1.0 = one width
// of the sprite frame); a scrolling background sets it every frame.
class Material {
 public:
  static constexpr const char* kMainTex = "_MainTex";
  void SetTextureOffset(const std::string& name, Vec2 offset);
  Vec2 GetTextureOffset(const std::string& name) const;  // (0, 0) until set
  Vec2 mainTextureOffset() const { return GetTextureOffset(kMainTex); }
  void SetMainTextureOffset(Vec2 offset) { SetTextureOffset(kMainTex, offset); }

 private:
  std::vector<std::pair<std::string, Vec2>> offsets_;
};

}  // namespace td

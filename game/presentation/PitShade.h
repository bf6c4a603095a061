#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

// The dark fall-off behind a level's ground, laid out from the map's ground layer when the
// scene loads, so a map edited in Tiled needs no other step: it hangs from a quarter unit below
// the lowest ground top (the outermost columns, the side walls, left out) across the whole map,
// and is drawn only over the columns where it can be seen, those with an empty cell or a tile
// that is not opaque (water, a rim) from its top edge down, a little past each side. A map
// without such a column, or without ground (no object `ground`, or one without tiles),
// switches the object's SpriteRenderer off.
class PitShade : public Behaviour {
  TD_COMPONENT(PitShade)
 public:
  std::string ground = "Ground";  // the map's ground layer (a root object of that name)
  float depth = 8;          // units the shade reaches down
  float margin = 0.125f;    // units past each side of a run: tile edges land on whole pixels
  static void Describe(Fields<PitShade>& f) {
    f.field("ground", &PitShade::ground).field("depth", &PitShade::depth).field("margin", &PitShade::margin);
  }
  void Awake() override;
};

}  // namespace td

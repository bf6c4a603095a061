#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

// The first-run setup: on the very first start of its scene it unlocks the first level, locks
// the others, clears the stars and gives 9 lives; on every start it then saves and re-reads.
class isFirstTimePlaying : public Behaviour {
  TD_COMPONENT(isFirstTimePlaying)
  static void Describe(Fields<isFirstTimePlaying>&) {}
  void Start() override;
  void SetStarsAwardedFirtsTime(int levelNumber, int numOfStars);
};

}  // namespace td

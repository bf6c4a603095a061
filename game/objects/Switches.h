#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"

namespace td {

class Rigidbody2D;
class SpriteRenderer;

// What the player sets off by walking into it: the level exit, the boss sign and the lever.

// The level exit.
class LevelDone : public Behaviour {
  TD_COMPONENT(LevelDone)
  void OnTriggerEnter2D(Collider2D* other) override;
};

// The sign that opens the boss fight.
class SignCtrl : public Behaviour {
  TD_COMPONENT(SignCtrl)
  void OnTriggerEnter2D(Collider2D* other) override;
};

// The lever that ends the boss level.
class LeverCtrl : public Behaviour {
  TD_COMPONENT(LeverCtrl)
  Ref<GameObject> dog;
  Vec2 jumpSpeed{0, 500};
  std::vector<Ref<GameObject>> stairs;
  Sprite leverPulled;
  static void Describe(Fields<LeverCtrl>& f) {
    f.field("dog", &LeverCtrl::dog)
        .field("jumpSpeed", &LeverCtrl::jumpSpeed)
        .field("stairs", &LeverCtrl::stairs)
        .field("leverPulled", &LeverCtrl::leverPulled);
  }
  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void ShowLevelCompleteMenu();

 private:
  Ref<Rigidbody2D> rb;
  Ref<SpriteRenderer> sr;
};

}  // namespace td

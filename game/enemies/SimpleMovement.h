#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

class Rigidbody2D;
class SpriteRenderer;

// Walks one way until it bumps into something solid other than the player, then turns round.
class SimpleMovement : public Behaviour {
  TD_COMPONENT(SimpleMovement)
  float speed = 0;  // its sign is the walking direction
  static void Describe(Fields<SimpleMovement>& f) { f.field("speed", &SimpleMovement::speed); }

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& other) override;

  void SetStartingDirection();
  void Move();
  void FlipOnCollision();

 private:
  Ref<Rigidbody2D> rb;
  Ref<SpriteRenderer> sr;
};

}  // namespace td

#include "game/enemies/SimpleMovement.h"

#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

namespace td {

void SimpleMovement::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
  sr = GetComponent<SpriteRenderer>();
  sr.SetLabel("sr");
  SetStartingDirection();
}

void SimpleMovement::Update() { Move(); }

// The art faces left; a walker standing still keeps whatever facing it has.
void SimpleMovement::SetStartingDirection() {
  if (speed > 0)
    sr->flipX = true;
  else if (speed < 0)
    sr->flipX = false;
}

void SimpleMovement::Move() { rb->SetVelocity({speed, rb->velocity().y}); }

void SimpleMovement::FlipOnCollision() {
  speed = -speed;
  SetStartingDirection();
}

void SimpleMovement::OnCollisionEnter2D(const Collision2D& other) {
  // The player's own handler deals with touching an enemy; the walker keeps going.
  if (other.gameObject->CompareTag("Player")) return;
  FlipOnCollision();
}

}  // namespace td

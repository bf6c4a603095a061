#include "game/enemies/EnemyPatrol.h"

#include "engine/core/Random.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Gizmos.h"
#include "engine/render/SpriteRenderer.h"

namespace td {

void EnemyPatrol::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
  sr = GetComponent<SpriteRenderer>();
  sr.SetLabel("sr");
  anim = GetComponent<Animator>();
  anim.SetLabel("anim");
  SetStartingDirection();
  canTurn = true;
}

void EnemyPatrol::Update() {
  if (turnDropped) {
    turnDropped = false;
    turnRoutine = StartRoutine((this->*turning)(originalSpeed));
  }
  Move();
  FlipOnEdges();
}

void EnemyPatrol::SetStartingDirection() { sr->flipX = speed > 0; }

void EnemyPatrol::Move() { rb->SetVelocity({speed, rb->velocity().y}); }

void EnemyPatrol::FlipOnEdges() {
  const float x = transform()->position().x;
  // The facing decides which bound counts, not the sign of speed (which is 0 while idling).
  Routine (EnemyPatrol::*turn)(float) = nullptr;
  if (sr->flipX && x >= rightBound->position().x)
    turn = &EnemyPatrol::TurnLeft;
  else if (!sr->flipX && x <= leftBound->position().x)
    turn = &EnemyPatrol::TurnRight;
  if (!turn || !canTurn) return;
  canTurn = false;
  originalSpeed = speed;
  speed = 0;
  turning = turn;
  turnRoutine = StartRoutine((this->*turn)(originalSpeed));
}

// Switching the object off drops a turn's pause; switched on again, the pause starts over at
// the next frame, or the enemy would stand at the bound for good.
void EnemyPatrol::OnDisable() {
  if (!turning) return;
  StopRoutine(turnRoutine);
  turnDropped = true;
}

Routine EnemyPatrol::TurnLeft(float speedBefore) {
  anim->SetBool("isIdle", true);
  co_await WaitForSeconds(Random::Range(minDelay, maxDelay));
  anim->SetBool("isIdle", false);
  sr->flipX = false;
  speed = -speedBefore;
  canTurn = true;
  turning = nullptr;
}

Routine EnemyPatrol::TurnRight(float speedBefore) {
  anim->SetBool("isIdle", true);
  co_await WaitForSeconds(Random::Range(minDelay, maxDelay));
  anim->SetBool("isIdle", false);
  sr->flipX = true;
  speed = -speedBefore;
  canTurn = true;
  turning = nullptr;
}

void EnemyPatrol::OnDrawGizmos() {
  if (leftBound && rightBound) Gizmos::DrawLine(leftBound->position(), rightBound->position(), {1, 0.3f, 0.3f, 1});
}

}  // namespace td

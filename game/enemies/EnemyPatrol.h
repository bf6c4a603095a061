#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

class Rigidbody2D;
class SpriteRenderer;
class Animator;

// Walks back and forth between two points, idling for a random time at each end. The sprite
// art faces left; mirrored means facing right.
class EnemyPatrol : public Behaviour {
  TD_COMPONENT(EnemyPatrol)
  Ref<Transform> leftBound;   // only x is used
  Ref<Transform> rightBound;  // only x is used
  float speed = 0;            // positive walks right, 0 while idling at an end
  float maxDelay = 0;
  float minDelay = 0;
  static void Describe(Fields<EnemyPatrol>& f) {
    f.field("leftBound", &EnemyPatrol::leftBound)
        .field("rightBound", &EnemyPatrol::rightBound)
        .field("speed", &EnemyPatrol::speed)
        .field("maxDelay", &EnemyPatrol::maxDelay)
        .field("minDelay", &EnemyPatrol::minDelay);
  }

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDrawGizmos() override;

  void SetStartingDirection();
  void Move();
  void FlipOnEdges();
  Routine TurnLeft(float speedBefore);
  Routine TurnRight(float speedBefore);

  bool CanTurn() const { return canTurn; }

 private:
  bool canTurn = false;
  Routine (EnemyPatrol::*turning)(float) = nullptr;  // the turn under way, until it ends
  RoutineId turnRoutine{};
  bool turnDropped = false;
  float originalSpeed = 0;
  Ref<Rigidbody2D> rb;
  Ref<SpriteRenderer> sr;
  Ref<Animator> anim;
};

}  // namespace td

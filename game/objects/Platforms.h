#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

class Rigidbody2D;
class SpriteRenderer;

// Shuttles between two points at a constant speed; a rider is carried as its child.
class MovingPlatform : public Behaviour {
  TD_COMPONENT(MovingPlatform)
  Ref<Transform> pos1;
  Ref<Transform> pos2;
  float speed = 1;
  Ref<Transform> startPos;
  static void Describe(Fields<MovingPlatform>& f) {
    f.field("pos1", &MovingPlatform::pos1)
        .field("pos2", &MovingPlatform::pos2)
        .field("speed", &MovingPlatform::speed)
        .field("startPos", &MovingPlatform::startPos);
  }
  void Start() override;
  void Update() override;
  void OnDrawGizmos() override;
  Vec3 NextPos() const { return nextPos; }

 private:
  Vec3 nextPos;
};

// A moving platform whose sprite faces the way it travels: mirrored from pos1 to pos2.
class MovingPlatform1 : public Behaviour {
  TD_COMPONENT(MovingPlatform1)
  Ref<Transform> pos1;
  Ref<Transform> pos2;
  float speed = 1;
  Ref<Transform> startPos;
  static void Describe(Fields<MovingPlatform1>& f) {
    f.field("pos1", &MovingPlatform1::pos1)
        .field("pos2", &MovingPlatform1::pos2)
        .field("speed", &MovingPlatform1::speed)
        .field("startPos", &MovingPlatform1::startPos);
  }
  void Start() override;
  void Update() override;
  void OnDrawGizmos() override;
  Vec3 NextPos() const { return nextPos; }

 private:
  Ref<SpriteRenderer> sr;
  Vec3 nextPos;
};

// Held in place until the player's feet land on it, then falls `droppingDelay` seconds later.
class DroppingPlatform : public Behaviour {
  TD_COMPONENT(DroppingPlatform)
  float droppingDelay = 0.5f;
  static void Describe(Fields<DroppingPlatform>& f) { f.field("droppingDelay", &DroppingPlatform::droppingDelay); }
  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void StartDropping();

 private:
  Ref<Rigidbody2D> rb;
};

// Falls `droppingDelay` seconds after the player's body touches it, then its (disabled)
// DestroyWithDelay is switched on to remove it.
class SamplePlatform : public Behaviour {
  TD_COMPONENT(SamplePlatform)
  float droppingDelay = 0.5f;
  static void Describe(Fields<SamplePlatform>& f) { f.field("droppingDelay", &SamplePlatform::droppingDelay); }
  void Start() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void StartDropping();

 private:
  // A rider is a child of the platform; it must step off before the platform is removed.
  void ReleaseRiders();
  Ref<Rigidbody2D> rb;
};

}  // namespace td

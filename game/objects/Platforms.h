#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

class Rigidbody2D;
class SpriteRenderer;

// What both moving platforms share: shuttling between pos1 and pos2 at `speed`, starting
// towards `startPos`; a rider is carried as its child (game/player/Riding.h).
class PathPlatform : public Behaviour {
 public:
  Ref<Transform> pos1;
  Ref<Transform> pos2;
  float speed = 1;
  Ref<Transform> startPos;
  template <class T>
  static void DescribePath(Fields<T>& f) {
    f.field("pos1", &T::pos1).field("pos2", &T::pos2).field("speed", &T::speed).field("startPos", &T::startPos);
  }
  void Start() override;
  void Update() override;
  void OnDrawGizmos() override;
  Vec3 NextPos() const { return nextPos; }

 protected:
  // Called when the platform stands on an end: pos1 (heading for pos2) or pos2.
  virtual void ReachedEnd(bool atPos1) {}

 private:
  Vec3 nextPos;
};

// Shuttles between two points at a constant speed.
class MovingPlatform : public PathPlatform {
  TD_COMPONENT(MovingPlatform)
  static void Describe(Fields<MovingPlatform>& f) { DescribePath(f); }
};

// A moving platform whose sprite faces the way it travels: mirrored from pos1 to pos2.
class MovingPlatform1 : public PathPlatform {
  TD_COMPONENT(MovingPlatform1)
  static void Describe(Fields<MovingPlatform1>& f) { DescribePath(f); }
  void Start() override;

 protected:
  void ReachedEnd(bool atPos1) override;

 private:
  Ref<SpriteRenderer> sr;
};

// Held in place until the player's feet land on it, then falls `droppingDelay` seconds later.
class DroppingPlatform : public Behaviour {
  TD_COMPONENT(DroppingPlatform)
  float droppingDelay = 0.5f;
  static void Describe(Fields<DroppingPlatform>& f) { f.field("droppingDelay", &DroppingPlatform::droppingDelay).range(0, 60); }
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
  // Riders step off (riding::ReleaseRiders) before the platform is removed.
  void ReleaseRiders();
  Ref<Rigidbody2D> rb;
};

}  // namespace td

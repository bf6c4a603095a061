#pragma once
#include <vector>

#include "engine/core/Fields.h"

class b2Body;

namespace td {

class Collider2D;
class PhysicsSystem;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
template <>
struct EnumNames<RigidbodyType2D> {
  static constexpr std::array<std::pair<std::string_view, RigidbodyType2D>, 3> values{
      {{"Dynamic", RigidbodyType2D::Dynamic}, {"Kinematic", RigidbodyType2D::Kinematic}, {"Static", RigidbodyType2D::Static}}};
};

// Whether the body may sleep, and how it starts: asleep, it meets nothing until something wakes
// it (a collider appearing or moving over it, a force, a velocity, a move by code), so content
// at rest until the player arrives (coins) costs nothing before then.
enum class RigidbodySleepMode2D { StartAwake = 0, StartAsleep = 1, NeverSleep = 2 };
template <>
struct EnumNames<RigidbodySleepMode2D> {
  static constexpr std::array<std::pair<std::string_view, RigidbodySleepMode2D>, 3> values{
      {{"StartAwake", RigidbodySleepMode2D::StartAwake},
       {"StartAsleep", RigidbodySleepMode2D::StartAsleep},
       {"NeverSleep", RigidbodySleepMode2D::NeverSleep}}};
};

// A Box2D body that follows its object's transform. The public fields are read from scenes and
// may be changed by code at any time; changes reach the body at the next physics step.
class Rigidbody2D : public Component {
  TD_COMPONENT(Rigidbody2D)
  Watched<RigidbodyType2D> bodyType = RigidbodyType2D::Dynamic;
  Watched<float> mass = 1.0f;  // kilograms, spread over the solid colliders of the body
  Watched<float> gravityScale = 1.0f;
  Watched<bool> fixedRotation = false;
  Watched<float> linearDrag = 0.0f;
  RigidbodySleepMode2D sleepMode = RigidbodySleepMode2D::StartAwake;  // read when the body is made
  static void Describe(Fields<Rigidbody2D>& f) {
    f.field("bodyType", &Rigidbody2D::bodyType)
        .field("mass", &Rigidbody2D::mass)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("fixedRotation", &Rigidbody2D::fixedRotation)
        .field("linearDrag", &Rigidbody2D::linearDrag)
        .field("sleepMode", &Rigidbody2D::sleepMode);
  }

  ~Rigidbody2D() override;

  // Kinematic on, or off (dynamic); the body switches at the next step.
  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  void SetKinematic(bool on) { bodyType = on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }

  // World units per second. Setting acts on the body at once (kept until the body exists).
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  // Continuous force in newtons: summed and applied during the next step only.
  void AddForce(Vec2 force);
  Vec2 pendingForce() const { return pendingForce_; }
  // Moves the body to a world position through the next step (contacts on the way count); the
  // velocity is kept.
  void MovePosition(Vec2 worldPosition);

  Vec2 position() const;  // the body's world position (the transform's before the body exists)
  // The Box2D body; null before the first step, and while the body rests on a shared one (a
  // static body that never moved, a sleeping body of triggers only).
  b2Body* body() const { return body_; }

  void Awake() final;
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsSystem;
  void Join();
  // False when a resting body can stay at rest for this change; otherwise it has its body again.
  bool LeaveRest(bool nonZero);

  PhysicsSystem* system_ = nullptr;
  size_t regIndex_ = 0;
  b2Body* body_ = nullptr;
  unsigned long long stamp_ = 0;  // transform stamp the body last agreed with
  float syncedAngle_ = 0;         // body angle (radians) the transform last agreed with
  RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
  float appliedMass_ = -1;
  bool massDirty_ = true;
  Vec2 pendingForce_;
  bool hasPendingVelocity_ = false;
  Vec2 pendingVelocity_;
  bool hasPendingAngular_ = false;
  float pendingAngular_ = 0;
  bool hasMoveTarget_ = false;
  bool awakeBeforeStep_ = true;
  Vec2 moveTarget_;
  Vec2 velocityBeforeMove_;
  // Resting on a shared body: no b2Body of its own, its fixtures on the world's shared static
  // body (static type) or on its always-sleeping one (dynamic, triggers only).
  bool shared_ = false;
  bool keepsOwnBody_ = false;    // a static body that moved once keeps a body of its own
  bool startingAsleep_ = false;  // made asleep and not yet stepped: its own new fixtures leave it so
  Vec2 sharedPos_;               // the pose it rested at (radians)
  float sharedAngle_ = 0;
  float sharedGravity_ = 0, sharedDrag_ = 0;  // what its body had when it went to rest
  bool sharedFixed_ = false;
  std::vector<Collider2D*> hosted_;  // colliders whose fixtures this body carries
  bool watching_ = false;            // resting, counted in its transform's rest watch
};

}  // namespace td

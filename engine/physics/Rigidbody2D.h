#pragma once
#include "engine/core/Fields.h"

class b2Body;

namespace td {

class Collider2D;
class PhysicsSystem;
struct BodyRecord;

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

  Rigidbody2D();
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
  b2Body* body() const;

  void Awake() final;
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsSystem;
  void Join();
  // False when a resting body can stay at rest for this change; otherwise it has its body again.
  bool LeaveRest(bool nonZero);
  // Hears its settings written (a member, not a base: a second base slows every dynamic_cast
  // that looks for a component).
  struct Heard final : SettingOwner {
    explicit Heard(Rigidbody2D* o) : of(o) {}
    void SettingChanged() override;
    Rigidbody2D* of;
  } heard_{this};

  PhysicsSystem* system_ = nullptr;
  BodyRecord* sim_ = nullptr;  // the system's bookkeeping of this body, while joined
  // What code asked of the body before the step it acts in.
  Vec2 pendingForce_;
  bool hasPendingVelocity_ = false;
  Vec2 pendingVelocity_;
  bool hasPendingAngular_ = false;
  float pendingAngular_ = 0;
  bool hasMoveTarget_ = false;
  Vec2 moveTarget_;
};

}  // namespace td

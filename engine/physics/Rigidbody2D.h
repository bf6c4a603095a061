#pragma once
#include "engine/core/Fields.h"

class b2Body;

namespace td {

class PhysicsSystem;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
template <>
struct EnumNames<RigidbodyType2D> {
  static constexpr std::array<std::pair<std::string_view, RigidbodyType2D>, 3> values{
      {{"Dynamic", RigidbodyType2D::Dynamic}, {"Kinematic", RigidbodyType2D::Kinematic}, {"Static", RigidbodyType2D::Static}}};
};

// A Box2D body that follows its object's transform. The public fields are read from scenes and
// may be changed by code at any time; changes reach the body at the next physics step.
class Rigidbody2D : public Component {
  TD_COMPONENT(Rigidbody2D)
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float mass = 1;  // kilograms, spread over the solid colliders of the body
  float gravityScale = 1;
  bool fixedRotation = false;
  float linearDrag = 0;
  static void Describe(Fields<Rigidbody2D>& f) {
    f.field("bodyType", &Rigidbody2D::bodyType)
        .field("mass", &Rigidbody2D::mass)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("fixedRotation", &Rigidbody2D::fixedRotation)
        .field("linearDrag", &Rigidbody2D::linearDrag);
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
  void AddForce(Vec2 force) { pendingForce_ += force; }
  Vec2 pendingForce() const { return pendingForce_; }
  // Moves the body to a world position through the next step (contacts on the way count); the
  // velocity is kept.
  void MovePosition(Vec2 worldPosition);

  Vec2 position() const;  // the body's world position (the transform's before the body exists)
  b2Body* body() const { return body_; }

  void Awake() final;
  void OnEnable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsSystem;
  void Join();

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
};

}  // namespace td

#include <box2d/box2d.h>

#include "engine/physics/PhysicsSystem.h"

namespace td {

const std::string& Collision2D::tag() const {
  static const std::string untagged = "Untagged";
  return gameObject ? gameObject->tag : untagged;
}

// ---- Rigidbody2D --------------------------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() {
  if (system_) system_->Leave(this, false);
}

void Rigidbody2D::Join() {
  if (system_) return;
  if (PhysicsSystem* s = PhysicsSystem::Of(*gameObject()->engine())) s->Join(this);
}

void Rigidbody2D::Awake() { Join(); }
void Rigidbody2D::OnEnable() {
  Join();
  if (system_) system_->NoteChange();
}

void Rigidbody2D::OnDisable() {
  if (system_) system_->NoteChange();
}
void Rigidbody2D::OnDestroy() {
  if (system_) system_->Leave(this, true);
}

Vec2 Rigidbody2D::velocity() const {
  if (body_) return {body_->GetLinearVelocity().x, body_->GetLinearVelocity().y};
  return hasPendingVelocity_ ? pendingVelocity_ : Vec2{};
}

// A resting body has no velocity; Box2D wakes a sleeping body only for one that is not zero, and
// a static body ignores it.
bool Rigidbody2D::LeaveRest(bool nonZero) {
  if (!shared_) return true;
  if (!nonZero || appliedType_ == RigidbodyType2D::Static || !system_) return false;
  system_->GiveOwnBody(this);
  return true;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!LeaveRest(v.x != 0 || v.y != 0)) return;
  if (body_) {
    body_->SetLinearVelocity({v.x, v.y});
    return;
  }
  pendingVelocity_ = v;
  hasPendingVelocity_ = true;
}

float Rigidbody2D::angularVelocity() const {
  if (body_) return body_->GetAngularVelocity() / kDegToRad;
  return hasPendingAngular_ ? pendingAngular_ : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!LeaveRest(degreesPerSecond != 0)) return;
  if (body_) {
    body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
    return;
  }
  pendingAngular_ = degreesPerSecond;
  hasPendingAngular_ = true;
}

void Rigidbody2D::AddForce(Vec2 force) {
  pendingForce_ += force;
  if (shared_ && system_) system_->Rouse(this);
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
  moveTarget_ = worldPosition;
  hasMoveTarget_ = true;
  if (shared_ && system_) system_->Rouse(this);
}

Vec2 Rigidbody2D::position() const {
  if (body_) return {body_->GetPosition().x, body_->GetPosition().y};
  if (shared_) return sharedPos_;
  return transform()->position().xy();
}

// ---- Collider2D ---------------------------------------------------------------------------------

Collider2D::~Collider2D() {
  if (system_) system_->Leave(this, false);
}

void Collider2D::Join() {
  if (system_) return;
  if (PhysicsSystem* s = PhysicsSystem::Of(*gameObject()->engine())) s->Join(this);
}

void Collider2D::OnEnable() {
  Join();
  if (system_) system_->NoteChange();
}

void Collider2D::OnDisable() {
  if (system_) system_->NoteChange();
}
void Collider2D::OnDestroy() {
  if (system_) system_->Leave(this, true);
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody2D>(); }

}  // namespace td

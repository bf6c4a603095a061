/*
 * Ties Rigidbody2D and Collider2D to the PhysicsSystem: they join it when enabled, a body already
 * in Awake, and from then on report setting writes and enable changes to it. Body motion goes
 * straight to the b2Body when there is one; otherwise it is kept as pending values until a body is
 * created. A body resting on a shared b2Body has none of its own, so calls that would move it
 * first ask the system to take it out of rest.
 */
#include <box2d/box2d.h>

#include "engine/physics/SystemImpl.h"

namespace td {

const std::string& Collision2D::tag() const {
  // Static because a reference is returned: a local string would be gone before the caller read
  // it.
  static const std::string untagged = "Untagged";
  return gameObject ? gameObject->tag : untagged;
}

// ---- Rigidbody2D --------------------------------------------------------------------------------

Rigidbody2D::Rigidbody2D() {
  bodyType.Own(&heard_);
  mass.Own(&heard_);
  gravityScale.Own(&heard_);
  fixedRotation.Own(&heard_);
  linearDrag.Own(&heard_);
}

void Rigidbody2D::Heard::SettingChanged() {
  // Writes made before joining go unreported; CreateBody reads the settings as they stand then.
  if (of->system_) of->system_->NoteChange(of);
}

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
  if (system_) system_->NoteChange(this);
}

void Rigidbody2D::OnDisable() {
  if (system_) system_->NoteChange(this);
}
void Rigidbody2D::OnDestroy() {
  if (system_) system_->Leave(this, true);
}

b2Body* Rigidbody2D::body() const { return sim_ ? sim_->body : nullptr; }

Vec2 Rigidbody2D::velocity() const {
  if (const b2Body* b = body()) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
  return hasPendingVelocity_ ? pendingVelocity_ : Vec2{};
}

// A resting body has no velocity; Box2D wakes a sleeping body only for one that is not zero, and
// a static body ignores it.
bool Rigidbody2D::LeaveRest(bool nonZero) {
  // The result tells the setter whether to go on: false drops the write, true means it goes to the
  // body or is kept as pending.
  if (!sim_ || !sim_->OnShared()) return true;
  if (!nonZero || sim_->appliedType == RigidbodyType2D::Static) return false;
  system_->GiveOwnBody(this);
  return true;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!LeaveRest(v.x != 0 || v.y != 0)) return;
  if (b2Body* b = body()) {
    b->SetLinearVelocity({v.x, v.y});
    return;
  }
  // CreateBody copies this into the body definition and clears the flag. Even a pending zero
  // counts there: a StartAsleep body that has one does not rest from the start.
  pendingVelocity_ = v;
  hasPendingVelocity_ = true;
}

float Rigidbody2D::angularVelocity() const {
  // Box2D works in radians: 90 degrees per second is held as about 1.571.
  if (const b2Body* b = body()) return b->GetAngularVelocity() / kDegToRad;
  return hasPendingAngular_ ? pendingAngular_ : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!LeaveRest(degreesPerSecond != 0)) return;
  if (b2Body* b = body()) {
    b->SetAngularVelocity(degreesPerSecond * kDegToRad);
    return;
  }
  pendingAngular_ = degreesPerSecond;
  hasPendingAngular_ = true;
}

void Rigidbody2D::AddForce(Vec2 force) {
  // Forces add up, so two calls with (1, 0) add (2, 0), while a second MovePosition replaces the
  // first target.
  pendingForce_ += force;
  if (sim_ && sim_->OnShared()) system_->Rouse(this);
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
  moveTarget_ = worldPosition;
  hasMoveTarget_ = true;
  if (sim_ && sim_->OnShared()) system_->Rouse(this);
}

Vec2 Rigidbody2D::position() const {
  if (const b2Body* b = body()) return {b->GetPosition().x, b->GetPosition().y};
  if (sim_ && sim_->OnShared()) return sim_->sharedPos;
  return transform()->position().xy();
}

// ---- Collider2D ---------------------------------------------------------------------------------

Collider2D::Collider2D(Kind kind) : kind_(kind) {
  Own(offset);
  Own(isTrigger);
  Own(friction);
  Own(bounciness);
  Own(oneWay);
}

void Collider2D::Heard::SettingChanged() {
  if (of->system_) of->system_->NoteSettingChange(of);
}

Collider2D::~Collider2D() {
  if (system_) system_->Leave(this, false);
}

void Collider2D::Join() {
  if (system_) return;
  if (PhysicsSystem* s = PhysicsSystem::Of(*gameObject()->engine())) s->Join(this);
}

void Collider2D::OnEnable() {
  Join();
  if (system_) system_->NoteChange(this);
}

void Collider2D::OnDisable() {
  if (system_) system_->NoteChange(this);
}
void Collider2D::OnDestroy() {
  if (system_) system_->Leave(this, true);
}

b2Fixture* Collider2D::fixture() const { return sim_ ? sim_->fixture : nullptr; }

// Looked up on each call, so a change of parent shows at once.
Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody2D>(); }

}  // namespace td

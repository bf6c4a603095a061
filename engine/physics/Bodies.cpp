#include <box2d/box2d.h>

#include <algorithm>

#include "engine/physics/SystemImpl.h"

namespace td {

namespace {

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

}  // namespace

void PlaceDef(b2BodyDef& d, const Transform* tr) {
  const Vec3 p = tr->position();
  d.position = {p.x, p.y};
  d.angle = tr->rotation() * kDegToRad;
}

void PhysicsSystem::Impl::CreateBody(Rigidbody2D* rb, bool awake) {
  BodyRecord& r = *rb->sim_;
  b2BodyDef d;
  d.type = ToB2(rb->bodyType);
  PlaceDef(d, rb->transform());
  if (r.OnShared() && rb->transform()->changeStamp() == r.stamp) {  // back where it rested, exactly
    d.position = B(r.sharedPos);
    d.angle = r.sharedAngle;
  }
  d.awake = awake;
  d.allowSleep = rb->sleepMode != RigidbodySleepMode2D::NeverSleep;
  d.fixedRotation = rb->fixedRotation;
  d.gravityScale = rb->gravityScale;
  d.linearDamping = DampingOf(rb);
  d.enabled = rb->IsActiveAndEnabled();
  if (rb->hasPendingVelocity_) d.linearVelocity = B(rb->pendingVelocity_);
  if (rb->hasPendingAngular_) d.angularVelocity = rb->pendingAngular_ * kDegToRad;
  rb->hasPendingVelocity_ = rb->hasPendingAngular_ = false;
  r.body = world.CreateBody(&d);
  r.stamp = rb->transform()->changeStamp();
  r.syncedAngle = d.angle;
  r.appliedType = rb->bodyType;
  r.massDirty = true;
  SetHome(rb, Home::Own);
  r.awakeBeforeStep = awake;
}

void PhysicsSystem::Impl::WakeAround(b2Body* body, const b2Fixture* only, bool self) {
  if (!body->IsEnabled() || freshStep) return;
  if (self && body->GetType() != b2_staticBody && !IsHost(body)) body->SetAwake(true);
  struct Waker : b2QueryCallback {
    b2Body* self;
    const Rigidbody2D* selfRb;          // on a shared body: the body the fixture stands for
    std::vector<Rigidbody2D*> resting;  // woken once the query is over
    bool ReportFixture(b2Fixture* f) override {
      b2Body* b = f->GetBody();
      if (IsRestHost(b)) {
        if (Rigidbody2D* rb = ColliderOf(f)->sim_->host;
            rb && rb != selfRb && std::find(resting.begin(), resting.end(), rb) == resting.end())
          resting.push_back(rb);
      } else if (b != self && b->GetType() == b2_dynamicBody && !b->IsAwake()) {
        b->SetAwake(true);
      }
      return true;
    }
  } waker;
  waker.self = body;
  waker.selfRb = only ? ColliderOf(const_cast<b2Fixture*>(only))->sim_->host : nullptr;
  for (const b2Fixture* f = only ? only : body->GetFixtureList(); f; f = only ? nullptr : f->GetNext())
    for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) world.QueryAABB(&waker, f->GetAABB(i));
  // And what touched it where it was: a box asleep on a ledge moved away must fall.
  if (!IsHost(body))
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
      if (e->contact->IsTouching() && e->other->GetType() == b2_dynamicBody && !e->other->IsAwake() && !IsHost(e->other))
        e->other->SetAwake(true);
  for (Rigidbody2D* rb : waker.resting)
    if (rb->sim_->OnShared()) GiveOwnBody(rb, true);
}

void PhysicsSystem::Impl::SyncBody(Rigidbody2D* rb) {
  BodyRecord& r = *rb->sim_;
  if (r.OnShared()) {
    const bool moved = rb->transform()->changeStamp() != r.stamp;
    // Box2D wakes a sleeping body that is moved or given a new gravity; other changes do not.
    GiveOwnBody(rb, moved || (r.appliedType != RigidbodyType2D::Static && rb->gravityScale != r.sharedGravity));
    if (moved) WakeAround(r.body);
  }
  if (!r.body) {
    if (rb->bodyType == RigidbodyType2D::Static && rb->IsActiveAndEnabled()) {
      rb->hasPendingVelocity_ = rb->hasPendingAngular_ = false;  // a static body has none
      RestFromTheStart(rb);
      return;
    }
    const bool asleep = rb->sleepMode == RigidbodySleepMode2D::StartAsleep && rb->bodyType != RigidbodyType2D::Static;
    if (asleep) {
      r.startingAsleep = true;
      startingAsleep.push_back(rb);
    }
    if (asleep && rb->bodyType == RigidbodyType2D::Dynamic && rb->IsActiveAndEnabled() && !rb->hasPendingVelocity_ &&
        !rb->hasPendingAngular_) {
      // Made asleep, it rests from the start: its triggers go straight onto the sleeping shared
      // body, and a solid collider gives it a body of its own, asleep.
      RestFromTheStart(rb);
      return;
    }
    CreateBody(rb, !asleep);
  }
  b2Body* b = r.body;
  const bool on = rb->IsActiveAndEnabled();
  if (b->IsEnabled() != on) {
    b->SetEnabled(on);
    if (on) WakeAround(b);
  }
  if (r.appliedType != rb->bodyType) {
    carrying = true;
    b->SetType(ToB2(rb->bodyType));
    // Re-making the proxies lets Box2D find the contacts again in this very step.
    if (b->IsEnabled()) {
      b->SetEnabled(false);
      b->SetEnabled(true);
    }
    carrying = false;
    r.appliedType = rb->bodyType;
    r.massDirty = true;
  }
  if (b->GetGravityScale() != rb->gravityScale) {
    b->SetGravityScale(rb->gravityScale);
    b->SetAwake(true);  // a body asleep in the air must feel its new gravity
  }
  const float damping = DampingOf(rb);
  if (b->GetLinearDamping() != damping) b->SetLinearDamping(damping);
  if (b->IsFixedRotation() != rb->fixedRotation) {
    b->SetFixedRotation(rb->fixedRotation);
    r.massDirty = true;
  }
  if (r.appliedMass != rb->mass) r.massDirty = true;

  // Moved by code, or carried by a moving parent: the body follows, keeping its velocities.
  const Transform* tr = rb->transform();
  const unsigned long long st = tr->changeStamp();
  if (st != r.stamp) {
    const Vec3 p = tr->position();
    const float angle = tr->rotation() * kDegToRad;
    b->SetTransform({p.x, p.y}, angle);
    WakeAround(b);
    r.syncedAngle = angle;
    r.stamp = st;
  }
}

}  // namespace td

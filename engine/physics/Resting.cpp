#include <box2d/box2d.h>

#include <algorithm>
#include <new>
#include <utility>

#include "engine/physics/SystemImpl.h"

namespace td {

// Box2D's broad-phase hands out proxy ids from what earlier bodies freed, and the order of new
// contacts follows them: a scene played in a world that held another one before would not run
// as it does in a fresh one. With no body left over, each scene gets a fresh world.
void PhysicsSystem::Impl::FreshWorldIfEmpty() {
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    if (!IsHost(b) || b->GetFixtureList()) return;
  const b2Vec2 gravity = world.GetGravity();
  world.~b2World();
  new (&world) b2World(gravity);
  staticHost = restHost = nullptr;
  freshStep = true;
  Configure();
}

b2Body* PhysicsSystem::Impl::Host(b2Body*& current, b2BodyType type) {
  if (!current || (HostCount(current) & ~kHostMark) >= kHostFixtures) {
    b2BodyDef d;
    d.type = type;
    if (type == b2_dynamicBody) {
      d.awake = false;
      d.fixedRotation = true;
      d.gravityScale = 0;
    }
    d.userData.pointer = kHostMark;
    current = world.CreateBody(&d);
  }
  return current;
}

void PhysicsSystem::Impl::FixtureLeftHost(b2Body* b) {
  if (--HostCount(b) == kHostMark && b != staticHost && b != restHost) world.DestroyBody(b);
}
b2Body* PhysicsSystem::Impl::SharedBodyOf(const Rigidbody2D* rb) {
  return rb->appliedType_ == RigidbodyType2D::Static ? StaticHost() : RestHost();
}

bool PhysicsSystem::Impl::StillResting(const Rigidbody2D* rb) {
  if (!rb->IsActiveAndEnabled() || rb->bodyType != rb->appliedType_ || rb->transform()->changeStamp() != rb->stamp_)
    return false;
  if (rb->appliedType_ == RigidbodyType2D::Static) return true;
  return rb->gravityScale == rb->sharedGravity_ && std::max(0.0f, rb->linearDrag.get()) == rb->sharedDrag_ &&
         rb->fixedRotation == rb->sharedFixed_ && rb->mass == rb->appliedMass_;
}

void PhysicsSystem::Impl::GiveOwnBody(Rigidbody2D* rb, bool awake) {
  const std::vector<Collider2D*> hosted = rb->hosted_;
  carrying = true;
  for (Collider2D* c : hosted) DropFixture(c);
  carrying = false;
  CreateBody(rb, awake);
  for (Collider2D* c : hosted) CreateFixture(c, rb, Build(c, rb->transform()), false);
  if (rb->massDirty_) ApplyMass(rb);
}

bool PhysicsSystem::Impl::CanRest(const b2Body* b) {
  if (b->GetType() != b2_dynamicBody || !b->IsEnabled() || b->IsAwake() || b->GetJointList()) return false;
  for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
    if (!f->IsSensor()) return false;
  for (const b2ContactEdge* e = b->GetContactList(); e; e = e->next)
    if (e->contact->IsTouching()) return false;
  return true;
}

void PhysicsSystem::Impl::Rest(Rigidbody2D* rb) {
  b2Body* b = rb->body_;
  rb->sharedPos_ = V(b->GetPosition());
  rb->sharedAngle_ = b->GetAngle();
  rb->sharedGravity_ = b->GetGravityScale();
  rb->sharedDrag_ = b->GetLinearDamping();
  rb->sharedFixed_ = b->IsFixedRotation();
  const std::vector<Collider2D*> hosted = rb->hosted_;
  for (Collider2D* c : hosted) {
    c->fixture_ = nullptr;
    c->host_ = nullptr;
  }
  rb->hosted_.clear();
  world.DestroyBody(b);  // none of its contacts touch: no end to report
  rb->body_ = nullptr;
  rb->shared_ = true;
  SetWatch(rb, true);
  for (Collider2D* c : hosted) CreateFixture(c, rb, Build(c, nullptr), false);
}

void PhysicsSystem::Impl::RestFromTheStart(Rigidbody2D* rb) {
  const Transform* tr = rb->transform();
  rb->sharedPos_ = tr->position().xy();
  rb->sharedAngle_ = rb->syncedAngle_ = tr->rotation() * kDegToRad;
  rb->stamp_ = tr->changeStamp();
  rb->appliedType_ = rb->bodyType;
  rb->sharedGravity_ = rb->gravityScale;
  rb->sharedDrag_ = std::max(0.0f, rb->linearDrag.get());
  rb->sharedFixed_ = rb->fixedRotation;
  rb->appliedMass_ = rb->mass;
  rb->shared_ = true;
  SetWatch(rb, true);
}

// What fell asleep in this step, and what was made asleep, goes to rest when nothing touches it.
void PhysicsSystem::Impl::RestWhatSleeps(std::vector<Rigidbody2D*>& resting) {
  for (Rigidbody2D* rb : std::exchange(startingAsleep, {})) {
    rb->startingAsleep_ = false;
    if (rb->body_ && CanRest(rb->body_) && std::find(resting.begin(), resting.end(), rb) == resting.end())
      resting.push_back(rb);
  }
  for (Rigidbody2D* rb : resting) Rest(rb);
}

}  // namespace td

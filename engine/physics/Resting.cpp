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
  return rb->sim_->appliedType == RigidbodyType2D::Static ? StaticHost() : RestHost();
}

bool PhysicsSystem::Impl::StillResting(const Rigidbody2D* rb) {
  if (!rb->IsActiveAndEnabled() || rb->bodyType != rb->sim_->appliedType || rb->transform()->changeStamp() != rb->sim_->stamp)
    return false;
  if (rb->sim_->appliedType == RigidbodyType2D::Static) return true;
  return rb->gravityScale == rb->sim_->sharedGravity && std::max(0.0f, rb->linearDrag.get()) == rb->sim_->sharedDrag &&
         rb->fixedRotation == rb->sim_->sharedFixed && rb->mass == rb->sim_->appliedMass;
}

void PhysicsSystem::Impl::GiveOwnBody(Rigidbody2D* rb, bool awake) {
  const std::vector<Collider2D*> hosted = rb->sim_->hosted;
  carrying = true;
  for (Collider2D* c : hosted) DropFixture(c);
  carrying = false;
  CreateBody(rb, awake);
  for (Collider2D* c : hosted) CreateFixture(c, rb, Build(c, rb->transform()), false);
  if (rb->sim_->massDirty) ApplyMass(rb);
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
  b2Body* b = rb->sim_->body;
  rb->sim_->sharedPos = V(b->GetPosition());
  rb->sim_->sharedAngle = b->GetAngle();
  rb->sim_->sharedGravity = b->GetGravityScale();
  rb->sim_->sharedDrag = b->GetLinearDamping();
  rb->sim_->sharedFixed = b->IsFixedRotation();
  const std::vector<Collider2D*> hosted = rb->sim_->hosted;
  for (Collider2D* c : hosted) {
    c->sim_->fixture = nullptr;
    c->sim_->host = nullptr;
  }
  rb->sim_->hosted.clear();
  world.DestroyBody(b);  // none of its contacts touch: no end to report
  rb->sim_->body = nullptr;
  rb->sim_->shared = true;
  SetWatch(rb, true);
  for (Collider2D* c : hosted) CreateFixture(c, rb, Build(c, nullptr), false);
}

void PhysicsSystem::Impl::RestFromTheStart(Rigidbody2D* rb) {
  const Transform* tr = rb->transform();
  rb->sim_->sharedPos = tr->position().xy();
  rb->sim_->sharedAngle = rb->sim_->syncedAngle = tr->rotation() * kDegToRad;
  rb->sim_->stamp = tr->changeStamp();
  rb->sim_->appliedType = rb->bodyType;
  rb->sim_->sharedGravity = rb->gravityScale;
  rb->sim_->sharedDrag = std::max(0.0f, rb->linearDrag.get());
  rb->sim_->sharedFixed = rb->fixedRotation;
  rb->sim_->appliedMass = rb->mass;
  rb->sim_->shared = true;
  SetWatch(rb, true);
}

// What fell asleep in this step, and what was made asleep, goes to rest when nothing touches it.
void PhysicsSystem::Impl::RestWhatSleeps(std::vector<Rigidbody2D*>& resting) {
  for (Rigidbody2D* rb : std::exchange(startingAsleep, {})) {
    rb->sim_->startingAsleep = false;
    if (rb->sim_->body && CanRest(rb->sim_->body) && std::find(resting.begin(), resting.end(), rb) == resting.end())
      resting.push_back(rb);
  }
  for (Rigidbody2D* rb : resting) Rest(rb);
}

}  // namespace td

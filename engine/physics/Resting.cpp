/*
 * Moves bodies between a b2Body of their own and the shared hosts that carry the fixtures of what
 * rests. A body comes to rest from the start, or when RestWhatSleeps hands it to Rest; GiveOwnBody
 * takes it back. The record's saved pose and settings stand in for the missing b2Body, and
 * StillResting compares the settings with the component. SetHome and SetOnSharedBody go with these
 * moves, keeping the transforms' rest watch and the active rosters right.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <new>
#include <utility>

#include "engine/core/Invariant.h"
#include "engine/physics/SystemImpl.h"

namespace td {

// Box2D's broad-phase hands out proxy ids from what earlier bodies freed, and the order of new
// contacts follows them: a scene played in a world that held another one before would not run
// as it does in a fresh one. With no body left over, each scene gets a fresh world.
void PhysicsSystem::Impl::FreshWorldIfEmpty() {
  // An empty host does not count as left over; an ordinary body, or a host still carrying a
  // fixture, keeps the old world.
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    if (!IsHost(b) || b->GetFixtureList()) return;
  const b2Vec2 gravity = world.GetGravity();
  // Rebuilt in place, so the world's address stays the same while its bodies die: gravity is read
  // beforehand, and both host pointers must be cleared.
  world.~b2World();
  new (&world) b2World(gravity);
  staticHost = restHost = nullptr;
  freshStep = true;
  Configure();
}

// Makes a host when there is none or the current one is full. At 256 fixtures `current` is
// replaced, and the old host lives on until FixtureLeftHost sees it empty.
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
  // The count shares its word with the mark, so an empty host reads exactly kHostMark. The current
  // hosts stay even when empty, ready for the next fixture.
  if (--HostCount(b) == kHostMark && b != staticHost && b != restHost) world.DestroyBody(b);
}
b2Body* PhysicsSystem::Impl::SharedBodyOf(const Rigidbody2D* rb) {
  return rb->sim_->home == Home::SharedStatic ? StaticHost() : RestHost();
}

void PhysicsSystem::Impl::SetHome(Rigidbody2D* rb, Home home) {
  BodyRecord& r = *rb->sim_;
  const bool wasShared = r.OnShared();
  r.home = home;
  // Listen takes +1 or -1, so it is called only when the body crosses between shared and unshared;
  // None to Own leaves the watch alone.
  if (wasShared == r.OnShared()) return;
  membershipDirty = true;
  if (!transformsGone) rb->transform()->Listen(r.OnShared() ? 1 : -1);
}

void PhysicsSystem::Impl::SetOnSharedBody(Collider2D* c, bool on) {
  if (c->sim_->onSharedBody == on) return;
  c->sim_->onSharedBody = on;
  membershipDirty = true;
  if (!transformsGone) c->transform()->Listen(on ? 1 : -1);
}

bool PhysicsSystem::Impl::StillResting(const Rigidbody2D* rb) {
  const BodyRecord& r = *rb->sim_;
  if (!rb->IsActiveAndEnabled() || rb->bodyType != r.appliedType || rb->transform()->changeStamp() != r.stamp) return false;
  // Gravity, drag and mass do not move a static body, so being enabled, its type and its stamp
  // settle it.
  if (r.appliedType == RigidbodyType2D::Static) return true;
  return rb->gravityScale == r.sharedGravity && DampingOf(rb) == r.sharedDrag && rb->fixedRotation == r.sharedFixed &&
         rb->mass == r.appliedMass;
}

void PhysicsSystem::Impl::GiveOwnBody(Rigidbody2D* rb, bool awake) {
  BodyRecord& r = *rb->sim_;
  // A copy, because dropping and creating fixtures alters r.hosted.
  const std::vector<Collider2D*> hosted = r.hosted;
  // Set for the drops alone: the contact ends they cause are held back, so that begins from the
  // new fixtures can cancel them.
  carrying = true;
  for (Collider2D* c : hosted) DropFixture(c);
  carrying = false;
  CreateBody(rb, awake);
  for (Collider2D* c : hosted) CreateFixture(c, rb, Build(c, rb->transform()), false);
  if (r.massDirty) ApplyMass(rb);
}

// Joints and touching contacts bar resting, since destroying the b2Body would end them. A body
// without fixtures passes.
bool PhysicsSystem::Impl::CanRest(const b2Body* b) {
  if (b->GetType() != b2_dynamicBody || !b->IsEnabled() || b->IsAwake() || b->GetJointList()) return false;
  for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
    if (!f->IsSensor()) return false;
  for (const b2ContactEdge* e = b->GetContactList(); e; e = e->next)
    if (e->contact->IsTouching()) return false;
  return true;
}

void PhysicsSystem::Impl::Rest(Rigidbody2D* rb) {
  BodyRecord& r = *rb->sim_;
  b2Body* b = r.body;
  r.sharedPos = V(b->GetPosition());
  r.sharedAngle = b->GetAngle();
  r.sharedGravity = b->GetGravityScale();
  r.sharedDrag = b->GetLinearDamping();
  r.sharedFixed = b->IsFixedRotation();
  const std::vector<Collider2D*> hosted = r.hosted;
  // DestroyBody frees the fixtures along with the body, so the colliders let go of them first and
  // get new ones, built in world space, below.
  for (Collider2D* c : hosted) {
    c->sim_->fixture = nullptr;
    c->sim_->host = nullptr;
  }
  r.hosted.clear();
  world.DestroyBody(b);  // none of its contacts touch: no end to report
  r.body = nullptr;
  SetHome(rb, Home::SharedSleeping);
  for (Collider2D* c : hosted) CreateFixture(c, rb, Build(c, nullptr), false);
}

// With no b2Body to read from, pose and settings come from the transform and the component, giving
// StillResting its values to compare. A rotation of 90 degrees is saved as about 1.571 radians.
void PhysicsSystem::Impl::RestFromTheStart(Rigidbody2D* rb) {
  BodyRecord& r = *rb->sim_;
  const Transform* tr = rb->transform();
  r.sharedPos = tr->position().xy();
  r.sharedAngle = r.syncedAngle = tr->rotation() * kDegToRad;
  r.stamp = tr->changeStamp();
  r.appliedType = rb->bodyType;
  r.sharedGravity = rb->gravityScale;
  r.sharedDrag = DampingOf(rb);
  r.sharedFixed = rb->fixedRotation;
  r.appliedMass = rb->mass;
  SetHome(rb, r.appliedType == RigidbodyType2D::Static ? Home::SharedStatic : Home::SharedSleeping);
}

// What fell asleep in this step, and what was made asleep, goes to rest when nothing touches it.
void PhysicsSystem::Impl::RestWhatSleeps(std::vector<Rigidbody2D*>& resting) {
  for (Rigidbody2D* rb : std::exchange(startingAsleep, {})) {
    rb->sim_->startingAsleep = false;
    // A body may already be in `resting`; listed twice, it would reach Rest again with its b2Body
    // gone.
    if (rb->sim_->body && CanRest(rb->sim_->body) && std::find(resting.begin(), resting.end(), rb) == resting.end())
      resting.push_back(rb);
  }
  for (Rigidbody2D* rb : resting) Rest(rb);
}

// Every rule of where bodies and fixtures live, written once.
void PhysicsSystem::Impl::CheckInvariants() const {
  for (size_t i = 0; i < bodies.size(); ++i) {
    const BodyRecord* r = bodies[i].get();
    if (!r) continue;
    TD_INVARIANT(r->index == i && r->rb->sim_ == r && r->rb->system_ == &sys, "a body's record is its roster entry");
    TD_INVARIANT((r->home == Home::Own) == (r->body != nullptr), "a body has a b2Body exactly when it has a home of its own");
    TD_INVARIANT(r->home != Home::SharedStatic || r->appliedType == RigidbodyType2D::Static,
                 "only a static body lives on the shared static body");
    TD_INVARIANT(r->home != Home::SharedSleeping || r->appliedType == RigidbodyType2D::Dynamic,
                 "only a dynamic body lives on the sleeping shared body");
    TD_INVARIANT(r->home != Home::None || r->hosted.empty(), "a body not stepped yet carries no fixture");
    TD_INVARIANT(!r->startingAsleep, "a body made asleep is no longer starting asleep once stepped");
    for (const Collider2D* c : r->hosted) {
      TD_INVARIANT(c->sim_ && c->sim_->host == r->rb && c->sim_->fixture, "a hosted collider names its host");
      const b2Body* on = c->sim_->fixture->GetBody();
      // Any host of the right kind will do, not just the current one, since a full host keeps its
      // fixtures after being replaced.
      TD_INVARIANT(r->home == Home::Own ? on == r->body
                                        : IsHost(on) && (on->GetType() == b2_staticBody) == (r->home == Home::SharedStatic),
                   "a hosted fixture is on its body's home");
    }
  }
  size_t active = 0;
  for (size_t i = 0; i < colliders.size(); ++i) {
    const ColliderRecord* r = colliders[i].get();
    if (!r) continue;
    TD_INVARIANT(r->index == i && r->c->sim_ == r && r->c->system_ == &sys, "a collider's record is its roster entry");
    // Colliders without a fixture count as active too.
    active += r->onSharedBody ? 0 : 1;
    if (!r->fixture) {
      TD_INVARIANT(!r->onSharedBody && !r->host && !r->ownBody, "a collider out of the world has no home");
      continue;
    }
    TD_INVARIANT(ColliderOf(r->fixture) == r->c, "a fixture names its collider");
    TD_INVARIANT(r->onSharedBody == IsHost(r->fixture->GetBody()), "a collider knows whether it is on a shared body");
    if (r->host)
      TD_INVARIANT(r->host->sim_ &&
                       std::find(r->host->sim_->hosted.begin(), r->host->sim_->hosted.end(), r->c) != r->host->sim_->hosted.end(),
                   "a collider's host lists it");
    if (r->ownBody) TD_INVARIANT(!r->host && r->fixture->GetBody() == r->ownBody, "a collider's own static body carries it");
  }
  // While membershipDirty is set the active lists await a rebuild, so they are not compared.
  if (!membershipDirty) {
    TD_INVARIANT(activeColliders.size() == active, "the active colliders are those off the shared bodies");
    for (const Rigidbody2D* rb : activeBodies) TD_INVARIANT(!rb->sim_->OnShared(), "no active body is on a shared body");
  }
}

}  // namespace td

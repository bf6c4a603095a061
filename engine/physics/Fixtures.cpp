#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/SystemImpl.h"

namespace td {

// Every collider on this object and below looks for its host again at the next step.
void PhysicsSystem::Impl::MarkHostsBelow(GameObject* go) {
  for (const auto& comp : go->components())
    if (auto* c = dynamic_cast<Collider2D*>(comp.get())) c->hostEpoch_ = kLookAgain;
  for (Transform* child : go->transform()->children()) MarkHostsBelow(child->gameObject());
}

// The mass is spread evenly over the solid fixtures; sensors weigh nothing.
void PhysicsSystem::Impl::ApplyMass(Rigidbody2D* rb) {
  b2Body* b = rb->body_;
  const float m = AtLeast(rb->mass, kMinMass);
  float area = 0;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    if (f->IsSensor()) continue;
    b2MassData md;
    f->GetShape()->ComputeMass(&md, 1.0f);
    area += md.mass;
  }
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(f->IsSensor() || area <= 0 ? 0.0f : m / area);
  b->ResetMassData();
  if (b->GetType() == b2_dynamicBody && area <= 0) {
    b2MassData md;
    md.mass = m;
    md.center.SetZero();
    md.I = 0;
    b->SetMassData(&md);
  }
  rb->appliedMass_ = rb->mass;
  rb->massDirty_ = false;
}

Rigidbody2D* PhysicsSystem::Impl::FindHost(const Collider2D* c) const {
  Rigidbody2D* rb = c->gameObject()->GetComponentInParent<Rigidbody2D>();
  return rb && (rb->body_ || rb->shared_) && rb->system_ == &sys ? rb : nullptr;
}

// Walks local transforms, so a body moving does not change the result by a rounding error and
// rebuild the fixture.
Collider2D::Built PhysicsSystem::Impl::Build(const Collider2D* c, const Transform* hostTr) {
  const Collider2D::Shape s = c->shape();
  const Vec3 hs = hostTr ? hostTr->lossyScale() : Vec3{1, 1, 1};
  float angle = 0;
  auto toHost = [&](Vec2 q) {
    angle = 0;
    for (const Transform* t = c->transform(); t && t != hostTr; t = t->parent()) {
      const Vec3 ls = t->localScale();
      q = Rotate({q.x * ls.x, q.y * ls.y}, t->localRotation()) + t->localPosition().xy();
      angle += t->localRotation();
    }
    return Vec2{q.x * hs.x, q.y * hs.y};
  };
  const Vec2 q = toHost(c->offset);
  const Vec3 cs = c->transform()->lossyScale();
  const float sx = std::fabs(cs.x), sy = std::fabs(cs.y);
  Collider2D::Built b;
  b.circle = s.circle;
  b.centre = q;
  b.angle = angle;
  b.trigger = c->isTrigger;
  if (!s.points.empty()) {
    // Box2D refuses points closer than its slop and non-finite ones; those are left out.
    for (const Vec2& p : s.points) {
      const Vec2 h = toHost(c->offset.get() + p);
      if (!std::isfinite(h.x) || !std::isfinite(h.y)) continue;
      if (!b.points.empty() && (h - b.points.back()).Length() < kMinEdge) continue;
      b.points.push_back(h);
    }
    if (s.loop && b.points.size() > 2 && (b.points.front() - b.points.back()).Length() < kMinEdge) b.points.pop_back();
    b.loop = s.loop;
    // Box2D's chain edges hold only what is on their right: wind a loop anticlockwise so its
    // outside is solid, and run an open chain right to left so it is solid from above.
    if (b.points.size() >= 2) {
      double area = 0;
      for (size_t i = 0; i < b.points.size(); ++i) {
        const Vec2 p = b.points[i], next = b.points[(i + 1) % b.points.size()];
        area += double(p.x) * next.y - double(next.x) * p.y;
      }
      if (s.loop ? area < 0 : b.points.front().x < b.points.back().x) std::reverse(b.points.begin(), b.points.end());
    }
    if (b.points.size() >= (s.loop ? 3u : 2u)) return b;
    b.points.clear();  // too few points left: a speck of a box, so the collider still exists
    b.hx = b.hy = kMinExtent;
  } else if (s.circle) {
    b.radius = AtLeast(std::fabs(s.radius) * std::max(sx, sy), kMinExtent);
  } else {
    b.hx = AtLeast(std::fabs(s.size.x) * sx * 0.5f, kMinExtent);
    b.hy = AtLeast(std::fabs(s.size.y) * sy * 0.5f, kMinExtent);
  }
  return b;
}

void PhysicsSystem::Impl::DropFixture(Collider2D* c) {
  b2Body* body = c->fixture_->GetBody();
  body->DestroyFixture(c->fixture_);
  if (IsHost(body)) FixtureLeftHost(body);
  c->fixture_ = nullptr;
  SetWatch(c, false);
  if (c->ownBody_) {
    world.DestroyBody(c->ownBody_);
    c->ownBody_ = nullptr;
  }
  if (c->host_) {
    c->host_->massDirty_ = true;
    std::erase(c->host_->hosted_, c);
    c->host_ = nullptr;
  }
}

void PhysicsSystem::Impl::CreateFixture(Collider2D* c, Rigidbody2D* host, const Collider2D::Built& built, bool wake) {
  b2Body* body = nullptr;
  if (host) {
    body = host->shared_ ? SharedBodyOf(host) : host->body_;
    host->massDirty_ = true;
  } else if (!c->movedOnce_) {
    body = StaticHost();
    c->ownStamp_ = c->transform()->changeStamp();
  } else {
    b2BodyDef d;
    d.type = b2_staticBody;
    PlaceDef(d, c->transform());
    c->ownBody_ = world.CreateBody(&d);
    c->ownStamp_ = c->transform()->changeStamp();
    body = c->ownBody_;
  }
  b2PolygonShape box;
  b2CircleShape circle;
  b2ChainShape chain;
  b2FixtureDef fd;
  if (!built.points.empty()) {
    std::vector<b2Vec2> v;
    for (const Vec2& p : built.points) v.push_back(B(p));
    if (built.loop) {
      chain.CreateLoop(v.data(), static_cast<int32>(v.size()));
    } else {
      const b2Vec2 before = v[0] + (v[0] - v[1]), after = v.back() + (v.back() - v[v.size() - 2]);
      chain.CreateChain(v.data(), static_cast<int32>(v.size()), before, after);
    }
    fd.shape = &chain;
  } else if (built.circle) {
    circle.m_p = B(built.centre);
    circle.m_radius = built.radius;
    fd.shape = &circle;
  } else {
    box.SetAsBox(built.hx, built.hy, B(built.centre), built.angle * kDegToRad);
    fd.shape = &box;
  }
  fd.friction = std::max(0.0f, c->friction.get());
  fd.restitution = c->bounciness;
  fd.isSensor = built.trigger;
  fd.density = 0;  // set with the body's mass
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  c->layer_ = LayerOf(c->gameObject());
  c->fixture_ = body->CreateFixture(&fd);
  if (IsHost(body)) ++HostCount(body);
  c->appliedFriction_ = fd.friction;
  c->appliedBounciness_ = fd.restitution;
  c->host_ = host;
  if (host) host->hosted_.push_back(c);
  c->built_ = built;
  SetWatch(c, IsHost(body));
  if (wake) WakeAround(body, IsHost(body) ? c->fixture_ : nullptr, !(host && host->startingAsleep_));
}

PhysicsSystem::Impl::Placement PhysicsSystem::Impl::PlaceOf(Collider2D* c, Rigidbody2D* host) {
  if (host) return host->shared_ ? Placement{SharedBodyOf(host), nullptr} : Placement{host->body_, host->transform()};
  if (!c->movedOnce_) return {StaticHost(), nullptr};
  return {c->ownBody_, c->transform()};
}

bool PhysicsSystem::Impl::InStep(const Collider2D* c) const {
  if (!c->fixture_ || c->hostEpoch_ != hostEpoch || c->life().destroyed || !c->IsActiveAndEnabled()) return false;
  const unsigned long long st = c->transform()->changeStamp();
  return st == c->hostStamp_ && c->wantedHost_ == c->host_ && (!c->ownBody_ || st == c->ownStamp_) &&
         LayerOf(c->gameObject()) == c->layer_ && c->InputsAsNoted();
}

void PhysicsSystem::Impl::SyncCollider(Collider2D* c) {
  if (c->life().destroyed || !c->IsActiveAndEnabled()) {
    if (c->fixture_) DropFixture(c);
    return;
  }
  Transform* tr = c->transform();
  const unsigned long long st = tr->changeStamp();
  const bool moved = st != c->hostStamp_;
  if (moved || c->hostEpoch_ != hostEpoch) c->wantedHost_ = FindHost(c);
  Rigidbody2D* host = c->wantedHost_;
  // On the shared static body until it first moves.
  if (!host && c->fixture_ && !c->host_ && !c->ownBody_ && st != c->ownStamp_) c->movedOnce_ = true;
  // A body joining or leaving elsewhere matters only if this collider's host is another now.
  const bool rebuilt = !c->fixture_ || moved || host != c->host_ || !c->ShapeIs(c->builtShape_) ||
                       !(c->offset == c->builtOffset_) || c->isTrigger != c->built_.trigger;
  c->hostStamp_ = st;
  c->hostEpoch_ = hostEpoch;
  if (rebuilt) {
    Collider2D::Shape shape = c->shape();
    Placement place = PlaceOf(c, host);
    Collider2D::Built want = Build(c, place.frame);
    auto replaced = [&] {
      return c->fixture_ && (host != c->host_ || c->fixture_->GetBody() != place.body || !(want == c->built_));
    };
    const bool joinsRest = !c->fixture_ && host && host->startingAsleep_ && c->isTrigger;  // made asleep this step
    if (!joinsRest && (!c->fixture_ || replaced()) && host && host->shared_ && host->appliedType_ != RigidbodyType2D::Static) {
      // It gets its body back with this collider as it is now, and a new fixture wakes a
      // sleeping body (not one made asleep in this step).
      GiveOwnBody(host, false);
      if (!host->startingAsleep_) WakeAround(host->body_);
      place = PlaceOf(c, host);
      want = Build(c, place.frame);
    }
    if (replaced()) {
      carrying = true;
      DropFixture(c);
      carrying = false;
    }
    c->builtShape_ = std::move(shape);
    c->builtOffset_ = c->offset;
    if (!c->fixture_) {
      CreateFixture(c, host, want);
      c->NoteInputs();
      return;
    }
  }
  b2Fixture* f = c->fixture_;
  if (c->ownBody_ && st != c->ownStamp_) {
    const Vec3 p = tr->position();
    c->ownBody_->SetTransform({p.x, p.y}, tr->rotation() * kDegToRad);
    WakeAround(c->ownBody_);
    c->ownStamp_ = st;
  }
  const float friction = std::max(0.0f, c->friction.get());
  if (c->appliedFriction_ != friction) {
    f->SetFriction(friction);
    c->appliedFriction_ = friction;
  }
  if (c->appliedBounciness_ != c->bounciness) {
    f->SetRestitution(c->bounciness);
    c->appliedBounciness_ = c->bounciness;
  }
  const int layer = LayerOf(c->gameObject());
  if (layer != c->layer_) {
    c->layer_ = layer;
    f->Refilter();
  }
  c->NoteInputs();
}

}  // namespace td

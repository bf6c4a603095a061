#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/SystemImpl.h"

namespace td {

// Every collider on this object and below looks for its host again at the next step.
void PhysicsSystem::Impl::MarkHostsBelow(GameObject* go) {
  for (const auto& comp : go->components())
    if (auto* c = dynamic_cast<Collider2D*>(comp.get()); c && c->sim_) {  // one yet to join looks anyway
      c->sim_->lookAgain = true;
      Mark(*c->sim_);
    }
  for (Transform* child : go->transform()->children()) MarkHostsBelow(child->gameObject());
}

// The mass is spread evenly over the solid fixtures; sensors weigh nothing.
void PhysicsSystem::Impl::ApplyMass(Rigidbody2D* rb) {
  BodyRecord& r = *rb->sim_;
  b2Body* b = r.body;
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
  r.appliedMass = rb->mass;
  r.massDirty = false;
}

Rigidbody2D* PhysicsSystem::Impl::FindHost(const Collider2D* c) const {
  Rigidbody2D* rb = c->gameObject()->GetComponentInParent<Rigidbody2D>();
  return rb && rb->system_ == &sys && rb->sim_->home != Home::None ? rb : nullptr;
}

// Walks local transforms, so a body moving does not change the result by a rounding error and
// rebuild the fixture.
BuiltShape PhysicsSystem::Impl::Build(const Collider2D* c, const Transform* hostTr) {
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
  BuiltShape b;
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
  ColliderRecord& r = *c->sim_;
  b2Body* body = r.fixture->GetBody();
  body->DestroyFixture(r.fixture);
  if (IsHost(body)) FixtureLeftHost(body);
  r.fixture = nullptr;
  SetOnSharedBody(c, false);
  if (r.ownBody) {
    world.DestroyBody(r.ownBody);
    r.ownBody = nullptr;
  }
  if (r.host) {
    r.host->sim_->massDirty = true;
    std::erase(r.host->sim_->hosted, c);
    r.host = nullptr;
  }
}

void PhysicsSystem::Impl::CreateFixture(Collider2D* c, Rigidbody2D* host, const BuiltShape& built, bool wake) {
  ColliderRecord& r = *c->sim_;
  b2Body* body = nullptr;
  if (host) {
    body = host->sim_->OnShared() ? SharedBodyOf(host) : host->sim_->body;
    host->sim_->massDirty = true;
  } else if (!r.movedOnce) {
    body = StaticHost();
    r.ownStamp = c->transform()->changeStamp();
  } else {
    b2BodyDef d;
    d.type = b2_staticBody;
    PlaceDef(d, c->transform());
    r.ownBody = world.CreateBody(&d);
    r.ownStamp = c->transform()->changeStamp();
    body = r.ownBody;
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
  r.layer = LayerOf(c->gameObject());
  r.fixture = body->CreateFixture(&fd);
  if (IsHost(body)) ++HostCount(body);
  r.appliedFriction = fd.friction;
  r.appliedBounciness = fd.restitution;
  r.host = host;
  if (host) host->sim_->hosted.push_back(c);
  r.built = built;
  SetOnSharedBody(c, IsHost(body));
  if (wake) WakeAround(body, IsHost(body) ? r.fixture : nullptr, !(host && host->sim_->startingAsleep));
}

PhysicsSystem::Impl::Placement PhysicsSystem::Impl::PlaceOf(Collider2D* c, Rigidbody2D* host) {
  ColliderRecord& r = *c->sim_;
  if (host)
    return host->sim_->OnShared() ? Placement{SharedBodyOf(host), nullptr} : Placement{host->sim_->body, host->transform()};
  if (!r.movedOnce) return {StaticHost(), nullptr};
  return {r.ownBody, c->transform()};
}

bool PhysicsSystem::Impl::UpToDate(const Collider2D* c, bool marked) const {
  const ColliderRecord& r = *c->sim_;
  if (!r.fixture || r.lookAgain || c->life().destroyed || !c->IsActiveAndEnabled()) return false;
  const unsigned long long st = c->transform()->changeStamp();
  return st == r.hostStamp && r.wantedHost == r.host && (!r.ownBody || st == r.ownStamp) &&
         (!marked || (LayerOf(c->gameObject()) == r.layer && InputsAsBuilt(c)));
}

void PhysicsSystem::Impl::SyncCollider(Collider2D* c) {
  ColliderRecord& r = *c->sim_;
  if (c->life().destroyed || !c->IsActiveAndEnabled()) {
    if (r.fixture) DropFixture(c);
    return;
  }
  Transform* tr = c->transform();
  const unsigned long long st = tr->changeStamp();
  const bool moved = st != r.hostStamp;
  if (moved || r.lookAgain) r.wantedHost = FindHost(c);
  Rigidbody2D* host = r.wantedHost;
  // On the shared static body until it first moves.
  if (!host && r.fixture && !r.host && !r.ownBody && st != r.ownStamp) r.movedOnce = true;
  // A body joining or leaving elsewhere matters only if this collider's host is another now.
  const bool rebuilt = !r.fixture || moved || host != r.host || !c->ShapeIs(r.builtShape) || !(c->offset == r.builtOffset) ||
                       c->isTrigger != r.built.trigger;
  r.hostStamp = st;
  r.lookAgain = false;
  if (rebuilt) {
    Collider2D::Shape shape = c->shape();
    Placement place = PlaceOf(c, host);
    BuiltShape want = Build(c, place.frame);
    auto replaced = [&] { return r.fixture && (host != r.host || r.fixture->GetBody() != place.body || !(want == r.built)); };
    const bool joinsRest = !r.fixture && host && host->sim_->startingAsleep && c->isTrigger;  // made asleep this step
    if (!joinsRest && (!r.fixture || replaced()) && host && host->sim_->OnShared() &&
        host->sim_->appliedType != RigidbodyType2D::Static) {
      // It gets its body back with this collider as it is now, and a new fixture wakes a
      // sleeping body (not one made asleep in this step).
      GiveOwnBody(host, false);
      if (!host->sim_->startingAsleep) WakeAround(host->sim_->body);
      place = PlaceOf(c, host);
      want = Build(c, place.frame);
    }
    if (replaced()) {
      carrying = true;
      DropFixture(c);
      carrying = false;
    }
    r.builtShape = std::move(shape);
    r.builtOffset = c->offset;
    if (!r.fixture) {
      CreateFixture(c, host, want);
      return;
    }
  }
  b2Fixture* f = r.fixture;
  if (r.ownBody && st != r.ownStamp) {
    const Vec3 p = tr->position();
    r.ownBody->SetTransform({p.x, p.y}, tr->rotation() * kDegToRad);
    WakeAround(r.ownBody);
    r.ownStamp = st;
  }
  const float friction = std::max(0.0f, c->friction.get());
  if (r.appliedFriction != friction) {
    f->SetFriction(friction);
    r.appliedFriction = friction;
  }
  if (r.appliedBounciness != c->bounciness) {
    f->SetRestitution(c->bounciness);
    r.appliedBounciness = c->bounciness;
  }
  const int layer = LayerOf(c->gameObject());
  if (layer != r.layer) {
    r.layer = layer;
    f->Refilter();
  }
}

// Compared bit for bit with what the fixture was built from and given, so the common case is a
// few word compares, and a value it already has (even a NaN) is no change.
bool PhysicsSystem::Impl::InputsAsBuilt(const Collider2D* c) {
  const ColliderRecord& r = *c->sim_;
  const Collider2D::Shape& s = r.builtShape;
  return Collider2D::Bits(c->offset->x, c->offset->y) == Collider2D::Bits(r.builtOffset.x, r.builtOffset.y) &&
         c->isTrigger == r.built.trigger &&
         Collider2D::Bits(std::max(0.0f, c->friction.get()), c->bounciness) ==
             Collider2D::Bits(r.appliedFriction, r.appliedBounciness) &&
         (c->kind_ == Collider2D::Kind::Edge
              ? c->ShapeIs(s)
              : c->ShapeBits() == (s.circle ? Collider2D::Bits(s.radius, 0) : Collider2D::Bits(s.size.x, s.size.y)));
}

}  // namespace td

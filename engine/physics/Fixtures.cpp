#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/SystemImpl.h"

namespace td {

// Every collider on this object and below looks for its host again at the next step.
void PhysicsSystem::Impl::MarkHostsBelow(GameObject* go) {
  for (const auto& comp : go->components())
    if (auto* c = dynamic_cast<Collider2D*>(comp.get()); c && c->sim_)
      c->sim_->hostEpoch = kLookAgain;  // one yet to join looks anyway
  for (Transform* child : go->transform()->children()) MarkHostsBelow(child->gameObject());
}

// The mass is spread evenly over the solid fixtures; sensors weigh nothing.
void PhysicsSystem::Impl::ApplyMass(Rigidbody2D* rb) {
  b2Body* b = rb->sim_->body;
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
  rb->sim_->appliedMass = rb->mass;
  rb->sim_->massDirty = false;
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
  b2Body* body = c->sim_->fixture->GetBody();
  body->DestroyFixture(c->sim_->fixture);
  if (IsHost(body)) FixtureLeftHost(body);
  c->sim_->fixture = nullptr;
  SetOnSharedBody(c, false);
  if (c->sim_->ownBody) {
    world.DestroyBody(c->sim_->ownBody);
    c->sim_->ownBody = nullptr;
  }
  if (c->sim_->host) {
    c->sim_->host->sim_->massDirty = true;
    std::erase(c->sim_->host->sim_->hosted, c);
    c->sim_->host = nullptr;
  }
}

void PhysicsSystem::Impl::CreateFixture(Collider2D* c, Rigidbody2D* host, const BuiltShape& built, bool wake) {
  b2Body* body = nullptr;
  if (host) {
    body = host->sim_->OnShared() ? SharedBodyOf(host) : host->sim_->body;
    host->sim_->massDirty = true;
  } else if (!c->sim_->movedOnce) {
    body = StaticHost();
    c->sim_->ownStamp = c->transform()->changeStamp();
  } else {
    b2BodyDef d;
    d.type = b2_staticBody;
    PlaceDef(d, c->transform());
    c->sim_->ownBody = world.CreateBody(&d);
    c->sim_->ownStamp = c->transform()->changeStamp();
    body = c->sim_->ownBody;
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
  c->sim_->layer = LayerOf(c->gameObject());
  c->sim_->fixture = body->CreateFixture(&fd);
  if (IsHost(body)) ++HostCount(body);
  c->sim_->appliedFriction = fd.friction;
  c->sim_->appliedBounciness = fd.restitution;
  c->sim_->host = host;
  if (host) host->sim_->hosted.push_back(c);
  c->sim_->built = built;
  SetOnSharedBody(c, IsHost(body));
  if (wake) WakeAround(body, IsHost(body) ? c->sim_->fixture : nullptr, !(host && host->sim_->startingAsleep));
}

PhysicsSystem::Impl::Placement PhysicsSystem::Impl::PlaceOf(Collider2D* c, Rigidbody2D* host) {
  if (host)
    return host->sim_->OnShared() ? Placement{SharedBodyOf(host), nullptr} : Placement{host->sim_->body, host->transform()};
  if (!c->sim_->movedOnce) return {StaticHost(), nullptr};
  return {c->sim_->ownBody, c->transform()};
}

bool PhysicsSystem::Impl::UpToDate(const Collider2D* c) const {
  if (!c->sim_->fixture || c->sim_->hostEpoch != hostEpoch || c->life().destroyed || !c->IsActiveAndEnabled()) return false;
  const unsigned long long st = c->transform()->changeStamp();
  return st == c->sim_->hostStamp && c->sim_->wantedHost == c->sim_->host && (!c->sim_->ownBody || st == c->sim_->ownStamp) &&
         LayerOf(c->gameObject()) == c->sim_->layer && InputsAsBuilt(c);
}

void PhysicsSystem::Impl::SyncCollider(Collider2D* c) {
  if (c->life().destroyed || !c->IsActiveAndEnabled()) {
    if (c->sim_->fixture) DropFixture(c);
    return;
  }
  Transform* tr = c->transform();
  const unsigned long long st = tr->changeStamp();
  const bool moved = st != c->sim_->hostStamp;
  if (moved || c->sim_->hostEpoch != hostEpoch) c->sim_->wantedHost = FindHost(c);
  Rigidbody2D* host = c->sim_->wantedHost;
  // On the shared static body until it first moves.
  if (!host && c->sim_->fixture && !c->sim_->host && !c->sim_->ownBody && st != c->sim_->ownStamp) c->sim_->movedOnce = true;
  // A body joining or leaving elsewhere matters only if this collider's host is another now.
  const bool rebuilt = !c->sim_->fixture || moved || host != c->sim_->host || !c->ShapeIs(c->sim_->builtShape) ||
                       !(c->offset == c->sim_->builtOffset) || c->isTrigger != c->sim_->built.trigger;
  c->sim_->hostStamp = st;
  c->sim_->hostEpoch = hostEpoch;
  if (rebuilt) {
    Collider2D::Shape shape = c->shape();
    Placement place = PlaceOf(c, host);
    BuiltShape want = Build(c, place.frame);
    auto replaced = [&] {
      return c->sim_->fixture &&
             (host != c->sim_->host || c->sim_->fixture->GetBody() != place.body || !(want == c->sim_->built));
    };
    const bool joinsRest = !c->sim_->fixture && host && host->sim_->startingAsleep && c->isTrigger;  // made asleep this step
    if (!joinsRest && (!c->sim_->fixture || replaced()) && host && host->sim_->OnShared() &&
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
    c->sim_->builtShape = std::move(shape);
    c->sim_->builtOffset = c->offset;
    if (!c->sim_->fixture) {
      CreateFixture(c, host, want);
      return;
    }
  }
  b2Fixture* f = c->sim_->fixture;
  if (c->sim_->ownBody && st != c->sim_->ownStamp) {
    const Vec3 p = tr->position();
    c->sim_->ownBody->SetTransform({p.x, p.y}, tr->rotation() * kDegToRad);
    WakeAround(c->sim_->ownBody);
    c->sim_->ownStamp = st;
  }
  const float friction = std::max(0.0f, c->friction.get());
  if (c->sim_->appliedFriction != friction) {
    f->SetFriction(friction);
    c->sim_->appliedFriction = friction;
  }
  if (c->sim_->appliedBounciness != c->bounciness) {
    f->SetRestitution(c->bounciness);
    c->sim_->appliedBounciness = c->bounciness;
  }
  const int layer = LayerOf(c->gameObject());
  if (layer != c->sim_->layer) {
    c->sim_->layer = layer;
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

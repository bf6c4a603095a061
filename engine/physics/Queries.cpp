/*
 * Answers overlap, ray and outline questions from the Box2D world as it stands. Overlap and
 * Raycast let Box2D find candidate fixtures, map them back to colliders and drop those destroyed,
 * inactive or off the layer mask; ForEachShape walks the collider roster instead. Poses come from
 * the bodies, so a transform moved by code counts once a step has carried it over.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/SystemImpl.h"

namespace td {

std::vector<Collider2D*> PhysicsSystem::Impl::Overlap(Vec2 centre, Vec2 size, float angleDeg, int layerMask) const {
  std::vector<Collider2D*> out;
  if (layerMask == 0) return out;
  b2PolygonShape box;
  // SetAsBox takes half sizes, so a width of 4 gives 2. A negative size counts by its magnitude;
  // zero or NaN becomes 1e-4, which keeps the box a polygon with area.
  box.SetAsBox(AtLeast(std::fabs(size.x) * 0.5f, 1e-4f), AtLeast(std::fabs(size.y) * 0.5f, 1e-4f), B(centre),
               angleDeg * kDegToRad);
  box.m_radius = 0;  // the box as given, no skin
  b2Transform identity;
  identity.SetIdentity();
  b2AABB aabb;
  box.ComputeAABB(&aabb, identity, 0);
  struct Found : b2QueryCallback {
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* f) override {
      fixtures.push_back(f);
      return true;
    }
  } found;
  world.QueryAABB(&found, aabb);
  // kAllLayers, -1, becomes 32 set bits; a mask of 8 passes layer 3 alone.
  const uint32_t mask = static_cast<uint32_t>(layerMask);
  for (b2Fixture* f : found.fixtures) {
    Collider2D* c = ColliderOf(f);
    if (!c || c->life().destroyed || !c->IsActiveAndEnabled()) continue;
    if (!(mask & Bit(LayerOf(c->gameObject())))) continue;
    // The padded boxes of the tree overlap more than the shapes do.
    bool touches = false;
    for (int32 child = 0; child < f->GetShape()->GetChildCount() && !touches; ++child)
      touches = b2TestOverlap(&box, 0, f->GetShape(), child, identity, f->GetBody()->GetTransform());
    if (!touches) continue;
    out.push_back(c);
  }
  // The tree reports fixtures in an order of its own; sorting by seq lets OverlapBox take the
  // front as the earliest joined.
  std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) { return a->sim_->seq < b->sim_->seq; });
  return out;
}

Collider2D* PhysicsSystem::OverlapBox(Vec2 centre, Vec2 size, float angleDeg, int layerMask) const {
  const auto hits = impl_->Overlap(centre, size, angleDeg, layerMask);
  return hits.empty() ? nullptr : hits.front();
}

std::vector<Collider2D*> PhysicsSystem::OverlapBoxAll(Vec2 centre, Vec2 size, float angleDeg, int layerMask) const {
  return impl_->Overlap(centre, size, angleDeg, layerMask);
}

PhysicsSystem::RayHit PhysicsSystem::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) const {
  RayHit hit;
  const float len = direction.Length();
  // Written as !(distance > 0) so that NaN is refused too; a zero direction would divide by zero
  // below.
  if (len <= 0 || !(distance > 0) || layerMask == 0) return hit;
  const Vec2 to = origin + Vec2{direction.x / len * distance, direction.y / len * distance};
  struct Nearest : b2RayCastCallback {
    uint32_t mask = 0;
    RayHit* hit = nullptr;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      Collider2D* c = ColliderOf(f);
      if (f->IsSensor() || !c || c->life().destroyed || !c->IsActiveAndEnabled() || !(mask & Bit(LayerOf(c->gameObject()))))
        return -1;  // not this one; go on
      hit->collider = c;
      hit->point = V(point);
      hit->normal = V(normal);
      hit->distance = fraction;
      return fraction;  // only nearer ones from here on
    }
  } cb;
  cb.mask = static_cast<uint32_t>(layerMask);
  cb.hit = &hit;
  impl_->world.RayCast(&cb, B(origin), B(to));
  // Box2D's fraction runs from 0 to 1 along the ray. Direction (3, 4) with distance 10 ends at
  // origin + (6, 8), and a fraction of 0.25 becomes 2.5.
  hit.distance *= distance;
  return hit;
}

void PhysicsSystem::ForEachShape(const std::function<void(const Collider2D&, const std::vector<Vec2>&)>& fn) const {
  std::vector<Vec2> pts;
  std::vector<Collider2D*> all;  // the call-back may add or remove colliders
  all.reserve(impl_->colliders.size());
  for (const auto& r : impl_->colliders)
    if (r && r->fixture) all.push_back(r->c);
  for (Collider2D* c : all) {
    // An earlier call-back may have taken this collider's fixture away, so it is looked up again.
    if (!c->sim_ || !c->sim_->fixture) continue;
    const b2Transform& xf = c->sim_->fixture->GetBody()->GetTransform();
    const b2Shape* s = c->sim_->fixture->GetShape();
    pts.clear();
    if (s->GetType() == b2Shape::e_circle) {
      const auto* cs = static_cast<const b2CircleShape*>(s);
      const b2Vec2 centre = b2Mul(xf, cs->m_p);
      pts.push_back(V(centre));
      // Rotation without translation: radius 2 on a body turned 90 degrees puts the rim point at
      // centre + (0, 2).
      pts.push_back(V(centre + b2Mul(xf.q, b2Vec2(cs->m_radius, 0))));
    } else if (s->GetType() == b2Shape::e_chain) {
      const auto* cs = static_cast<const b2ChainShape*>(s);
      for (int i = 0; i < cs->m_count; ++i) pts.push_back(V(b2Mul(xf, cs->m_vertices[i])));
    } else if (s->GetType() == b2Shape::e_polygon) {
      const auto* ps = static_cast<const b2PolygonShape*>(s);
      for (int i = 0; i < ps->m_count; ++i) pts.push_back(V(b2Mul(xf, ps->m_vertices[i])));
    }
    fn(*c, pts);
  }
}

}  // namespace td

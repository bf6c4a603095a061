/*
 * Turns Box2D's contact callbacks into events, and later into Enter and Exit calls on the
 * components of both objects. Callbacks only append to the list sink points at, so game code does
 * not run while Box2D has its world locked. When a fixture is replaced, its ended contacts wait in
 * carried: a matching begin in the coming step cancels one, and what is left is delivered as a
 * real end.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "engine/physics/SystemImpl.h"

namespace td {

namespace {

// Puts the smaller (index, generation) first, so a pair has one key whichever fixture Box2D calls
// A: slots 7/1 and 3/2 give ia 3, ga 2, ib 7, gb 1 either way.
PairKey KeyOf(const Collider2D* a, const Collider2D* b, bool trigger) {
  PairKey k{a->SlotIndex(), a->SlotGeneration(), b->SlotIndex(), b->SlotGeneration(), trigger};
  if (std::tie(k.ib, k.gb) < std::tie(k.ia, k.ga)) {
    std::swap(k.ia, k.ib);
    std::swap(k.ga, k.gb);
  }
  return k;
}
bool Involves(const PairKey& k, const Collider2D* c) {
  return (k.ia == c->SlotIndex() && k.ga == c->SlotGeneration()) || (k.ib == c->SlotIndex() && k.gb == c->SlotGeneration());
}

}  // namespace

void PhysicsSystem::Impl::BeginContact(b2Contact* contact) { Record(contact, true); }
void PhysicsSystem::Impl::EndContact(b2Contact* contact) { Record(contact, false); }

// Box2D enables a contact again at each update, so a one-way pair is judged afresh for as long as
// it touches.
void PhysicsSystem::Impl::PreSolve(b2Contact* contact, const b2Manifold*) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  const Collider2D* a = ColliderOf(fa);
  const Collider2D* b = ColliderOf(fb);
  if (!a || !b || a->oneWay == b->oneWay) return;
  b2Fixture* platform = a->oneWay ? fa : fb;
  b2Fixture* other = a->oneWay ? fb : fa;
  const bool platformIsA = platform == fa;
  b2AABB top, bottom;
  // The child index picks the touched edge of a chain, so its height is compared and not the whole
  // chain's.
  platform->GetShape()->ComputeAABB(&top, platform->GetBody()->GetTransform(),
                                    platformIsA ? contact->GetChildIndexA() : contact->GetChildIndexB());
  other->GetShape()->ComputeAABB(&bottom, other->GetBody()->GetTransform(),
                                 platformIsA ? contact->GetChildIndexB() : contact->GetChildIndexA());
  const float rising = other->GetBody()->GetLinearVelocity().y - platform->GetBody()->GetLinearVelocity().y;
  constexpr float kTolerance = 0.1f;  // how far a landing body may sink in within one step
  // With a platform top at 2.0, a falling body whose underside is at 1.95 lands and one at 1.85
  // passes through.
  if (rising > 0.01f || bottom.lowerBound.y < top.upperBound.y - kTolerance) contact->SetEnabled(false);
}

bool PhysicsSystem::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  const Collider2D* a = ColliderOf(fa);
  const Collider2D* b = ColliderOf(fb);
  if (!a || !b) return true;
  // One row is enough, since SetLayerCollision writes both.
  return (matrix[static_cast<size_t>(a->sim_->layer)] & Bit(b->sim_->layer)) != 0;
}

void PhysicsSystem::Impl::Record(b2Contact* contact, bool begin) {
  if (muted) return;
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b) return;
  ContactEvent e;
  e.a = a;
  e.b = b;
  e.begin = begin;
  e.trigger = fa->IsSensor() || fb->IsSensor();
  // Read now, because the solver may change the velocities before the event is delivered.
  e.velA = V(fa->GetBody()->GetLinearVelocity());
  e.velB = V(fb->GetBody()->GetLinearVelocity());
  if (begin && !e.trigger) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    e.normal = V(wm.normal);
    e.points = std::min(contact->GetManifold()->pointCount, 2);
    for (int i = 0; i < e.points; ++i) e.point[i] = V(wm.points[i]);
  }
  const PairKey key = KeyOf(a, b, e.trigger);
  if (begin) {
    // The old fixture's end was held back under this key; dropping both means the game sees no
    // break.
    auto it = std::find_if(carried.begin(), carried.end(), [&](const Carried& c) { return c.key == key; });
    if (it != carried.end()) {
      carried.erase(it);  // the same contact going on
      return;
    }
  } else if (carrying) {
    // A pair can end several contacts, such as one per chain edge, but is held once.
    if (std::none_of(carried.begin(), carried.end(), [&](const Carried& c) { return c.key == key; })) carried.push_back({key, e});
    return;
  }
  sink->push_back(std::move(e));
}

void PhysicsSystem::Impl::Deliver(const std::vector<ContactEvent>& events) {
  for (const ContactEvent& e : events) {
    DeliverSide(e, true);
    DeliverSide(e, false);
  }
}

void PhysicsSystem::Impl::DeliverSide(const ContactEvent& e, bool sideA) {
  const Ref<Collider2D>& selfRef = sideA ? e.a : e.b;
  const Ref<Collider2D>& otherRef = sideA ? e.b : e.a;
  Collider2D* self = selfRef.Get();
  Collider2D* other = otherRef.Get();
  if (!self || !other || !Alive(self)) return;
  GameObject* go = self->gameObject();
  // Copied first, as a handler may add or remove components during the calls.
  std::vector<Ref<Component>> receivers;
  receivers.reserve(go->components().size());
  for (const auto& c : go->components())
    if (c.get() != go->transform()) receivers.emplace_back(c.get());

  Collision2D col;
  if (!e.trigger) {
    col.gameObject = other->gameObject();
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.transform = other->transform();
    col.ownCollider = self;
    col.ownRigidbody = self->attachedRigidbody();
    // Other minus own: if A falls at (0, -5) onto a resting B, A is told (0, 5) and B (0, -5).
    col.relativeVelocity = sideA ? e.velB - e.velA : e.velA - e.velB;
    // Box2D's normal points from A to B; each side gets it pointing towards itself.
    const Vec2 n = sideA ? Vec2{-e.normal.x, -e.normal.y} : e.normal;
    for (int i = 0; i < e.points; ++i) col.contacts.push_back({e.point[i], n});
  }
  Engine& engine = sys.engine_;
  for (const Ref<Component>& r : receivers) {
    if (!otherRef.Get() || !selfRef.Get()) return;  // something tore the pair down meanwhile
    Component* c = r.Get();
    if (!c || !Alive(c)) continue;
    if (e.trigger) {
      if (e.begin)
        engine.Call(c, "OnTriggerEnter2D", [c, other] { c->OnTriggerEnter2D(other); });
      else
        engine.Call(c, "OnTriggerExit2D", [c, other] { c->OnTriggerExit2D(other); });
    } else {
      if (e.begin)
        engine.Call(c, "OnCollisionEnter2D", [c, &col] { c->OnCollisionEnter2D(col); });
      else
        engine.Call(c, "OnCollisionExit2D", [c, &col] { c->OnCollisionExit2D(col); });
    }
  }
}

void PhysicsSystem::Impl::EndCarried(size_t beforeStep) {
  std::vector<ContactEvent> gone;
  for (Carried& c : carried) gone.push_back(std::move(c.end));
  carried.clear();
  // With 2 events queued before the step and 3 recorded in it, one leftover end becomes the third
  // of 6.
  stepEvents.insert(stepEvents.begin() + static_cast<std::ptrdiff_t>(beforeStep), std::make_move_iterator(gone.begin()),
                    std::make_move_iterator(gone.end()));
}

// Leave delivers these itself, while the collider can still be read, instead of waiting for
// EndCarried.
void PhysicsSystem::Impl::TakeCarried(const Collider2D* c, std::vector<ContactEvent>& ended) {
  for (auto it = carried.begin(); it != carried.end();) {
    if (Involves(it->key, c)) {
      ended.push_back(std::move(it->end));
      it = carried.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace td

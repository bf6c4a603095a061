#include "engine/physics/PhysicsSystem.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <utility>

#include "engine/platform/Log.h"

namespace td {
namespace {

// Box2D cannot work with shapes of no area; tiny or broken sizes are raised to this.
constexpr float kMinExtent = 0.001f;
constexpr float kMinEdge = 0.02f;  // closer chain points than this are one point (Box2D needs more than its slop)
constexpr float kMinMass = 0.0001f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
Vec2 V(b2Vec2 v) { return {v.x, v.y}; }
float AtLeast(float v, float min) { return v >= min ? v : min; }  // NaN becomes min too
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
int LayerOf(const GameObject* go) {
  const int l = go->layer;
  return l >= 0 && l < 32 ? l : 0;
}
uint32_t Bit(int layer) { return 1u << layer; }

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

// A collider pair regardless of order, by handle identity (so a reused address never matches).
struct PairKey {
  uint32_t ia = 0, ga = 0, ib = 0, gb = 0;
  bool trigger = false;
  bool operator==(const PairKey&) const = default;
};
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

// Really taking part: not destroyed, enabled, on an active object, and not half-way through
// being switched off (OnDisable already ran).
bool Alive(const Component* c) { return !c->life().destroyed && c->life().enableCalled && c->IsActiveAndEnabled(); }

struct ContactEvent {
  Ref<Collider2D> a, b;
  bool begin = false;
  bool trigger = false;
  Vec2 normal;  // from a toward b
  int points = 0;
  Vec2 point[2];
  Vec2 velA, velB;
};

}  // namespace

struct PhysicsSystem::Impl : b2ContactListener, b2ContactFilter {
  explicit Impl(PhysicsSystem& s) : sys(s) {
    Configure();
    matrix.fill(~0u);
  }

  void Configure() {
    world.SetContactListener(this);
    world.SetContactFilter(this);
  }

  // Box2D's broad-phase hands out proxy ids from what earlier bodies freed, and the order of new
  // contacts follows them: a scene played in a world that held another one before would not run
  // as it does in a fresh one. With no body left over, each scene gets a fresh world.
  void FreshWorldIfEmpty() {
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
      if (!IsHost(b) || b->GetFixtureList()) return;
    const b2Vec2 gravity = world.GetGravity();
    world.~b2World();
    new (&world) b2World(gravity);
    staticHost = restHost = nullptr;
    freshStep = true;
    Configure();
  }

  // Box2D's step walks every body, asleep or not, several times. So what rests shares a body
  // and costs nothing per step: static colliders that never moved are fixtures of one static
  // body, and a sleeping body of triggers only, touching nothing, puts its fixtures on one
  // dynamic body that never wakes (Box2D wakes such a body only in ways this system sees).
  // Shapes on those two are in world space. Box2D finds a fixture to destroy by walking its
  // body's list and then sums the body's mass over every fixture, so a host holds at most
  // kHostFixtures: past that a new one of the same kind takes over (a level of 100,000 coins
  // would otherwise cost a walk of the whole list for each coin it lets go).
  static constexpr uintptr_t kHostMark = uintptr_t{1} << (sizeof(uintptr_t) * 8 - 1);
  static constexpr uintptr_t kHostFixtures = 256;
  static uintptr_t& HostCount(b2Body* b) { return b->GetUserData().pointer; }  // the mark and the fixtures held
  b2Body* Host(b2Body*& current, b2BodyType type) {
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
  b2Body* StaticHost() { return Host(staticHost, b2_staticBody); }
  b2Body* RestHost() { return Host(restHost, b2_dynamicBody); }
  static bool IsHost(const b2Body* b) { return (const_cast<b2Body*>(b)->GetUserData().pointer & kHostMark) != 0; }
  static bool IsRestHost(const b2Body* b) { return IsHost(b) && b->GetType() == b2_dynamicBody; }
  // A host that a new one took over goes once its last fixture has left.
  void FixtureLeftHost(b2Body* b) {
    if (--HostCount(b) == kHostMark && b != staticHost && b != restHost) world.DestroyBody(b);
  }
  b2Body* SharedBodyOf(const Rigidbody2D* rb) { return rb->appliedType_ == RigidbodyType2D::Static ? StaticHost() : RestHost(); }

  PhysicsSystem& sys;
  b2World world{b2Vec2(0.0f, -9.81f)};
  b2Body* staticHost = nullptr;  // the hosts new fixtures go to, made when first needed
  b2Body* restHost = nullptr;
  // The first step of a fresh world makes everything in it: nothing sleeps but what is made
  // asleep, which what appears with it leaves so, whichever came first.
  bool freshStep = true;
  std::vector<Rigidbody2D*> bodies;  // in joining order; null where one left
  std::vector<Collider2D*> colliders;
  bool needsCompact = false;
  unsigned long long colliderSeq = 0;
  // Colliders look for their host again when a Rigidbody2D joins or leaves on their object or
  // above it (marked one by one), or after all of them when that cannot be known (hostEpoch).
  unsigned long long hostEpoch = 0;
  unsigned long long bodiesEpoch = 0;  // bumped when any Rigidbody2D joins or leaves
  static constexpr unsigned long long kLookAgain = ~0ull - 1;
  // Every collider on this object and below looks for its host again at the next step.
  static void MarkHostsBelow(GameObject* go) {
    for (const auto& comp : go->components())
      if (auto* c = dynamic_cast<Collider2D*>(comp.get())) c->hostEpoch_ = kLookAgain;
    for (Transform* child : go->transform()->children()) MarkHostsBelow(child->gameObject());
  }
  std::array<uint32_t, 32> matrix{};
  bool refilter = false;

  std::vector<ContactEvent> stepEvents;
  std::vector<ContactEvent>* sink = &stepEvents;
  bool muted = false;
  // A body's type switch or a fixture rebuild ends its contacts although the shapes still touch.
  // Those ends wait one step: a matching begin in that step cancels both, else the end goes out.
  struct Carried {
    PairKey key;
    ContactEvent end;
  };
  std::vector<Carried> carried;
  bool carrying = false;
  // Every body, deepest first (joining order among equals); rebuilt only when the bodies or the
  // hierarchy change, so a step walks it instead of sorting.
  std::vector<std::pair<size_t, Rigidbody2D*>> pullOrder;
  std::vector<Rigidbody2D*> roused;          // resting bodies given a force or a move since the last step
  std::vector<Rigidbody2D*> startingAsleep;  // made asleep since the last step

  // What rests is not checked every step: only in a step after something that could change it
  // (a watched setting written, a transform above it changed, a collider or body enabled,
  // disabled, added or removed, the hierarchy changed). Everything else is checked every step.
  unsigned long long changes = 0;  // enabling, disabling, joining, leaving
  struct Seen {
    unsigned long long writes = ~0ull, restEdits = ~0ull, changes = ~0ull, hostEpoch = ~0ull, hierarchy = ~0ull;
  } seen;
  bool membershipDirty = true;
  bool transformsGone = false;  // in a component's destructor its object's transform may be gone
  // What does not rest, in joining order: all a quiet step checks, and the bodies (those with a
  // b2Body) all a step walks. Rebuilt when something starts or stops resting, joins or leaves.
  std::vector<Rigidbody2D*> activeBodies;
  std::vector<Collider2D*> activeColliders;

  bool Quiet() const {
    return g_watchedWrites == seen.writes && Transform::restEdits() == seen.restEdits && changes == seen.changes &&
           hostEpoch == seen.hostEpoch && Transform::hierarchyEpoch() == seen.hierarchy;
  }
  void NoteSeen() { seen = {g_watchedWrites, Transform::restEdits(), changes, hostEpoch, Transform::hierarchyEpoch()}; }
  template <class C>
  void SetWatch(C* comp, bool on) {
    if (comp->watching_ == on) return;
    comp->watching_ = on;
    membershipDirty = true;
    if (!transformsGone) comp->transform()->AddRestWatch(on ? 1 : -1);
  }
  void RefreshMembership() {
    if (!membershipDirty) return;
    membershipDirty = false;
    activeBodies.clear();
    activeColliders.clear();
    for (Rigidbody2D* rb : bodies)
      if (rb && !rb->watching_) activeBodies.push_back(rb);
    for (Collider2D* c : colliders)
      if (c && !c->watching_) activeColliders.push_back(c);
    pullHostEpoch = ~0ull;
  }
  unsigned long long pullHostEpoch = ~0ull, pullHierarchyEpoch = ~0ull;

  // ---- Box2D call-backs: record only, never touch the world ---------------------------------

  void BeginContact(b2Contact* contact) override { Record(contact, true); }
  void EndContact(b2Contact* contact) override { Record(contact, false); }

  // A one-way collider holds a body only while the body comes down onto its top.
  void PreSolve(b2Contact* contact, const b2Manifold*) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b || a->oneWay == b->oneWay) return;
    b2Fixture* platform = a->oneWay ? fa : fb;
    b2Fixture* other = a->oneWay ? fb : fa;
    const bool platformIsA = platform == fa;
    b2AABB top, bottom;
    platform->GetShape()->ComputeAABB(&top, platform->GetBody()->GetTransform(),
                                      platformIsA ? contact->GetChildIndexA() : contact->GetChildIndexB());
    other->GetShape()->ComputeAABB(&bottom, other->GetBody()->GetTransform(),
                                   platformIsA ? contact->GetChildIndexB() : contact->GetChildIndexA());
    const float rising = other->GetBody()->GetLinearVelocity().y - platform->GetBody()->GetLinearVelocity().y;
    constexpr float kTolerance = 0.1f;  // how far a landing body may sink in within one step
    if (rising > 0.01f || bottom.lowerBound.y < top.upperBound.y - kTolerance) contact->SetEnabled(false);
  }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b) return true;
    return (matrix[static_cast<size_t>(a->layer_)] & Bit(b->layer_)) != 0;
  }

  void Record(b2Contact* contact, bool begin) {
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
      auto it = std::find_if(carried.begin(), carried.end(), [&](const Carried& c) { return c.key == key; });
      if (it != carried.end()) {
        carried.erase(it);  // the same contact going on
        return;
      }
    } else if (carrying) {
      if (std::none_of(carried.begin(), carried.end(), [&](const Carried& c) { return c.key == key; }))
        carried.push_back({key, e});
      return;
    }
    sink->push_back(std::move(e));
  }

  // ---- delivery -----------------------------------------------------------------------------

  void Deliver(const std::vector<ContactEvent>& events) {
    for (const ContactEvent& e : events) {
      DeliverSide(e, true);
      DeliverSide(e, false);
    }
  }

  void DeliverSide(const ContactEvent& e, bool sideA) {
    const Ref<Collider2D>& selfRef = sideA ? e.a : e.b;
    const Ref<Collider2D>& otherRef = sideA ? e.b : e.a;
    Collider2D* self = selfRef.Get();
    Collider2D* other = otherRef.Get();
    if (!self || !other || !Alive(self)) return;
    GameObject* go = self->gameObject();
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
      col.relativeVelocity = sideA ? e.velB - e.velA : e.velA - e.velB;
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

  // ---- bodies -------------------------------------------------------------------------------

  void Compact() {
    if (!needsCompact) return;
    needsCompact = false;
    std::erase(bodies, nullptr);
    std::erase(colliders, nullptr);
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->regIndex_ = i;
    for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->regIndex_ = i;
    membershipDirty = true;
  }

  static void PlaceDef(b2BodyDef& d, const Transform* tr) {
    const Vec3 p = tr->position();
    d.position = {p.x, p.y};
    d.angle = tr->rotation() * kDegToRad;
  }

  void CreateBody(Rigidbody2D* rb, bool awake = true) {
    b2BodyDef d;
    d.type = ToB2(rb->bodyType);
    PlaceDef(d, rb->transform());
    if (rb->shared_ && rb->transform()->changeStamp() == rb->stamp_) {  // back where it rested, exactly
      d.position = B(rb->sharedPos_);
      d.angle = rb->sharedAngle_;
    }
    d.awake = awake;
    d.allowSleep = rb->sleepMode != RigidbodySleepMode2D::NeverSleep;
    d.fixedRotation = rb->fixedRotation;
    d.gravityScale = rb->gravityScale;
    d.linearDamping = std::max(0.0f, rb->linearDrag.get());
    d.enabled = rb->IsActiveAndEnabled();
    if (rb->hasPendingVelocity_) d.linearVelocity = B(rb->pendingVelocity_);
    if (rb->hasPendingAngular_) d.angularVelocity = rb->pendingAngular_ * kDegToRad;
    rb->hasPendingVelocity_ = rb->hasPendingAngular_ = false;
    rb->body_ = world.CreateBody(&d);
    rb->stamp_ = rb->transform()->changeStamp();
    rb->syncedAngle_ = d.angle;
    rb->appliedType_ = rb->bodyType;
    rb->massDirty_ = true;
    rb->shared_ = false;
    SetWatch(rb, false);
    rb->awakeBeforeStep_ = awake;
  }

  // Box2D lets bodies at rest sleep, and a sleeping body meets nothing new until it wakes: so a
  // collider that appears, is enabled or is moved by code wakes the bodies under it (and its own).
  // On a shared body only the one fixture (`only`) is what appeared or moved.
  void WakeAround(b2Body* body, const b2Fixture* only = nullptr, bool self = true) {
    if (!body->IsEnabled() || freshStep) return;
    if (self && body->GetType() != b2_staticBody && !IsHost(body)) body->SetAwake(true);
    struct Waker : b2QueryCallback {
      b2Body* self;
      const Rigidbody2D* selfRb;          // on a shared body: the body the fixture stands for
      std::vector<Rigidbody2D*> resting;  // woken once the query is over
      bool ReportFixture(b2Fixture* f) override {
        b2Body* b = f->GetBody();
        if (IsRestHost(b)) {
          if (Rigidbody2D* rb = ColliderOf(f)->host_;
              rb && rb != selfRb && std::find(resting.begin(), resting.end(), rb) == resting.end())
            resting.push_back(rb);
        } else if (b != self && b->GetType() == b2_dynamicBody && !b->IsAwake()) {
          b->SetAwake(true);
        }
        return true;
      }
    } waker;
    waker.self = body;
    waker.selfRb = only ? ColliderOf(const_cast<b2Fixture*>(only))->host_ : nullptr;
    for (const b2Fixture* f = only ? only : body->GetFixtureList(); f; f = only ? nullptr : f->GetNext())
      for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) world.QueryAABB(&waker, f->GetAABB(i));
    // And what touched it where it was: a box asleep on a ledge moved away must fall.
    if (!IsHost(body))
      for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
        if (e->contact->IsTouching() && e->other->GetType() == b2_dynamicBody && !e->other->IsAwake() && !IsHost(e->other))
          e->other->SetAwake(true);
    for (Rigidbody2D* rb : waker.resting)
      if (rb->shared_) GiveOwnBody(rb, true);
  }

  // Still exactly as it went to rest (the rest of a dynamic body's settings included).
  static inline bool StillResting(const Rigidbody2D* rb) {
    if (!rb->IsActiveAndEnabled() || rb->bodyType != rb->appliedType_ || rb->transform()->changeStamp() != rb->stamp_)
      return false;
    if (rb->appliedType_ == RigidbodyType2D::Static) return true;
    return rb->gravityScale == rb->sharedGravity_ && std::max(0.0f, rb->linearDrag.get()) == rb->sharedDrag_ &&
           rb->fixedRotation == rb->sharedFixed_ && rb->mass == rb->appliedMass_;
  }

  // A resting body gets a Box2D body of its own again, asleep unless `awake`, its fixtures moved
  // over from the shared body (their contacts carried, as for any rebuild).
  void GiveOwnBody(Rigidbody2D* rb, bool awake) {
    const std::vector<Collider2D*> hosted = rb->hosted_;
    carrying = true;
    for (Collider2D* c : hosted) DropFixture(c);
    carrying = false;
    CreateBody(rb, awake);
    for (Collider2D* c : hosted) CreateFixture(c, rb, Build(c, rb->transform()), false);
    if (rb->massDirty_) ApplyMass(rb);
  }

  // Fell asleep in this step with nothing but triggers, touching nothing: nothing in Box2D will
  // wake it, so it waits on the sleeping shared body.
  static bool CanRest(const b2Body* b) {
    if (b->GetType() != b2_dynamicBody || !b->IsEnabled() || b->IsAwake() || b->GetJointList()) return false;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      if (!f->IsSensor()) return false;
    for (const b2ContactEdge* e = b->GetContactList(); e; e = e->next)
      if (e->contact->IsTouching()) return false;
    return true;
  }

  void Rest(Rigidbody2D* rb) {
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

  // A body that never had a b2Body goes to rest where its transform is, with its settings as
  // they are.
  void RestFromTheStart(Rigidbody2D* rb) {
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

  // The step calls it for a resting body only once it no longer rests as it went to rest.
  void SyncBody(Rigidbody2D* rb) {
    if (rb->shared_) {
      const bool moved = rb->transform()->changeStamp() != rb->stamp_;
      if (moved && rb->appliedType_ == RigidbodyType2D::Static) rb->keepsOwnBody_ = true;
      // Box2D wakes a sleeping body that is moved or given a new gravity; other changes do not.
      GiveOwnBody(rb, moved || (rb->appliedType_ != RigidbodyType2D::Static && rb->gravityScale != rb->sharedGravity_));
      if (moved) WakeAround(rb->body_);
    }
    if (!rb->body_) {
      if (rb->bodyType == RigidbodyType2D::Static && !rb->keepsOwnBody_ && rb->IsActiveAndEnabled()) {
        rb->hasPendingVelocity_ = rb->hasPendingAngular_ = false;  // a static body has none
        RestFromTheStart(rb);
        return;
      }
      const bool asleep = rb->sleepMode == RigidbodySleepMode2D::StartAsleep && rb->bodyType != RigidbodyType2D::Static;
      if (asleep) {
        rb->startingAsleep_ = true;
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
    b2Body* b = rb->body_;
    const bool on = rb->IsActiveAndEnabled();
    if (b->IsEnabled() != on) {
      b->SetEnabled(on);
      if (on) WakeAround(b);
    }
    if (rb->appliedType_ != rb->bodyType) {
      carrying = true;
      b->SetType(ToB2(rb->bodyType));
      // Re-making the proxies lets Box2D find the contacts again in this very step.
      if (b->IsEnabled()) {
        b->SetEnabled(false);
        b->SetEnabled(true);
      }
      carrying = false;
      rb->appliedType_ = rb->bodyType;
      rb->massDirty_ = true;
    }
    if (b->GetGravityScale() != rb->gravityScale) {
      b->SetGravityScale(rb->gravityScale);
      b->SetAwake(true);  // a body asleep in the air must feel its new gravity
    }
    const float damping = std::max(0.0f, rb->linearDrag.get());
    if (b->GetLinearDamping() != damping) b->SetLinearDamping(damping);
    if (b->IsFixedRotation() != rb->fixedRotation) {
      b->SetFixedRotation(rb->fixedRotation);
      rb->massDirty_ = true;
    }
    if (rb->appliedMass_ != rb->mass) rb->massDirty_ = true;

    // Moved by code, or carried by a moving parent: the body follows, keeping its velocities.
    const Transform* tr = rb->transform();
    const unsigned long long st = tr->changeStamp();
    if (st != rb->stamp_) {
      const Vec3 p = tr->position();
      const float angle = tr->rotation() * kDegToRad;
      b->SetTransform({p.x, p.y}, angle);
      WakeAround(b);
      rb->syncedAngle_ = angle;
      rb->stamp_ = st;
    }
  }

  // The mass is spread evenly over the solid fixtures; sensors weigh nothing.
  static void ApplyMass(Rigidbody2D* rb) {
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

  // ---- fixtures -----------------------------------------------------------------------------

  Rigidbody2D* FindHost(const Collider2D* c) const {
    Rigidbody2D* rb = c->gameObject()->GetComponentInParent<Rigidbody2D>();
    return rb && (rb->body_ || rb->shared_) && rb->system_ == &sys ? rb : nullptr;
  }

  // The collider's shape in the space of the body that carries it. Walks local transforms, so
  // a body moving does not change the result by a rounding error and rebuild the fixture.
  // A null `hostTr` builds in world space (the shared bodies).
  static Collider2D::Built Build(const Collider2D* c, const Transform* hostTr) {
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

  void DropFixture(Collider2D* c) {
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

  void CreateFixture(Collider2D* c, Rigidbody2D* host, const Collider2D::Built& built, bool wake = true) {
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

  // Where a collider's fixture belongs, and the space its shape is built in (null: the world).
  // A null body is a static body of its own, still to be made.
  struct Placement {
    b2Body* body;
    const Transform* frame;
  };
  Placement PlaceOf(Collider2D* c, Rigidbody2D* host) {
    if (host) return host->shared_ ? Placement{SharedBodyOf(host), nullptr} : Placement{host->body_, host->transform()};
    if (!c->movedOnce_) return {StaticHost(), nullptr};
    return {c->ownBody_, c->transform()};
  }

  // The common case, checked inline: nothing SyncCollider would act on has changed.
  bool InStep(const Collider2D* c) const {
    if (!c->fixture_ || c->hostEpoch_ != hostEpoch || c->life().destroyed || !c->IsActiveAndEnabled()) return false;
    const unsigned long long st = c->transform()->changeStamp();
    return st == c->hostStamp_ && c->wantedHost_ == c->host_ && (!c->ownBody_ || st == c->ownStamp_) &&
           LayerOf(c->gameObject()) == c->layer_ && c->InputsAsNoted();
  }

  void SyncCollider(Collider2D* c) {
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

  // ---- the step -----------------------------------------------------------------------------

  static size_t Depth(const Transform* t) {
    size_t d = 0;
    for (t = t->parent(); t; t = t->parent()) ++d;
    return d;
  }

  void Step(float dt) {
    // (1) queued changes, and transforms moved since the last step pushed into their bodies
    Compact();
    RefreshMembership();
    const bool quiet = Quiet();
    for (Rigidbody2D* rb : quiet ? activeBodies : bodies)
      if (!rb->shared_ || !StillResting(rb)) SyncBody(rb);
    for (Collider2D* c : quiet ? activeColliders : colliders)
      if (!InStep(c)) SyncCollider(c);
    RefreshMembership();
    for (Rigidbody2D* rb : activeBodies)
      if (rb->body_ && rb->massDirty_) ApplyMass(rb);
    if (refilter) {
      refilter = false;
      for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
      // New pairs may be wanted: every body awake.
      for (Rigidbody2D* rb : bodies)
        if (rb->shared_ && rb->appliedType_ != RigidbodyType2D::Static && !rb->startingAsleep_) GiveOwnBody(rb, true);
      RefreshMembership();
      for (Rigidbody2D* rb : activeBodies)
        if (rb->body_ && !rb->startingAsleep_) rb->body_->SetAwake(true);
    }

    // (2) forces and moves for this step only, then the step itself
    for (Rigidbody2D* rb : std::exchange(roused, {})) {
      if (!rb->shared_) continue;
      const bool isStatic = rb->appliedType_ == RigidbodyType2D::Static;
      if (!rb->hasMoveTarget_ && (isStatic || (rb->pendingForce_.x == 0 && rb->pendingForce_.y == 0))) {
        rb->pendingForce_ = {};  // a static body feels none
        continue;
      }
      if (isStatic) rb->keepsOwnBody_ = true;
      GiveOwnBody(rb, false);
    }
    RefreshMembership();
    for (Rigidbody2D* rb : activeBodies) {
      b2Body* b = rb->body_;
      if (!b) continue;
      if (b->GetType() == b2_dynamicBody && (rb->pendingForce_.x != 0 || rb->pendingForce_.y != 0))
        b->ApplyForceToCenter(B(rb->pendingForce_), true);
      rb->pendingForce_ = {};
      rb->awakeBeforeStep_ = b->IsAwake();
      if (rb->hasMoveTarget_) {
        if (b->GetType() == b2_staticBody) {  // not pulled after the step: the transform goes too
          Transform* tr = rb->transform();
          tr->SetPosition({rb->moveTarget_.x, rb->moveTarget_.y, tr->position().z});
          b->SetTransform(B(rb->moveTarget_), b->GetAngle());
          WakeAround(b);
          rb->stamp_ = tr->changeStamp();
          rb->hasMoveTarget_ = false;
        } else {
          rb->velocityBeforeMove_ = V(b->GetLinearVelocity());
          b->SetLinearVelocity(B((rb->moveTarget_ - V(b->GetPosition())) / dt));
        }
      }
    }
    const size_t beforeStep = stepEvents.size();
    world.Step(dt, kVelocityIterations, kPositionIterations);
    for (Rigidbody2D* rb : activeBodies) {
      if (!rb->hasMoveTarget_ || !rb->body_) continue;
      rb->hasMoveTarget_ = false;
      b2Body* b = rb->body_;
      if (b->GetType() == b2_kinematicBody) b->SetTransform(B(rb->moveTarget_), b->GetAngle());
      b->SetLinearVelocity(B(rb->velocityBeforeMove_));
    }
    // Contacts that did not come back ended with the change, before this step's own news.
    std::vector<ContactEvent> gone;
    for (Carried& c : carried) gone.push_back(std::move(c.end));
    carried.clear();
    stepEvents.insert(stepEvents.begin() + static_cast<std::ptrdiff_t>(beforeStep), std::make_move_iterator(gone.begin()),
                      std::make_move_iterator(gone.end()));

    // (3) body poses into transforms. Deepest first: a child's local pose is taken against its
    // parent's pose before the parent moves, so the parent's motion then carries it, and the
    // child's stamp no longer matching makes the next step push the carried pose to its body.
    // A body asleep before and after the step did not move, and its stamp already agrees.
    RefreshMembership();  // bodies given their own during the step's wake-ups
    if (pullHostEpoch != bodiesEpoch || pullHierarchyEpoch != Transform::hierarchyEpoch()) {
      pullHostEpoch = bodiesEpoch;
      pullHierarchyEpoch = Transform::hierarchyEpoch();
      pullOrder.clear();
      for (Rigidbody2D* rb : activeBodies)
        if (rb->body_) pullOrder.emplace_back(Depth(rb->transform()), rb);
      std::stable_sort(pullOrder.begin(), pullOrder.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    }
    std::vector<Rigidbody2D*> resting;
    for (auto& [depth, rb] : pullOrder) {
      const b2Body* b = rb->body_;
      if (!b->IsEnabled() || b->GetType() == b2_staticBody || (!rb->awakeBeforeStep_ && !b->IsAwake())) continue;
      Transform* tr = rb->transform();
      const b2Vec2 p = rb->body_->GetPosition();
      const Vec3 cur = tr->position();
      if (cur.x != p.x || cur.y != p.y) tr->SetPosition({p.x, p.y, cur.z});
      const float angle = rb->body_->GetAngle();
      if (angle != rb->syncedAngle_) {
        tr->SetRotation(angle * kRadToDeg);
        rb->syncedAngle_ = angle;
      }
      rb->stamp_ = tr->changeStamp();
      if (rb->awakeBeforeStep_ && CanRest(b)) resting.push_back(rb);
    }
    // Made asleep: at rest from the start when nothing touches them.
    for (Rigidbody2D* rb : std::exchange(startingAsleep, {})) {
      rb->startingAsleep_ = false;
      if (rb->body_ && CanRest(rb->body_) && std::find(resting.begin(), resting.end(), rb) == resting.end())
        resting.push_back(rb);
    }
    for (Rigidbody2D* rb : resting) Rest(rb);
    NoteSeen();  // what the contact call-backs below change, the next step sees
    freshStep = false;

    // (4) contacts of this step, both sides
    std::vector<ContactEvent> events;
    events.swap(stepEvents);
    Deliver(events);
  }

  // ---- queries ------------------------------------------------------------------------------

  std::vector<Collider2D*> Overlap(Vec2 centre, Vec2 size, float angleDeg, int layerMask) const {
    std::vector<Collider2D*> out;
    if (layerMask == 0) return out;
    b2PolygonShape box;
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
    std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) { return a->seq_ < b->seq_; });
    return out;
  }
};

// ---- PhysicsSystem ----------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
  ApplyCollisionMatrix(engine.project(), engine.AssetsDir() + "project.json");
}

PhysicsSystem::~PhysicsSystem() {
  // Components still joined (only when the engine tears down oddly) must not reach a dead world.
  impl_->muted = true;
  for (Rigidbody2D* rb : impl_->bodies)
    if (rb) {
      rb->system_ = nullptr;
      rb->body_ = nullptr;
      rb->shared_ = false;
      rb->hosted_.clear();
    }
  for (Collider2D* c : impl_->colliders)
    if (c) {
      c->system_ = nullptr;
      c->fixture_ = nullptr;
      c->ownBody_ = nullptr;
      c->host_ = nullptr;
    }
}

void PhysicsSystem::AfterSceneLoad() { impl_->FreshWorldIfEmpty(); }

PhysicsSystem* PhysicsSystem::Install(Engine& engine) {
  if (PhysicsSystem* s = Of(engine)) return s;
  return engine.AddSystem(std::make_unique<PhysicsSystem>(engine));
}

PhysicsSystem* PhysicsSystem::Of(Engine& engine) { return engine.GetSystem<PhysicsSystem>(); }

void PhysicsSystem::FixedStep(float dt) { impl_->Step(dt); }

Vec2 PhysicsSystem::gravity() const { return V(impl_->world.GetGravity()); }
void PhysicsSystem::SetGravity(Vec2 g) { impl_->world.SetGravity(B(g)); }
b2World& PhysicsSystem::world() { return impl_->world; }

void PhysicsSystem::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("SetLayerCollision: layers are 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  auto set = [&](int x, int y) {
    if (collide)
      impl_->matrix[static_cast<size_t>(x)] |= Bit(y);
    else
      impl_->matrix[static_cast<size_t>(x)] &= ~Bit(y);
  };
  set(a, b);
  set(b, a);
  impl_->refilter = true;
}

bool PhysicsSystem::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->matrix[static_cast<size_t>(a)] & Bit(b)) != 0;
}

void PhysicsSystem::ApplyCollisionMatrix(const ProjectSettings& project, const std::string& file) {
  impl_->matrix.fill(~0u);
  impl_->refilter = true;
  const nlohmann::json& m = project.collisionMatrix;
  if (m.is_null()) return;
  const std::string where = file + ": collisionMatrix";
  if (!m.is_object()) {
    Log::Error(where + " must map layer names to lists of layer names that do not collide with them");
    return;
  }
  for (auto it = m.begin(); it != m.end(); ++it) {
    const int a = project.LayerIndex(it.key());
    if (a < 0) {
      Log::Error(where + ": no layer named '" + it.key() + "'");
      continue;
    }
    if (!it.value().is_array()) {
      Log::Error(where + ": '" + it.key() + "' must be a list of layer names");
      continue;
    }
    for (const auto& n : it.value()) {
      const int b = n.is_string() ? project.LayerIndex(n.get<std::string>()) : -1;
      if (b < 0) {
        Log::Error(where + ": '" + it.key() + "' lists " +
                   (n.is_string() ? "no layer named '" + n.get<std::string>() + "'" : "something that is not a layer name"));
        continue;
      }
      SetLayerCollision(a, b, false);
    }
  }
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
  hit.distance *= distance;
  return hit;
}

void PhysicsSystem::ForEachShape(const std::function<void(const Collider2D&, const std::vector<Vec2>&)>& fn) const {
  std::vector<Vec2> pts;
  const std::vector<Collider2D*> all = impl_->colliders;  // the call-back may add or remove colliders
  for (Collider2D* c : all) {
    if (!c || !c->fixture_) continue;
    const b2Transform& xf = c->fixture_->GetBody()->GetTransform();
    const b2Shape* s = c->fixture_->GetShape();
    pts.clear();
    if (s->GetType() == b2Shape::e_circle) {
      const auto* cs = static_cast<const b2CircleShape*>(s);
      const b2Vec2 centre = b2Mul(xf, cs->m_p);
      pts.push_back(V(centre));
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

void PhysicsSystem::GiveOwnBody(Rigidbody2D* rb) {
  if (rb->shared_) impl_->GiveOwnBody(rb, false);
}

void PhysicsSystem::Rouse(Rigidbody2D* rb) {
  if (rb->shared_) impl_->roused.push_back(rb);
}

void PhysicsSystem::Join(Rigidbody2D* rb) {
  if (rb->system_) return;
  impl_->membershipDirty = true;
  ++impl_->changes;
  rb->system_ = this;
  rb->regIndex_ = impl_->bodies.size();
  impl_->bodies.push_back(rb);
  ++impl_->bodiesEpoch;
  Impl::MarkHostsBelow(rb->gameObject());
}

void PhysicsSystem::Join(Collider2D* c) {
  if (c->system_) return;
  impl_->membershipDirty = true;
  ++impl_->changes;
  c->system_ = this;
  c->seq_ = ++impl_->colliderSeq;
  c->regIndex_ = impl_->colliders.size();
  impl_->colliders.push_back(c);
}

void PhysicsSystem::NoteChange() { ++impl_->changes; }

void PhysicsSystem::Leave(Collider2D* c, bool deliverExits) {
  Impl& m = *impl_;
  ++m.changes;
  m.membershipDirty = true;
  m.transformsGone = !deliverExits;  // from the destructor
  if (c->regIndex_ < m.colliders.size() && m.colliders[c->regIndex_] == c) m.colliders[c->regIndex_] = nullptr;
  m.needsCompact = true;
  std::vector<ContactEvent> ended;
  for (auto it = m.carried.begin(); it != m.carried.end();) {
    if (Involves(it->key, c)) {
      ended.push_back(std::move(it->end));
      it = m.carried.erase(it);
    } else {
      ++it;
    }
  }
  if (c->fixture_) {
    m.muted = !deliverExits;
    m.sink = &ended;
    m.DropFixture(c);
    m.sink = &m.stepEvents;
    m.muted = false;
  }
  m.SetWatch(c, false);
  m.transformsGone = false;
  c->system_ = nullptr;
  // Delivered at once, while the departing object can still be read by the other side.
  if (deliverExits) m.Deliver(ended);
}

void PhysicsSystem::Leave(Rigidbody2D* rb, bool deliverExits) {
  Impl& m = *impl_;
  ++m.changes;
  m.membershipDirty = true;
  m.transformsGone = !deliverExits;  // from the destructor
  if (rb->regIndex_ < m.bodies.size() && m.bodies[rb->regIndex_] == rb) m.bodies[rb->regIndex_] = nullptr;
  m.needsCompact = true;
  std::erase(m.roused, rb);
  if (rb->startingAsleep_) std::erase(m.startingAsleep, rb);  // most leave long after their first step
  ++m.bodiesEpoch;
  if (deliverExits)
    Impl::MarkHostsBelow(rb->gameObject());
  else
    ++m.hostEpoch;  // from the destructor: the object's tree may be half gone
  std::vector<ContactEvent> ended;
  m.muted = !deliverExits;
  m.sink = &ended;
  if (rb->shared_) {
    for (Collider2D* c : std::vector<Collider2D*>(rb->hosted_)) m.DropFixture(c);
    rb->shared_ = false;
  } else if (rb->body_) {
    for (Collider2D* c : rb->hosted_) {  // the body's fixtures go with it
      c->fixture_ = nullptr;
      c->host_ = nullptr;
    }
    rb->hosted_.clear();
    m.world.DestroyBody(rb->body_);
    rb->body_ = nullptr;
  }
  m.sink = &m.stepEvents;
  m.muted = false;
  m.SetWatch(rb, false);
  m.transformsGone = false;
  rb->system_ = nullptr;
  if (deliverExits) m.Deliver(ended);
}

}  // namespace td

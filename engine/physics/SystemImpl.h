#pragma once
// The physics system's own state and its parts, shared by its source files only:
//   PhysicsSystem.cpp  the step as a list of its phases, the rosters, the public calls
//   Bodies.cpp         a Rigidbody2D's b2Body kept in step with its settings and transform
//   Fixtures.cpp       a collider's fixture: its shape built from the collider, its host, mass
//   Resting.cpp        the shared bodies that what rests lives on, going to rest and back
//   Contacts.cpp       contacts recorded, carried over rebuilds, filtered, delivered
//   Queries.cpp        overlap, ray and shape queries
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsSystem.h"

namespace td {

// Box2D cannot work with shapes of no area; tiny or broken sizes are raised to this.
constexpr float kMinExtent = 0.001f;
constexpr float kMinEdge = 0.02f;  // closer chain points than this are one point (Box2D needs more than its slop)
constexpr float kMinMass = 0.0001f;

inline b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
inline Vec2 V(b2Vec2 v) { return {v.x, v.y}; }
inline float AtLeast(float v, float min) { return v >= min ? v : min; }  // NaN becomes min too
inline Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
inline int LayerOf(const GameObject* go) {
  const int l = go->layer;
  return l >= 0 && l < 32 ? l : 0;
}
inline uint32_t Bit(int layer) { return 1u << layer; }
// The linear drag as Box2D takes it: never below zero.
inline float DampingOf(const Rigidbody2D* rb) { return std::max(0.0f, rb->linearDrag.get()); }

// Really taking part: not destroyed, enabled, on an active object, and not half-way through
// being switched off (OnDisable already ran).
inline bool Alive(const Component* c) { return !c->life().destroyed && c->life().enableCalled && c->IsActiveAndEnabled(); }

// A collider pair regardless of order, by handle identity (so a reused address never matches).
struct PairKey {
  uint32_t ia = 0, ga = 0, ib = 0, gb = 0;
  bool trigger = false;
  bool operator==(const PairKey&) const = default;
};

struct ContactEvent {
  Ref<Collider2D> a, b;
  bool begin = false;
  bool trigger = false;
  Vec2 normal;  // from a toward b
  int points = 0;
  Vec2 point[2];
  Vec2 velA, velB;
};

// Where a body's fixtures live. A static body that moved once keeps a body of its own for good;
// a dynamic one goes back to sharing whenever it falls asleep with nothing but triggers.
enum class Home : unsigned char {
  None,            // not stepped yet: no b2Body, nothing hosted
  Own,             // a b2Body of its own (`body`)
  SharedStatic,    // a static body that never moved: its fixtures on the shared static body
  SharedSleeping,  // asleep with triggers only, touching nothing: on the sleeping shared body
};

// The system's own bookkeeping of a Rigidbody2D, apart from what a designer or code sets on the
// component (as Box2D keeps a body's solver data apart from the body).
struct BodyRecord {
  explicit BodyRecord(Rigidbody2D* r) : rb(r) {}
  static Rigidbody2D* Of(const BodyRecord& r) { return r.rb; }
  Rigidbody2D* rb;
  size_t index = 0;  // in the roster
  b2Body* body = nullptr;
  unsigned long long stamp = 0;  // transform stamp the body last agreed with
  float syncedAngle = 0;         // body angle (radians) the transform last agreed with
  RigidbodyType2D appliedType = RigidbodyType2D::Dynamic;
  float appliedMass = -1;
  bool massDirty = true;
  bool awakeBeforeStep = true;
  Vec2 velocityBeforeMove;
  Home home = Home::None;  // set only through Impl::SetHome, which keeps the rest watch
  bool marked = false;     // on the list the next step syncs, whether it rests or not
  bool OnShared() const { return home == Home::SharedStatic || home == Home::SharedSleeping; }
  // Made asleep and not yet stepped (Own or SharedSleeping): its own new fixtures leave it so.
  bool startingAsleep = false;
  Vec2 sharedPos;  // the pose it rested at (radians)
  float sharedAngle = 0;
  float sharedGravity = 0, sharedDrag = 0;  // what its body had when it went to rest
  bool sharedFixed = false;
  std::vector<Collider2D*> hosted;  // colliders whose fixtures this body carries
};

// A fixture as built, to tell when it must be rebuilt.
struct BuiltShape {
  bool circle = false;
  float hx = 0, hy = 0, radius = 0;
  std::vector<Vec2> points;  // a chain in the body's space; empty for boxes and circles
  bool loop = false;
  Vec2 centre;
  float angle = 0;
  bool trigger = false;
  bool operator==(const BuiltShape&) const = default;
};

// The system's own bookkeeping of a Collider2D.
struct ColliderRecord {
  explicit ColliderRecord(Collider2D* col) : c(col) {}
  static Collider2D* Of(const ColliderRecord& r) { return r.c; }
  Collider2D* c;
  size_t index = 0;            // in the roster
  unsigned long long seq = 0;  // joining order, for queries
  bool onSharedBody = false;   // its fixture on a shared body, counted in its transform's rest watch
  b2Fixture* fixture = nullptr;
  b2Body* ownBody = nullptr;    // static body of its own, when no Rigidbody2D is above and it moved once
  bool movedOnce = false;       // without a body above: on the shared static body until it moves
  Rigidbody2D* host = nullptr;  // whose body carries the fixture otherwise
  BuiltShape built;
  // What the fixture was last built from; unchanged inputs skip the rebuild check.
  Collider2D::Shape builtShape;
  Vec2 builtOffset;
  unsigned long long hostStamp = ~0ull;
  bool lookAgain = true;  // its host may be another: a body joined or left at or above it
  bool marked = false;    // on the list the next step syncs, whether it rests or not
  Rigidbody2D* wantedHost = nullptr;
  unsigned long long ownStamp = 0;                   // transform stamp of the own (or shared) static placement
  int layer = 0;                                     // layer the fixture is filtered with
  float appliedFriction = 0, appliedBounciness = 0;  // what the fixture was given
};

struct PhysicsSystem::Impl : b2ContactListener, b2ContactFilter {
  explicit Impl(PhysicsSystem& s);
  void Configure();

  PhysicsSystem& sys;
  b2World world{b2Vec2(0.0f, -9.81f)};

  // ---- the step (PhysicsSystem.cpp) -----------------------------------------------------------

  void Step(float dt);
  void SyncChanges();                  // (1) queued changes and moved transforms into the world
  void ApplyLayerMatrix();             //     a changed collision matrix: every fixture refiltered
  void ApplyForcesAndMoves(float dt);  // (2) this step's forces and moves
  void FinishMoves();
  void PullPoses();  // (3) body poses back into transforms
  void Compact();

  // The records, in joining order; null where one left.
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  bool needsCompact = false;
  unsigned long long colliderSeq = 0;
  std::array<uint32_t, 32> matrix{};
  bool refilter = false;
  // Every body, deepest first (joining order among equals); rebuilt only when the bodies or the
  // hierarchy change, so a step walks it instead of sorting.
  std::vector<std::pair<size_t, Rigidbody2D*>> pullOrder;
  std::vector<Rigidbody2D*> roused;          // resting bodies given a force or a move since the last step
  std::vector<Rigidbody2D*> startingAsleep;  // made asleep since the last step

  // What rests is not checked every step, only once it is marked: a setting of it written, it
  // enabled or disabled, a transform at or above it changed (heard through its rest watch), a
  // body joining or leaving above a collider. What does not rest is checked every step. The
  // marks are synced in roster order among the rest, so Box2D sees the same order as if all
  // were checked.
  std::vector<BodyRecord*> markedBodies;
  std::vector<ColliderRecord*> markedColliders;
  bool syncAll = true;       // the first step, and after hostsUnknown: everything checked
  bool hostsUnknown = false;  // a body left from its destructor: every collider looks again
  void Mark(BodyRecord& r);
  void Mark(ColliderRecord& r);
  // Whatever listens at or below this transform (what rests there) is marked.
  void MarkListened(const Transform& t);
  void Unmark(BodyRecord& r);
  void Unmark(ColliderRecord& r);
  // A leaving collider that heard its object's layer lets it go.
  void LayerOwnerLeaves(Collider2D* c);
  bool membershipDirty = true;
  bool transformsGone = false;  // in a component's destructor its object's transform may be gone
  // What does not rest, in joining order: all a quiet step checks, and the bodies (those with a
  // b2Body) all a step walks. Rebuilt when something starts or stops resting, joins or leaves.
  std::vector<Rigidbody2D*> activeBodies;
  std::vector<Collider2D*> activeColliders;
  bool pullOrderStale = true;  // bodies joined, left, stopped or started resting, or a parent changed

  // What sits on a shared body is counted in its transform's rest watch and left out of the
  // active rosters; these two keep that so.
  void SetHome(Rigidbody2D* rb, Home home);
  void SetOnSharedBody(Collider2D* c, bool on);
  // The rest homes and the rosters as they must be between steps (checked in the sanitizer build).
  void CheckInvariants() const;
  void RefreshMembership();

  // ---- bodies (Bodies.cpp) --------------------------------------------------------------------

  void CreateBody(Rigidbody2D* rb, bool awake = true);
  // The step calls it for a resting body only once it no longer rests as it went to rest.
  void SyncBody(Rigidbody2D* rb);
  // Box2D lets bodies at rest sleep, and a sleeping body meets nothing new until it wakes: so a
  // collider that appears, is enabled or is moved by code wakes the bodies under it (and its own).
  // On a shared body only the one fixture (`only`) is what appeared or moved.
  void WakeAround(b2Body* body, const b2Fixture* only = nullptr, bool self = true);

  // ---- fixtures (Fixtures.cpp) ----------------------------------------------------------------

  // Colliders look for their host again when a Rigidbody2D joins or leaves on their object or
  // above it (marked one by one), or all of them when that cannot be known (hostsUnknown).
  // Every collider on this object and below looks for its host again at the next step.
  void MarkHostsBelow(GameObject* go);

  Rigidbody2D* FindHost(const Collider2D* c) const;
  void DropFixture(Collider2D* c);
  void CreateFixture(Collider2D* c, Rigidbody2D* host, const BuiltShape& built, bool wake = true);
  // Where a collider's fixture belongs, and the space its shape is built in (null: the world).
  // A null body is a static body of its own, still to be made.
  struct Placement {
    b2Body* body;
    const Transform* frame;
  };
  Placement PlaceOf(Collider2D* c, Rigidbody2D* host);
  // The collider's shape in the space of the body that carries it (null `hostTr`: world space).
  static BuiltShape Build(const Collider2D* c, const Transform* hostTr);
  // Nothing SyncCollider would act on has changed: the common case, cheap to check. Its settings
  // and its object's layer can have changed only if it was marked.
  bool UpToDate(const Collider2D* c, bool marked) const;
  void SyncCollider(Collider2D* c);
  static bool InputsAsBuilt(const Collider2D* c);
  // The mass is spread evenly over the solid fixtures; sensors weigh nothing.
  static void ApplyMass(Rigidbody2D* rb);

  // ---- resting (Resting.cpp) ------------------------------------------------------------------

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
  b2Body* Host(b2Body*& current, b2BodyType type);
  b2Body* StaticHost() { return Host(staticHost, b2_staticBody); }
  b2Body* RestHost() { return Host(restHost, b2_dynamicBody); }
  static bool IsHost(const b2Body* b) { return (const_cast<b2Body*>(b)->GetUserData().pointer & kHostMark) != 0; }
  static bool IsRestHost(const b2Body* b) { return IsHost(b) && b->GetType() == b2_dynamicBody; }
  // A host that a new one took over goes once its last fixture has left.
  void FixtureLeftHost(b2Body* b);
  b2Body* SharedBodyOf(const Rigidbody2D* rb);
  void FreshWorldIfEmpty();

  b2Body* staticHost = nullptr;  // the hosts new fixtures go to, made when first needed
  b2Body* restHost = nullptr;
  // The first step of a fresh world makes everything in it: nothing sleeps but what is made
  // asleep, which what appears with it leaves so, whichever came first.
  bool freshStep = true;

  // Still exactly as it went to rest (the rest of a dynamic body's settings included).
  static bool StillResting(const Rigidbody2D* rb);
  // A resting body gets a Box2D body of its own again, asleep unless `awake`, its fixtures moved
  // over from the shared body (their contacts carried, as for any rebuild).
  void GiveOwnBody(Rigidbody2D* rb, bool awake);
  // Fell asleep in this step with nothing but triggers, touching nothing: nothing in Box2D will
  // wake it, so it waits on the sleeping shared body.
  static bool CanRest(const b2Body* b);
  void Rest(Rigidbody2D* rb);
  // A body that never had a b2Body goes to rest where its transform is, with its settings as
  // they are.
  void RestFromTheStart(Rigidbody2D* rb);
  void RestWhatSleeps(std::vector<Rigidbody2D*>& resting);

  // ---- contacts (Contacts.cpp) ----------------------------------------------------------------

  // Box2D call-backs: record only, never touch the world.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  // A one-way collider holds a body only while the body comes down onto its top.
  void PreSolve(b2Contact* contact, const b2Manifold*) override;
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;
  void Record(b2Contact* contact, bool begin);
  // Ends carried through the step that did not come back go out before the step's own news.
  void EndCarried(size_t beforeStep);
  // A leaving collider's carried ends, taken out to be delivered at once.
  void TakeCarried(const Collider2D* c, std::vector<ContactEvent>& ended);
  void Deliver(const std::vector<ContactEvent>& events);
  void DeliverSide(const ContactEvent& e, bool sideA);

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

  // ---- queries (Queries.cpp) ------------------------------------------------------------------

  std::vector<Collider2D*> Overlap(Vec2 centre, Vec2 size, float angleDeg, int layerMask) const;
};

// A body definition placed at the transform's world pose.
void PlaceDef(b2BodyDef& d, const Transform* tr);

}  // namespace td

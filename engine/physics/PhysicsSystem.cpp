/*
 * Runs the fixed step that keeps game objects and the Box2D world in agreement, and keeps the
 * roster of joined bodies and colliders. Changes between steps mostly just mark records; the step
 * then pushes marked and active ones into Box2D, applies forces and moves, steps the world, pulls
 * poses back into transforms and delivers contact events last. Change stamps tell a transform
 * moved by the game from one written by the pull. Things at rest live on a shared static body and
 * are left out of the active lists, so they cost nothing until marked. Joining and leaving edit
 * the roster at once, but gaps are closed only at the start of a step.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <utility>

#include "engine/core/Invariant.h"
#include "engine/physics/SystemImpl.h"
#include "engine/platform/Log.h"

namespace td {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// Counts ancestors: a root has depth 0, its child 1.
size_t Depth(const Transform* t) {
  size_t d = 0;
  for (t = t->parent(); t; t = t->parent()) ++d;
  return d;
}

}  // namespace

PhysicsSystem::Impl::Impl(PhysicsSystem& s) : sys(s) {
  Configure();
  // Each layer collides with all others until the project's matrix or a call says otherwise.
  matrix.fill(~0u);
}

// A b2World starts with no listener and a default filter, so a world that skips this reports no
// contacts and ignores the layer matrix.
void PhysicsSystem::Impl::Configure() {
  world.SetContactListener(this);
  world.SetContactFilter(this);
}

// ---- the step -----------------------------------------------------------------------------------

void PhysicsSystem::Impl::Step(float dt) {
  // Must come first: the full pass in SyncChanges reads roster entries without a null check.
  Compact();
  SyncChanges();
  if (refilter) ApplyLayerMatrix();
  ApplyForcesAndMoves(dt);
  // Taken after the sync, so that ends held over from replaced fixtures can be placed ahead of
  // what the world step records.
  const size_t beforeStep = stepEvents.size();
  world.Step(dt, kVelocityIterations, kPositionIterations);
  // Before PullPoses, so a kinematic body's transform gets the exact target.
  FinishMoves();
  EndCarried(beforeStep);
  PullPoses();
  freshStep = false;
  std::vector<ContactEvent> events;
  // Handlers may cause new events; with the list swapped out these collect in stepEvents for the
  // next step and do not disturb the loop in Deliver.
  events.swap(stepEvents);
  Deliver(events);
  if (kCheckInvariants) CheckInvariants();
}

namespace {

// Calls `sync` on the active ones and the marked ones in roster order, each once, telling it
// which were marked.
template <class Component, class Record, class RecordOf, class Sync>
void SyncInOrder(const std::vector<Component*>& active, std::vector<Record*> marked, RecordOf recordOf, Sync sync) {
  if (marked.empty()) {
    for (Component* c : active) sync(c, false);
    return;
  }
  // Flags are cleared before any sync, so a record marked again during the pass is queued for the
  // next one. The caller has already emptied its list.
  for (Record* r : marked) r->marked = false;
  std::sort(marked.begin(), marked.end(), [](const Record* x, const Record* y) { return x->index < y->index; });
  // A merge of two lists in roster order. With active 1, 4, 6 and marked 2, 4, 9 the calls are 1,
  // 2 (marked), 4 (marked), 6, 9 (marked). It relies on active being sorted by index, as
  // RefreshMembership leaves it.
  auto next = marked.begin();
  for (Component* c : active) {
    const Record* own = recordOf(c);
    for (; next != marked.end() && (*next)->index <= own->index; ++next)
      if (*next != own) sync(Record::Of(**next), true);
    // The inner loop has stepped past own if it was marked, so own can only be the entry just
    // before next.
    const bool wasMarked = next != marked.begin() && *(next - 1) == own;
    sync(c, wasMarked);
  }
  for (; next != marked.end(); ++next) sync(Record::Of(**next), true);
}

}  // namespace

// (1) Queued changes, and transforms moved since the last step pushed into their bodies. What
// rests is checked only when marked.
void PhysicsSystem::Impl::SyncChanges() {
  RefreshMembership();
  auto syncBody = [this](Rigidbody2D* rb, bool) {
    if (!rb->sim_->OnShared() || !StillResting(rb)) SyncBody(rb);
  };
  auto syncCollider = [this](Collider2D* c, bool marked) {
    if (!UpToDate(c, marked)) SyncCollider(c);
  };
  // Set when a body left without its tree being walked, so any collider may have lost its host.
  // Those on the shared body are not in the active list, hence the full pass.
  if (std::exchange(hostsUnknown, false)) {
    for (const auto& r : colliders) r->lookAgain = true;
    syncAll = true;
  }
  if (std::exchange(syncAll, false)) {
    // The full pass covers the marked ones too, so the queues are dropped along with their flags.
    for (BodyRecord* r : std::exchange(markedBodies, {})) r->marked = false;
    for (ColliderRecord* r : std::exchange(markedColliders, {})) r->marked = false;
    // Bodies go before colliders, because a collider's fixture is created on its host's body.
    for (const auto& r : bodies) syncBody(r->rb, true);
    for (const auto& r : colliders) syncCollider(r->c, true);
  } else {
    SyncInOrder(activeBodies, std::exchange(markedBodies, {}), [](const Rigidbody2D* rb) { return rb->sim_; }, syncBody);
    SyncInOrder(activeColliders, std::exchange(markedColliders, {}), [](const Collider2D* c) { return c->sim_; }, syncCollider);
  }
  RefreshMembership();
  // Mass comes last: it is spread over the area of all solid fixtures, which is known only once
  // the colliders are synced. Fixture changes until then just set massDirty.
  for (Rigidbody2D* rb : activeBodies)
    if (rb->sim_->body && rb->sim_->massDirty) ApplyMass(rb);
}

void PhysicsSystem::Impl::ApplyLayerMatrix() {
  refilter = false;
  // Refilter makes Box2D ask ShouldCollide again for existing contacts and look for new pairs.
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
  // New pairs may be wanted: every body awake.
  for (const auto& r : bodies)
    if (r->OnShared() && r->appliedType != RigidbodyType2D::Static && !r->startingAsleep) GiveOwnBody(r->rb, true);
  // Bodies just taken off the shared one must be in activeBodies for the loop below to wake them.
  RefreshMembership();
  for (Rigidbody2D* rb : activeBodies)
    if (rb->sim_->body && !rb->sim_->startingAsleep) rb->sim_->body->SetAwake(true);
}

// (2) Forces and moves for this step only.
void PhysicsSystem::Impl::ApplyForcesAndMoves(float dt) {
  for (Rigidbody2D* rb : std::exchange(roused, {})) {
    // It may have got its own body already, in the sync or through an earlier entry for the same
    // body.
    if (!rb->sim_->OnShared()) continue;
    const bool isStatic = rb->sim_->appliedType == RigidbodyType2D::Static;
    if (!rb->hasMoveTarget_ && (isStatic || (rb->pendingForce_.x == 0 && rb->pendingForce_.y == 0))) {
      rb->pendingForce_ = {};  // a static body feels none
      continue;
    }
    GiveOwnBody(rb, false);
  }
  // Brings in the bodies just given their own, so their force or move takes effect in this step.
  RefreshMembership();
  for (Rigidbody2D* rb : activeBodies) {
    b2Body* b = rb->sim_->body;
    if (!b) continue;
    if (b->GetType() == b2_dynamicBody && (rb->pendingForce_.x != 0 || rb->pendingForce_.y != 0))
      b->ApplyForceToCenter(B(rb->pendingForce_), true);
    // Cleared for the other body types too, so a force does not wait until the body turns dynamic.
    rb->pendingForce_ = {};
    // Read after the force, which may have woken the body. PullPoses uses it to tell what could
    // have moved or has just fallen asleep.
    rb->sim_->awakeBeforeStep = b->IsAwake();
    if (rb->hasMoveTarget_) {
      if (b->GetType() == b2_staticBody) {  // not pulled after the step: the transform goes too
        Transform* tr = rb->transform();
        tr->SetPosition({rb->moveTarget_.x, rb->moveTarget_.y, tr->position().z});
        b->SetTransform(B(rb->moveTarget_), b->GetAngle());
        WakeAround(b);
        // Taken after SetPosition, so the next sync does not mistake this write for a move by the
        // game.
        rb->sim_->stamp = tr->changeStamp();
        rb->hasMoveTarget_ = false;
      } else {
        rb->sim_->velocityBeforeMove = V(b->GetLinearVelocity());
        // The speed that covers the distance in one step: from 2.0 to 2.5 with dt 0.02 it is 25.
        // The solver can then still stop a dynamic body on the way. dt must be above zero.
        b->SetLinearVelocity(B((rb->moveTarget_ - V(b->GetPosition())) / dt));
      }
    }
  }
}

// Ends each move after its one step and gives back the velocity from before it. A kinematic body
// is set on the target, since rounding or Box2D's limit on travel per step can leave it short; a
// dynamic one stays where collisions left it.
void PhysicsSystem::Impl::FinishMoves() {
  for (Rigidbody2D* rb : activeBodies) {
    if (!rb->hasMoveTarget_ || !rb->sim_->body) continue;
    rb->hasMoveTarget_ = false;
    b2Body* b = rb->sim_->body;
    if (b->GetType() == b2_kinematicBody) b->SetTransform(B(rb->moveTarget_), b->GetAngle());
    b->SetLinearVelocity(B(rb->sim_->velocityBeforeMove));
  }
}

// (3) Body poses into transforms. Deepest first: a child's local pose is taken against its
// parent's pose before the parent moves, so the parent's motion then carries it, and the
// child's stamp no longer matching makes the next step push the carried pose to its body.
// A body asleep before and after the step did not move, and its stamp already agrees. What fell
// asleep then goes to rest.
void PhysicsSystem::Impl::PullPoses() {
  RefreshMembership();  // bodies given their own during the step's wake-ups
  // The order is kept between steps and rebuilt only after a change of membership or of a parent.
  if (pullOrderStale) {
    pullOrderStale = false;
    pullOrder.clear();
    for (Rigidbody2D* rb : activeBodies)
      if (rb->sim_->body) pullOrder.emplace_back(Depth(rb->transform()), rb);
    std::stable_sort(pullOrder.begin(), pullOrder.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  }
  std::vector<Rigidbody2D*> resting;
  for (auto& [depth, rb] : pullOrder) {
    const b2Body* b = rb->sim_->body;
    if (!b->IsEnabled() || b->GetType() == b2_staticBody || (!rb->sim_->awakeBeforeStep && !b->IsAwake())) continue;
    Transform* tr = rb->transform();
    const b2Vec2 p = rb->sim_->body->GetPosition();
    const Vec3 cur = tr->position();
    if (cur.x != p.x || cur.y != p.y) tr->SetPosition({p.x, p.y, cur.z});
    const float angle = rb->sim_->body->GetAngle();
    // Compared in radians with the last angle pulled, because a trip through the transform's
    // degrees would not come back bit for bit.
    if (angle != rb->sim_->syncedAngle) {
      tr->SetRotation(angle * kRadToDeg);
      rb->sim_->syncedAngle = angle;
    }
    // Taken after both writes; an older stamp would make the next step push this same pose back to
    // the body.
    rb->sim_->stamp = tr->changeStamp();
    // Only gathered here and put to rest after the loop, so no body is handed over while pullOrder
    // is being walked.
    if (rb->sim_->awakeBeforeStep && CanRest(b)) resting.push_back(rb);
  }
  RestWhatSleeps(resting);
}

// The flag keeps a record from being queued twice, however often it changes between steps.
void PhysicsSystem::Impl::Mark(BodyRecord& r) {
  if (!std::exchange(r.marked, true)) markedBodies.push_back(&r);
}

void PhysicsSystem::Impl::Mark(ColliderRecord& r) {
  if (!std::exchange(r.marked, true)) markedColliders.push_back(&r);
}

void PhysicsSystem::Impl::MarkListened(const Transform& t) {
  // The count is taken to cover the objects below as well: at zero the whole subtree is skipped.
  if (t.listeners() == 0) return;
  for (const auto& comp : t.gameObject()->components()) {
    if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->sim_) Mark(*rb->sim_);
    if (auto* c = dynamic_cast<Collider2D*>(comp.get()); c && c->sim_) Mark(*c->sim_);
  }
  for (const Transform* child : t.children()) MarkListened(*child);
}

// Rebuilds the lists of what is not on the shared body, in roster order. Entries may be null here,
// as Leave empties a slot and Compact closes it later.
void PhysicsSystem::Impl::RefreshMembership() {
  if (!membershipDirty) return;
  membershipDirty = false;
  activeBodies.clear();
  activeColliders.clear();
  for (const auto& r : bodies)
    if (r && !r->OnShared()) activeBodies.push_back(r->rb);
  for (const auto& r : colliders)
    if (r && !r->onSharedBody) activeColliders.push_back(r->c);
  pullOrderStale = true;
}

void PhysicsSystem::Impl::Compact() {
  if (!needsCompact) return;
  needsCompact = false;
  // Only the owning pointers shift, so raw pointers to records stay good, but each index must be
  // written again: A, null, C becomes A at 0 and C at 1. The order is kept, which sorting marked
  // records by index depends on.
  std::erase(bodies, nullptr);
  std::erase(colliders, nullptr);
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->index = i;
  for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->index = i;
  membershipDirty = true;
}

// ---- PhysicsSystem ----------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
  // The path is used only in error messages.
  ApplyCollisionMatrix(engine.project(), engine.AssetsDir() + "project.json");
}

PhysicsSystem::~PhysicsSystem() {
  // Components still joined (only when the engine tears down oddly) must not reach a dead world.
  impl_->muted = true;
  for (const auto& r : impl_->bodies)
    if (r) {
      r->rb->system_ = nullptr;
      r->rb->sim_ = nullptr;
    }
  for (const auto& r : impl_->colliders)
    if (r) {
      // The layer must let go of this collider's listener, or a later change would still be
      // reported to it after the system is gone.
      if (Watched<int>& layer = r->c->gameObject()->layer; layer.owner() == &r->c->heard_) layer.Own(nullptr);
      r->c->system_ = nullptr;
      r->c->sim_ = nullptr;
    }
}

void PhysicsSystem::AfterSceneLoad() { impl_->FreshWorldIfEmpty(); }

// Calling this again returns the system already there.
PhysicsSystem* PhysicsSystem::Install(Engine& engine) {
  if (PhysicsSystem* s = Of(engine)) return s;
  return engine.AddSystem(std::make_unique<PhysicsSystem>(engine));
}

PhysicsSystem* PhysicsSystem::Of(Engine& engine) { return engine.GetSystem<PhysicsSystem>(); }

void PhysicsSystem::FixedStep(float dt) { impl_->Step(dt); }

void PhysicsSystem::TransformChanged(Transform& t, TransformChange what) {
  if (what == TransformChange::Parent) impl_->pullOrderStale = true;  // depths changed
  impl_->MarkListened(t);
}

Vec2 PhysicsSystem::gravity() const { return V(impl_->world.GetGravity()); }
void PhysicsSystem::SetGravity(Vec2 g) { impl_->world.SetGravity(B(g)); }
b2World& PhysicsSystem::world() { return impl_->world; }

// Writes both rows to keep the matrix symmetric: turning off 2 and 5 clears Bit(5) in row 2 and
// Bit(2) in row 5. Contacts follow at the next step, through refilter.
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
  // Starts from everything colliding, so the project lists only exceptions. A bad entry is logged
  // and skipped while the others still count.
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
      // -1 stands for both an unknown name and a value that is not a string; the message below
      // tells them apart.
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

void PhysicsSystem::GiveOwnBody(Rigidbody2D* rb) {
  if (rb->sim_->OnShared()) impl_->GiveOwnBody(rb, false);
}

// Only queues the body; ApplyForcesAndMoves decides whether it needs its own. Repeats do no harm,
// as that loop passes over a body already off the shared one.
void PhysicsSystem::Rouse(Rigidbody2D* rb) {
  if (rb->sim_->OnShared()) impl_->roused.push_back(rb);
}

void PhysicsSystem::Join(Rigidbody2D* rb) {
  if (rb->system_) return;
  impl_->membershipDirty = true;
  rb->system_ = this;
  auto& r = impl_->bodies.emplace_back(std::make_unique<BodyRecord>(rb));
  r->index = impl_->bodies.size() - 1;
  rb->sim_ = r.get();
  // Colliders here and below may now belong to this body and not to one higher up or to none.
  impl_->MarkHostsBelow(rb->gameObject());
}

void PhysicsSystem::Join(Collider2D* c) {
  if (c->system_) return;
  impl_->membershipDirty = true;
  c->system_ = this;
  auto& r = impl_->colliders.emplace_back(std::make_unique<ColliderRecord>(c));
  r->seq = ++impl_->colliderSeq;
  r->index = impl_->colliders.size() - 1;
  c->sim_ = r.get();
  // One collider on the object hears its layer for all of them.
  if (Watched<int>& layer = c->gameObject()->layer; !layer.owner()) layer.Own(&c->heard_);
}

void PhysicsSystem::NoteChange(Rigidbody2D* rb) { impl_->Mark(*rb->sim_); }

void PhysicsSystem::NoteChange(Collider2D* c) { impl_->Mark(*c->sim_); }

void PhysicsSystem::NoteSettingChange(Collider2D* c) {
  impl_->Mark(*c->sim_);
  // Only one collider per object hears the layer, so when that one is told, the change may concern
  // its siblings too.
  if (c->gameObject()->layer.owner() != &c->heard_) return;
  for (const auto& comp : c->gameObject()->components())
    if (auto* o = dynamic_cast<Collider2D*>(comp.get()); o && o->sim_) impl_->Mark(*o->sim_);
}

// A collider leaves only with its object, so no other one on it is left to hear the layer (one
// added later takes it when it joins).
void PhysicsSystem::Impl::LayerOwnerLeaves(Collider2D* c) {
  if (Watched<int>& layer = c->gameObject()->layer; layer.owner() == &c->heard_) layer.Own(nullptr);
}

// The queue holds raw pointers, so a record must be taken out before it is freed.
void PhysicsSystem::Impl::Unmark(ColliderRecord& r) {
  if (r.marked) std::erase(markedColliders, &r);
}
void PhysicsSystem::Impl::Unmark(BodyRecord& r) {
  if (r.marked) std::erase(markedBodies, &r);
}

void PhysicsSystem::Leave(Collider2D* c, bool deliverExits) {
  Impl& m = *impl_;
  const ColliderRecord* rec = c->sim_;
  TD_INVARIANT(rec && rec->index < m.colliders.size() && m.colliders[rec->index].get() == rec,
               "a leaving collider is on the roster");
  m.membershipDirty = true;
  m.transformsGone = !deliverExits;  // from the destructor
  m.needsCompact = true;
  m.Unmark(*c->sim_);
  m.LayerOwnerLeaves(c);
  std::vector<ContactEvent> ended;
  m.TakeCarried(c, ended);
  if (c->sim_->fixture) {
    m.muted = !deliverExits;
    // Dropping the fixture makes Box2D report its contacts as ended; those go to the local list,
    // and sink must be set back straight after.
    m.sink = &ended;
    m.DropFixture(c);
    m.sink = &m.stepEvents;
    m.muted = false;
  }
  m.SetOnSharedBody(c, false);
  m.transformsGone = false;
  c->system_ = nullptr;
  c->sim_ = nullptr;
  // Frees the record, so it follows the last use of it. The empty slot keeps the other indices
  // right until Compact.
  m.colliders[rec->index] = nullptr;
  // Delivered at once, while the departing object can still be read by the other side.
  if (deliverExits) m.Deliver(ended);
}

void PhysicsSystem::Leave(Rigidbody2D* rb, bool deliverExits) {
  Impl& m = *impl_;
  const BodyRecord* rec = rb->sim_;
  TD_INVARIANT(rec && rec->index < m.bodies.size() && m.bodies[rec->index].get() == rec, "a leaving body is on the roster");
  m.membershipDirty = true;
  m.transformsGone = !deliverExits;  // from the destructor
  m.needsCompact = true;
  m.Unmark(*rb->sim_);
  // The queue of roused bodies holds raw pointers and is read in the next step.
  std::erase(m.roused, rb);
  if (rb->sim_->startingAsleep) std::erase(m.startingAsleep, rb);  // most leave long after their first step
  if (deliverExits)
    m.MarkHostsBelow(rb->gameObject());
  else
    m.hostsUnknown = true;  // from the destructor: the object's tree may be half gone
  std::vector<ContactEvent> ended;
  m.muted = !deliverExits;
  m.sink = &ended;
  if (rb->sim_->OnShared()) {
    // The shared body stays, so fixtures go one by one. The loop runs over a copy because
    // DropFixture erases from hosted.
    for (Collider2D* c : std::vector<Collider2D*>(rb->sim_->hosted)) m.DropFixture(c);
  } else if (rb->sim_->body) {
    for (Collider2D* c : rb->sim_->hosted) {  // the body's fixtures go with it
      // These colliders stay joined; without a fixture they are no longer up to date and get a new
      // one in the next sync.
      c->sim_->fixture = nullptr;
      c->sim_->host = nullptr;
    }
    rb->sim_->hosted.clear();
    m.world.DestroyBody(rb->sim_->body);
    rb->sim_->body = nullptr;
  }
  // FindHost passes over a body whose home is None, so no collider picks this one again.
  m.SetHome(rb, Home::None);
  m.sink = &m.stepEvents;
  m.muted = false;
  m.transformsGone = false;
  rb->system_ = nullptr;
  rb->sim_ = nullptr;
  m.bodies[rec->index] = nullptr;
  if (deliverExits) m.Deliver(ended);
}

}  // namespace td

#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

class b2World;

namespace td {

constexpr int kAllLayers = -1;

// Owns the Box2D world (1 world unit = 1 metre) and keeps it in step with the objects.
// Each fixed step: apply the body and fixture changes queued since the last step, push
// transforms that code moved into their bodies, step, pull body poses back into transforms,
// then deliver the contacts that began or ended.
//
// The transform is the truth. A body whose transform stamp changed since the step last wrote it
// (moved by code, or carried because an ancestor moved, by code or by its own body) is placed
// there before the next step, keeping its velocity. Poses are pulled deepest object first, so a
// child with its own body keeps its place relative to a parent body that moved in the same step,
// and its body catches up at the next step. Colliders without a body of their own are fixtures
// of the nearest body above them and simply move with it.
//
// Contacts go to every enabled component on the collider's object, both sides, through the
// engine's call-back boundary; a side that is disabled, inactive or destroyed by then hears
// nothing. When a collider or body is destroyed, the other sides hear the end at once, while the
// departing object can still be read.
class PhysicsSystem : public EngineSystem {
 public:
  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;

  // Adds the system to an engine that has none; returns the engine's system.
  static PhysicsSystem* Install(Engine& engine);
  static PhysicsSystem* Of(Engine& engine);

  void FixedStep(float dt) override;
  void AfterSceneLoad() override;
  void TransformChanged(Transform& t, TransformChange what) override;

  Vec2 gravity() const;
  void SetGravity(Vec2 g);

  // Layers 0..31. Pairs collide unless told otherwise; takes effect at the next step.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  // Reads {"Layer": ["Other", ...]}: pairs of layer names that do not collide. Faults are
  // logged with the file name and skipped; everything else is reset to colliding.
  void ApplyCollisionMatrix(const ProjectSettings& project, const std::string& file = "project.json");

  // Colliders overlapping a box (centre, full size, turned by angleDeg) on the layers of
  // layerMask, triggers included, disabled colliders left out. Exact shape test against the
  // world as of the last step. The first hit is the earliest collider to have joined.
  Collider2D* OverlapBox(Vec2 centre, Vec2 size, float angleDeg, int layerMask = kAllLayers) const;
  std::vector<Collider2D*> OverlapBoxAll(Vec2 centre, Vec2 size, float angleDeg, int layerMask = kAllLayers) const;
  // The nearest solid (not trigger) collider along the ray, with the surface normal there.
  struct RayHit {
    Collider2D* collider = nullptr;
    Vec2 point, normal;
    float distance = 0;
  };
  RayHit Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask = kAllLayers) const;

  // Every collider in the world with its outline in world space: a polygon's corners
  // (three or more points), or for a circle exactly two points: the centre and a point on the
  // rim that turns with the body.
  void ForEachShape(const std::function<void(const Collider2D&, const std::vector<Vec2>&)>& fn) const;

  b2World& world();
  Engine& engine() { return engine_; }

  // Bookkeeping for the components.
  void Join(Rigidbody2D* rb);
  void Join(Collider2D* c);
  void Leave(Rigidbody2D* rb, bool deliverExits);
  void Leave(Collider2D* c, bool deliverExits);
  // A body resting on a shared one gets its own again (asleep), so it can be given a velocity.
  void GiveOwnBody(Rigidbody2D* rb);
  // A resting body was given a force or a move: the next step looks at it.
  void Rouse(Rigidbody2D* rb);
  // A setting of a body or collider was written, or it was enabled or disabled: the next step
  // looks at it, resting or not.
  void NoteChange(Rigidbody2D* rb);
  void NoteChange(Collider2D* c);
  // A setting of the collider written, or its object's layer when this collider hears it: then
  // the next step looks at every collider on the object.
  void NoteSettingChange(Collider2D* c);

 private:
  struct Impl;
  friend struct Impl;
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace td

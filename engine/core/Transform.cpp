/*
 * Keeps an object's local pose and its place in the tree of transforms. World values are worked
 * out on each call by walking up the parents, so nothing cached can go stale. The world setters
 * convert into the parent's space and go through the local ones, which end in Touch to stamp the
 * change and tell the engine if anyone listens. SetParent keeps the parent pointer, the child
 * lists, the listener counts and the active state in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace td {
namespace {
unsigned long long g_stampCounter = 0;
}

const TypeInfo& Transform::Type() const { return TypeOf<Transform>(); }

void Transform::Touch() {
  // One counter serves all transforms, so a newer change always has the larger stamp. That lets
  // changeStamp take the maximum along the ancestors and still rise when any of them is touched.
  stamp_ = ++g_stampCounter;
  if (listeners_ != 0) gameObject()->engine()->TransformChanged(*this, TransformChange::Pose);
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(float degrees) {
  localRotation_ = degrees;
  Touch();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
float Transform::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

void Transform::SetPosition(Vec3 world) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world); }
// With the parent turned 30 degrees, a world rotation of 90 is stored as a local 60.
void Transform::SetRotation(float worldDegrees) { SetLocalRotation(parent_ ? worldDegrees - parent_->rotation() : worldDegrees); }

Vec3 Transform::TransformPoint(Vec3 local) const {
  const Vec3 s = lossyScale();
  const Vec2 r = Rotate({local.x * s.x, local.y * s.y}, rotation());
  const Vec3 o = position();
  return {o.x + r.x, o.y + r.y, o.z + local.z * s.z};
}

// Undoes TransformPoint in reverse order: offset, rotation, then scale. An axis with zero scale
// cannot be undone and gives 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Vec3 s = lossyScale();
  const Vec3 o = position();
  const Vec2 r = Rotate({world.x - o.x, world.y - o.y}, -rotation());
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(r.x, s.x), div(r.y, s.y), div(world.z - o.z, s.z)};
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose is read while the old parent still applies; it is set again below, once the new
  // one does. Scale is not kept: the local scale stays and the world scale follows the new parent.
  const Vec3 worldPos = position();
  const float worldRot = rotation();
  GameObject* go = gameObject();
  Engine* engine = go->engine();
  const bool wasActive = go->live && go->activeInHierarchy();
  const bool willBeActive = go->activeSelf() && (!newParent || newParent->gameObject()->activeInHierarchy());
  if (wasActive && !willBeActive) engine->ObjectDeactivating(go);
  if (!newParent && parent_) go->sceneId = engine->SceneOf(go);  // a new root keeps its scene
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  if (listeners_ != 0) {  // the listeners below move with this transform to its new ancestors
    for (Transform* p = parent_; p; p = p->parent_) p->listeners_ -= listeners_;
    for (Transform* p = newParent; p; p = p->parent_) p->listeners_ += listeners_;
  }
  parent_ = newParent;
  if (engine) engine->TransformChanged(*this, TransformChange::Parent);
  if (parent_) parent_->children_.push_back(this);
  go->RefreshActiveInHierarchy();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  } else {
    Touch();
  }
  if (go->live && !wasActive && willBeActive) engine->ObjectActivated(go);
}

// Empty and "." segments are skipped, so "" gives this transform and "a//b" is the same as "a/b".
// Among children of the same name the first wins.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!seg.empty() && seg != ".") {
      const Transform* next = nullptr;
      for (Transform* c : cur->children_)
        if (c->gameObject()->name == seg) {
          next = c;
          break;
        }
      if (!next) return nullptr;
      cur = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

}  // namespace td

#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace td {

// Position (x, y, z), rotation about z in degrees and scale, local to the parent.
class Transform final : public Component {
 public:
  const TypeInfo& Type() const override;
  static const char* TypeName() { return "Transform"; }

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;
  void Translate(Vec3 delta) { SetPosition(position() + delta); }

  Transform* parent() const { return parent_; }
  // Keeps the world position (and rotation) by default, like re-parenting in an editor.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  Transform* Find(const std::string& path) const;  // "a/b/c" below this transform

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // A system keeping something at or below this transform in step with it, without looking at
  // it every frame, listens here (`Listen(1)`, and `Listen(-1)` when done). A move, turn or scale
  // of a transform with a listener at or below it, and every change of parent, is told to the
  // engine's systems (`EngineSystem::TransformChanged`).
  void Listen(int n) {
    for (Transform* t = this; t; t = t->parent_) t->listeners_ += n;
  }
  // How many listen at or below this transform.
  int listeners() const { return listeners_; }

  // Bumped on every change of this transform or an ancestor's, so physics can tell what moved.
  unsigned long long changeStamp() const {
    unsigned long long s = stamp_;
    for (const Transform* p = parent_; p; p = p->parent_) s = s < p->stamp_ ? p->stamp_ : s;
    return s;
  }

 private:
  void Touch();
  int listeners_ = 0;  // at or below this transform
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  unsigned long long stamp_ = 0;
};

}  // namespace td

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/Watched.h"

namespace td {

class Engine;

class GameObject final : public Object {
 public:
  GameObject(Engine* engine, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  Watched<int> layer = 0;  // physics layer; a write is told to a collider on the object

  Transform* transform() const { return transform_; }
  Engine* engine() const { return engine_; }

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date on every change of an own flag or a parent, never walked.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool CompareTag(const std::string& t) const { return tag == t; }

  // Adds a component; on an object already live and active it is created (and enabled) at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponentPtr(std::move(c));
    return raw;
  }
  Component* AddComponentPtr(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object included; inactive objects are searched only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_->children())
      if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parentObject())
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* FindComponentByTypeName(const std::string& typeName) const;

  GameObject* parentObject() const;
  std::string Path() const;  // "Root/Child/This"

  // Engine bookkeeping.
  int sceneId = 0;    // which loaded scene owns this (root's value counts)
  bool live = false;  // creation has been run (not dormant during a load)
  bool destroyQueued = false;
  size_t engineIndex = 0;
  void SetActiveSilently(bool on) {
    activeSelf_ = on;
    RefreshActiveInHierarchy();
  }
  // Recomputes the kept state of this object and its subtree from the flags (after a change of
  // an own flag or of the parent).
  void RefreshActiveInHierarchy();

 private:
  Engine* engine_;
  Transform* transform_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  std::vector<std::unique_ptr<Component>> components_;
};

// Hot in every per-frame pass: kept inline.
inline Transform* Component::transform() const { return gameObject_->transform(); }
inline bool Component::IsActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->live && gameObject_->activeInHierarchy();
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren() const {
  return gameObject_->GetComponentInChildren<T>();
}

}  // namespace td

/*
 * Builds an object around its transform, owns its components and keeps a cached answer to whether
 * the object and its ancestors are all switched on. SetActive updates that cache through
 * SetActiveSilently, which pushes a change down the transform tree, and it tells the engine only
 * for live objects. An object that is not live changes its flags quietly.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Invariant.h"

namespace td {

GameObject::GameObject(Engine* engine, std::string n) : name(std::move(n)), engine_(engine) {
  auto t = std::make_unique<Transform>();
  // components_ owns the transform; transform_ only points at it. Being first in the list, it is
  // destroyed last.
  transform_ = t.get();
  transform_->AttachTo(this);
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Later components may refer to earlier ones (and all to the transform): go in reverse.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::RefreshActiveInHierarchy() {
  const GameObject* parent = parentObject();
  const bool on = activeSelf_ && (!parent || parent->activeInHierarchy_);
  if (on == activeInHierarchy_) return;  // the subtree below already agrees
  // Stored before the recursion, because each child reads its parent's value.
  activeInHierarchy_ = on;
  for (Transform* ch : transform_->children()) ch->gameObject()->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  if (!live) {
    SetActiveSilently(on);
    return;
  }
  const bool wasActive = activeInHierarchy();
  // The engine is told while activeInHierarchy_ is still true; activation is reported only after
  // the flags have changed. Under an inactive parent neither call is made.
  if (!on && wasActive) engine_->ObjectDeactivating(this);
  SetActiveSilently(on);
  if (on && activeInHierarchy()) engine_->ObjectActivated(this);
}

Component* GameObject::AddComponentPtr(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  TD_INVARIANT(raw->gameObject() == nullptr, "a component belongs to one object");
  raw->AttachTo(this);
  const TypeInfo& info = raw->Type();
  for (const auto& f : info.fields)
    if (f.label) f.label(info.self(raw));
  components_.push_back(std::move(c));
  if (live) engine_->ComponentAdded(this, raw);
  return raw;
}

Component* GameObject::FindComponentByTypeName(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->Type().name == typeName) return c.get();
  return nullptr;
}

GameObject* GameObject::parentObject() const {
  Transform* p = transform_->parent();
  return p ? p->gameObject() : nullptr;
}

std::string GameObject::Path() const {
  std::string p = name;
  for (const GameObject* g = parentObject(); g; g = g->parentObject()) p = g->name + "/" + p;
  return p;
}

}  // namespace td

#pragma once
#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace td {

class Engine;

// The live, enabled components of one kind (cameras, sprite renderers, canvases), so drawing
// does not walk every object each frame. Members join in OnEnable and leave in OnDisable; a
// member destroyed without OnDisable (engine teardown) is a dead handle and is skipped.
template <class T>
class Roster {
 public:
  static void Add(T* c) { List().push_back(c); }
  static void Remove(T* c) {
    auto& l = List();
    l.erase(std::remove_if(l.begin(), l.end(), [c](const Ref<T>& r) { return !r || r.Get() == c; }), l.end());
  }
  // The first active, enabled member of `engine` that `pick` accepts; nullptr for none.
  template <class Pick>
  static T* First(const Engine* engine, Pick&& pick) {
    for (const Ref<T>& r : List()) {
      T* c = r.Get();
      if (c && c->gameObject()->engine() == engine && c->IsActiveAndEnabled() && pick(c)) return c;
    }
    return nullptr;
  }
  // Members of `engine` that are active and enabled, in the order they joined.
  static void Collect(const Engine* engine, std::vector<T*>& out) {
    out.clear();
    auto& l = List();
    size_t dead = 0;
    for (const Ref<T>& r : l) {
      T* c = r.Get();
      if (!c) {
        ++dead;
        continue;
      }
      if (c->gameObject()->engine() == engine && c->IsActiveAndEnabled()) out.push_back(c);
    }
    if (dead > 0) l.erase(std::remove_if(l.begin(), l.end(), [](const Ref<T>& r) { return !r; }), l.end());
  }

 private:
  static std::vector<Ref<T>>& List() {
    static std::vector<Ref<T>> list;
    return list;
  }
};

}  // namespace td

#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace td {

class Engine;

// The live, enabled components of one kind (cameras, sprite renderers, canvases), so drawing
// does not walk every object each frame. Members join in OnEnable and leave in OnDisable; a
// member destroyed without OnDisable (engine teardown) is a dead handle and is skipped.
// Leaving costs the same however long the list: the place is found by slot and left empty,
// and the holes are closed (keeping the order) the next time the members are collected, or
// once they are most of the list: runs that never collect (headless, or cameras, which are only
// looked up) would otherwise keep a hole for every member a scene reload let go.
template <class T>
class Roster {
 public:
  static void Add(T* c) {
    State& s = Get();
    auto [it, fresh] = s.at.try_emplace(c->SlotIndex(), s.list.size());
    if (!fresh) {
      if (it->second < s.list.size() && s.list[it->second].Get() == c) return;  // a member already
      it->second = s.list.size();
    }
    s.list.push_back(c);
    ++s.version;
  }
  static void Remove(T* c) {
    State& s = Get();
    auto it = s.at.find(c->SlotIndex());
    if (it == s.at.end()) return;
    if (it->second < s.list.size() && s.list[it->second].Get() == c) {
      s.list[it->second] = nullptr;
      ++s.version;
      ++s.holes;
    }
    s.at.erase(it);
    if (s.holes > kHolesKept && s.holes * 2 > s.list.size()) Compact(s);
  }
  // Bumped whenever a member joins or leaves: a caller that keeps its own copy of the members
  // knows when to collect them again.
  static uint64_t Version() { return Get().version; }
  // Places held, members and holes alike.
  static size_t Held() { return Get().list.size(); }
  // The first active, enabled member of `engine` that `pick` accepts; nullptr for none.
  template <class Pick>
  static T* First(const Engine* engine, Pick&& pick) {
    for (const Ref<T>& r : Get().list) {
      T* c = r.Get();
      if (c && c->gameObject()->engine() == engine && c->IsActiveAndEnabled() && pick(c)) return c;
    }
    return nullptr;
  }
  // Members of `engine` that are active and enabled, in the order they joined.
  static void Collect(const Engine* engine, std::vector<T*>& out) {
    out.clear();
    State& s = Get();
    size_t dead = 0;
    for (const Ref<T>& r : s.list) {
      T* c = r.Get();
      if (!c) {
        ++dead;
        continue;
      }
      if (c->gameObject()->engine() == engine && c->IsActiveAndEnabled()) out.push_back(c);
    }
    if (dead > 0) Compact(s);
  }

 private:
  static constexpr size_t kHolesKept = 64;  // a few leave between collections without a compaction each
  struct State {
    std::vector<Ref<T>> list;
    std::unordered_map<uint32_t, size_t> at;  // slot index to place in `list`
    uint64_t version = 0;
    size_t holes = 0;  // places emptied by Remove since the last compaction
  };
  static State& Get() {
    static State s;
    return s;
  }
  static void Compact(State& s) {
    std::erase_if(s.list, [](const Ref<T>& r) { return !r; });
    s.holes = 0;
    s.at.clear();
    for (size_t i = 0; i < s.list.size(); ++i) s.at[s.list[i].Get()->SlotIndex()] = i;
  }
};

}  // namespace td

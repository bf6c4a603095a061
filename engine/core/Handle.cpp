#include "engine/core/Handle.h"

namespace td {
namespace {
struct Slot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
};
struct Slots {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeList;
};
Slots& Table() {
  static Slots s;
  return s;
}
}  // namespace

uint32_t SlotTable::Acquire(Object* obj, uint32_t& generationOut) {
  auto& t = Table();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].ptr = obj;
  generationOut = t.slots[index].generation;
  return index;
}

void SlotTable::Release(uint32_t index) {
  auto& t = Table();
  Slot& s = t.slots[index];
  s.ptr = nullptr;
  // Generation 0 is reserved for "never set", so skip it on wrap-around.
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(index);
}

Object* SlotTable::Lookup(uint32_t index, uint32_t generation) {
  auto& t = Table();
  if (index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == generation ? s.ptr : nullptr;
}

Object::Object() { slot_ = SlotTable::Acquire(this, generation_); }
Object::~Object() { SlotTable::Release(slot_); }

}  // namespace td

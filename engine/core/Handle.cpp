#include "engine/core/Handle.h"

#include "engine/core/Invariant.h"

namespace td {

uint32_t SlotTable::Acquire(Object* obj, uint32_t& generationOut) {
  uint32_t index;
  if (!freeList_.empty()) {
    index = freeList_.back();
    freeList_.pop_back();
    TD_INVARIANT(slots_[index].ptr == nullptr, "a slot on the free list holds no object");
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].ptr = obj;
  generationOut = slots_[index].generation;
  return index;
}

void SlotTable::Release(uint32_t index) {
  TD_INVARIANT(index < slots_.size() && slots_[index].ptr != nullptr, "a slot is released once, while it holds its object");
  Slot& s = slots_[index];
  s.ptr = nullptr;
  // Generation 0 is reserved for "never set", so skip it on wrap-around.
  if (++s.generation == 0) s.generation = 1;
  freeList_.push_back(index);
}

Object::Object() { slot_ = SlotTable::Acquire(this, generation_); }
Object::~Object() {
  // A handle to this object must stop reaching it now, not find another object in its place.
  TD_INVARIANT(SlotTable::Lookup(slot_, generation_) == this, "an object's slot names it until it goes");
  SlotTable::Release(slot_);
}

}  // namespace td

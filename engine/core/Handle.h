#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace td {

// Thrown when code follows a reference whose target is gone or was never set.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

class Object;

// Slots with generations back every handle: a slot is reused only with a new generation,
// so a handle to a destroyed object can never reach its successor.
class SlotTable {
 public:
  static uint32_t Acquire(Object* obj, uint32_t& generationOut);
  static void Release(uint32_t index);
  // Inline: every handle followed goes through here, many times a frame.
  static Object* Lookup(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.ptr : nullptr;
  }

 private:
  struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
  };
  static inline std::vector<Slot> slots_;
  static inline std::vector<uint32_t> freeList_;
};

// Base of everything a handle can point at (game objects and components).
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t SlotIndex() const { return slot_; }
  uint32_t SlotGeneration() const { return generation_; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// A weak, generation-checked handle. A handle to something destroyed compares equal to null.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Set(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    Set(o.Get());
  }
  Ref(const Ref& o) : index_(o.index_), gen_(o.gen_), label_(o.label_) {}
  // Assignment keeps this handle's label: the label names the field, not the target.
  Ref& operator=(const Ref& o) {
    index_ = o.index_;
    gen_ = o.gen_;
    if (!label_) label_ = o.label_;
    return *this;
  }
  Ref& operator=(T* p) {
    Set(p);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    index_ = 0;
    gen_ = 0;
    return *this;
  }

  T* Get() const {
    if (gen_ == 0) return nullptr;
    Object* o = SlotTable::Lookup(index_, gen_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* p) const { return Get() == p; }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get());
  }

  // Names the field in the message thrown when this handle is followed while empty.
  void SetLabel(const char* label) { label_ = label; }
  const char* Label() const { return label_; }

 private:
  void Set(T* p) {
    if (p) {
      index_ = static_cast<const Object*>(p)->SlotIndex();
      gen_ = static_cast<const Object*>(p)->SlotGeneration();
    } else {
      index_ = 0;
      gen_ = 0;
    }
  }
  T* Checked() const {
    T* p = Get();
    if (!p) {
      std::string what = "missing reference";
      if (label_) what += std::string(" '") + label_ + "'";
      what += gen_ == 0 ? ": it was never set" : ": its object has been destroyed";
      throw MissingReference(what);
    }
    return p;
  }

  uint32_t index_ = 0;
  uint32_t gen_ = 0;
  const char* label_ = nullptr;
};

}  // namespace td

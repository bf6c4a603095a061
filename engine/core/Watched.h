#pragma once

namespace td {

// Told of every write that changes a Watched setting it owns, so a system that must act on such
// a change hears of it at once instead of checking every setting every frame.
class SettingOwner {
 public:
  virtual void SettingChanged() = 0;

 protected:
  ~SettingOwner() = default;
};

// A public setting read and written like a plain value (`c->isTrigger = true`, `if
// (c->isTrigger)`); members of the value are read through `->` or `get()`. A write that changes
// the value tells the owner the setting was given (`Own`).
template <class T>
class Watched {
 public:
  Watched() = default;
  Watched(const T& v) : v_(v) {}  // NOLINT: implicit, so member initialisers read as plain values
  Watched(const Watched& o) : v_(o.v_) {}  // the owner is the object's own, never copied
  Watched& operator=(const T& v) {
    if (!(v_ == v)) {
      v_ = v;
      if (owner_) owner_->SettingChanged();
    }
    return *this;
  }
  Watched& operator=(const Watched& o) { return *this = o.v_; }
  operator const T&() const { return v_; }  // NOLINT
  const T& get() const { return v_; }
  const T* operator->() const { return &v_; }
  void Own(SettingOwner* owner) { owner_ = owner; }
  SettingOwner* owner() const { return owner_; }

 private:
  T v_{};
  SettingOwner* owner_ = nullptr;
};

}  // namespace td

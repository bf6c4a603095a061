#pragma once

namespace td {

// Every write that changes a Watched setting, anywhere, counts here: a system that would
// otherwise check such settings on every object every frame checks them only after one.
inline unsigned long long g_watchedWrites = 0;

// A public setting read and written like a plain value (`c->isTrigger = true`, `if
// (c->isTrigger)`); members of the value are read through `->` or `get()`.
template <class T>
class Watched {
 public:
  Watched() = default;
  Watched(const T& v) : v_(v) {}  // NOLINT: implicit, so member initialisers read as plain values
  Watched(const Watched&) = default;
  Watched& operator=(const T& v) {
    if (!(v_ == v)) {
      v_ = v;
      ++g_watchedWrites;
    }
    return *this;
  }
  Watched& operator=(const Watched& o) { return *this = o.v_; }
  operator const T&() const { return v_; }  // NOLINT
  const T& get() const { return v_; }
  const T* operator->() const { return &v_; }

 private:
  T v_{};
};

}  // namespace td

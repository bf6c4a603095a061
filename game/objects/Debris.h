#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

class Rigidbody2D;

// A crate fragment: flung once when it appears, removed a while later.
class FragmentCtrl : public Behaviour {
  TD_COMPONENT(FragmentCtrl)
  Vec3 jumpForce{0, 200, 0};
  float destroyDelay = 1;
  static void Describe(Fields<FragmentCtrl>& f) {
    f.field("jumpForce", &FragmentCtrl::jumpForce).field("destroyDelay", &FragmentCtrl::destroyDelay).range(0, 3600);
  }
  void Start() override;

 private:
  Ref<Rigidbody2D> rb;
};

// Removes its object `delay` seconds after the component starts.
class DestroyWithDelay : public Behaviour {
  TD_COMPONENT(DestroyWithDelay)
  float delay = 1;
  static void Describe(Fields<DestroyWithDelay>& f) { f.field("delay", &DestroyWithDelay::delay).range(0, 3600); }
  void Start() override;
};

// A kill volume: the player dies in it, anything else is removed.
class GarbageCtrl : public Behaviour {
  TD_COMPONENT(GarbageCtrl)
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace td

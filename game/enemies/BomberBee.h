#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

// The bee: dives at a point in a straight line and explodes on the ground or the player.
class BomberBeeAI : public Behaviour {
  TD_COMPONENT(BomberBeeAI)
  float destroyBeeDelay = 0.2f;
  float beeSpeed = 1;  // the dive's duration in seconds
  static void Describe(Fields<BomberBeeAI>& f) {
    f.field("destroyBeeDelay", &BomberBeeAI::destroyBeeDelay).field("beeSpeed", &BomberBeeAI::beeSpeed);
  }
  // A dive started while another runs replaces it, from wherever the bee is now.
  void ActivateBee(Vec3 playerPos);
  void OnTriggerEnter2D(Collider2D* other) override;
};

// The zone whose exit by the player sends the bee diving.
class BeeActivator : public Behaviour {
  TD_COMPONENT(BeeActivator)
  Ref<GameObject> bee;
  static void Describe(Fields<BeeActivator>& f) { f.field("bee", &BeeActivator::bee); }
  void Start() override;
  void OnTriggerExit2D(Collider2D* other) override;

 private:
  Ref<BomberBeeAI> bbai;
};

}  // namespace td

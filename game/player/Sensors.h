#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/player/PlayerCtrl.h"

namespace td {

// On the player's feet: ends a jump on landing, raises dust, rides platforms.
class FeetCtrl : public Behaviour {
  TD_COMPONENT(FeetCtrl)
  Ref<GameObject> player;
  Ref<Transform> dustParticlePos;
  static void Describe(Fields<FeetCtrl>& f) {
    f.field("player", &FeetCtrl::player).field("dustParticlePos", &FeetCtrl::dustParticlePos);
  }
  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

 private:
  Ref<PlayerCtrl> playerCtrl;
};

// On the player's head: breaks a crate jumped into from below.
class HeadCtrl : public Behaviour {
  TD_COMPONENT(HeadCtrl)
  void OnTriggerEnter2D(Collider2D* other) override;
};

// On the side sensors "Left_Check" and "Right_Check": pressed against something.
class PlayerStuck : public Behaviour {
  TD_COMPONENT(PlayerStuck)
  Ref<GameObject> player;
  static void Describe(Fields<PlayerStuck>& f) { f.field("player", &PlayerStuck::player); }
  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

 private:
  Ref<PlayerCtrl> playerCtrl;
};

}  // namespace td

#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

// On the trigger volume over an enemy's head: the player's feet landing in it kill the enemy.
class EnemyHeadCtrl : public Behaviour {
  TD_COMPONENT(EnemyHeadCtrl)
  Ref<GameObject> enemy;  // the whole enemy object
  static void Describe(Fields<EnemyHeadCtrl>& f) { f.field("enemy", &EnemyHeadCtrl::enemy); }

  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace td

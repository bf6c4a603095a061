#include "game/enemies/EnemyHeadCtrl.h"

#include "engine/physics/Collider2D.h"
#include "game/play/GameCtrl.h"
#include "game/presentation/AudioCtrl.h"
#include "game/presentation/Feedback.h"
#include "game/presentation/SFXCtrl.h"

namespace td {

void EnemyHeadCtrl::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag("PlayerFeet")) return;
  GameObject* e = &*enemy;
  GameCtrl::instance->PlayerStompsEnemy(e);
  // The destruction lands at the end of the frame, so the enemy is still where it was stomped.
  AudioCtrl::instance->EnemyHit(e->transform()->position());
  SFXCtrl::instance->ShowEnemyPoof(e->transform()->position());
  Feedback::Stomp();
}

}  // namespace td

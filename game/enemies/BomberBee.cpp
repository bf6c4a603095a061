#include "game/enemies/BomberBee.h"

#include "engine/physics/Collider2D.h"
#include "engine/tween/Tween.h"
#include "game/presentation/SFXCtrl.h"

namespace td {

void BomberBeeAI::ActivateBee(Vec3 playerPos) { Tween::Move(gameObject(), playerPos, beeSpeed); }

void BomberBeeAI::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (!o->CompareTag("Ground") && !o->CompareTag("Player")) return;
  // The player's position for the player; for the ground the bee's own, since a tile map's ground
  // is one merged collider whose origin can lie many tiles away, even under the ground.
  SFXCtrl::instance->EnemyExplosion(o->CompareTag("Player") ? o->transform()->position() : transform()->position());
  gameObject()->engine()->Destroy(gameObject(), destroyBeeDelay);
}

void BeeActivator::Start() {
  bbai = bee->GetComponent<BomberBeeAI>();
  bbai.SetLabel("bbai");
}

void BeeActivator::OnTriggerExit2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag("Player")) return;
  if (!bbai) return;  // the bee is gone
  bbai->ActivateBee(other->gameObject()->transform()->position());
}

}  // namespace td

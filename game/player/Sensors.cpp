/*
 * Turns trigger contacts on the player's sensors into flags, parenting and effects. The feet and
 * side sensors fetch the PlayerCtrl in Start, before their callbacks write to it; the head sensor
 * acts without it.
 */
#include "game/player/Sensors.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/player/Riding.h"
#include "game/presentation/SFXCtrl.h"

namespace td {

void FeetCtrl::Start() {
  GameObject* parent = gameObject()->parentObject();
  playerCtrl = parent ? parent->GetComponent<PlayerCtrl>() : nullptr;
  playerCtrl.SetLabel("playerCtrl");
}

void FeetCtrl::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag("Ground")) {
    SFXCtrl::instance->ShowPlayerLanding(dustParticlePos->position());
    playerCtrl->isJumping = false;
  }
  if (o->CompareTag("Platform")) {
    SFXCtrl::instance->ShowPlayerLanding(dustParticlePos->position());
    playerCtrl->isJumping = false;
    riding::Board(&*player, o);
  }
}

void FeetCtrl::OnTriggerExit2D(Collider2D* other) {
  // Only platforms matter here, as Ground never became the parent. isJumping is left alone, so
  // walking off an edge does not count as a jump.
  if (other->gameObject()->CompareTag("Platform")) riding::StepOff(&*player);
}

void HeadCtrl::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (!o->CompareTag("Breakable")) return;
  // The tagged volume is a child of the crate, so the parent is what gets destroyed.
  GameObject* crate = o->parentObject();
  if (!crate) throw MissingReference("breakable volume '" + o->Path() + "' has no crate above it");
  SFXCtrl::instance->HandleBoxBreaking(crate->transform()->position());
  // Clears sideways speed as well as the rise.
  if (GameObject* body = gameObject()->parentObject())
    if (auto* rb = body->GetComponent<Rigidbody2D>()) rb->SetVelocity({0, 0});
  gameObject()->engine()->Destroy(crate);
}

void PlayerStuck::Start() {
  playerCtrl = player->GetComponent<PlayerCtrl>();
  playerCtrl.SetLabel("playerCtrl");
}
void PlayerStuck::OnTriggerEnter2D(Collider2D*) { playerCtrl->isStuck = true; }
void PlayerStuck::OnTriggerExit2D(Collider2D*) { playerCtrl->isStuck = false; }

}  // namespace td

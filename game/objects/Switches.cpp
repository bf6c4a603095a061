/*
 * Turns the player's contact with a trigger into a level event: finishing the level, opening the
 * boss phase, or pulling the lever, which finishes the level three seconds later. Contacts not
 * tagged Player are ignored.
 */
#include "game/objects/Switches.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/GameCtrl.h"
#include "game/presentation/SFXCtrl.h"

namespace td {

void LevelDone::OnTriggerEnter2D(Collider2D* other) {
  if (other->gameObject()->CompareTag("Player")) GameCtrl::instance->LevelComplete();
}

void SignCtrl::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag("Player")) return;
  GameCtrl::instance->StopCameraFollow();
  GameCtrl::instance->ActivateEnemySpawner();
}

void LeverCtrl::Start() {
  // The body pushed later is the dog's, not the lever's own, so `dog` must be set before Start.
  rb = dog->GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
  sr = GetComponent<SpriteRenderer>();
  sr.SetLabel("sr");
}

void LeverCtrl::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag("Player")) return;
  rb->AddForce(jumpSpeed);
  // Stairs without a BoxCollider2D are passed over.
  for (auto& s : stairs)
    if (auto* box = s->GetComponent<BoxCollider2D>()) box->SetEnabled(false);
  SFXCtrl::instance->ShowPlayerLanding(transform()->position());
  sr->sprite = leverPulled;
  Invoke(&LeverCtrl::ShowLevelCompleteMenu, 3.0f);
}

void LeverCtrl::ShowLevelCompleteMenu() { GameCtrl::instance->LevelComplete(); }

}  // namespace td

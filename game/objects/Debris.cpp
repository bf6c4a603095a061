/*
 * Removes objects from a level, on a timer begun in Start or on contact with a kill volume, which
 * hands the player to GameCtrl instead of destroying it.
 */
#include "game/objects/Debris.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/play/GameCtrl.h"
#include "game/player/Riding.h"

namespace td {

void FragmentCtrl::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
  rb->AddForce({jumpForce.x, jumpForce.y});
  gameObject()->engine()->Destroy(gameObject(), destroyDelay);
}

void DestroyWithDelay::Start() { gameObject()->engine()->Destroy(gameObject(), delay); }

void GarbageCtrl::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag("Player")) {
    GameCtrl::instance->PlayerDied(o);
    return;
  }
  // Riders are children of their platform, so they must be let go before it is destroyed.
  riding::ReleaseRiders(o);
  gameObject()->engine()->Destroy(o);
}

}  // namespace td

#include "game/objects/Debris.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/play/GameCtrl.h"

namespace td {

void FragmentCtrl::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
  rb->AddForce({jumpForce.x, jumpForce.y});
  gameObject()->engine()->Destroy(gameObject(), destroyDelay);
}

void DestroyWithDelay::Start() { gameObject()->engine()->Destroy(gameObject(), delay); }

void ReleaseRidingPlayers(GameObject* doomed) {
  std::vector<GameObject*> players;
  std::vector<GameObject*> stack{doomed};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    for (Transform* t : g->transform()->children()) {
      if (t->gameObject()->CompareTag("Player")) players.push_back(t->gameObject());
      else stack.push_back(t->gameObject());
    }
  }
  for (GameObject* p : players) p->transform()->SetParent(nullptr, true);
}

void GarbageCtrl::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag("Player")) {
    GameCtrl::instance->PlayerDied(o);
    return;
  }
  ReleaseRidingPlayers(o);
  gameObject()->engine()->Destroy(o);
}

}  // namespace td

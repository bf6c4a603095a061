/*
 * Carries a rider by reparenting its transform, and frees riders by walking a hierarchy with an
 * explicit stack.
 */
#include "game/player/Riding.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace td::riding {

void Board(GameObject* player, GameObject* platform) { player->transform()->SetParent(platform->transform(), true); }

void StepOff(GameObject* player) { player->transform()->SetParent(nullptr, true); }

void ReleaseRiders(GameObject* doomed) {
  // Players are gathered first and detached after the walk, since StepOff takes them out of the
  // child lists being read. `doomed` itself is not tested.
  std::vector<GameObject*> players;
  std::vector<GameObject*> stack{doomed};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    for (Transform* t : g->transform()->children()) {
      if (t->gameObject()->CompareTag("Player"))
        players.push_back(t->gameObject());
      else
        stack.push_back(t->gameObject());
    }
  }
  for (GameObject* p : players) StepOff(p);
}

}  // namespace td::riding

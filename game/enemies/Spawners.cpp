#include "game/enemies/Spawners.h"

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

namespace td {

void TimedSpawner::Start() { Ready(); }

// Between two spawns there is nothing to do each frame: out of the Update pass until the wait
// is over.
void TimedSpawner::Ready() {
  canSpawn = true;
  SetReceivesUpdates(true);
}

void TimedSpawner::Update() {
  if (canSpawn) routine = StartRoutine(Spawn());
  if (!canSpawn) SetReceivesUpdates(false);
}

Routine TimedSpawner::Spawn() {
  if (!What()) throw MissingReference("missing reference: no template to spawn");
  gameObject()->engine()->Instantiate(What().name, transform()->position());
  canSpawn = false;
  co_await WaitForSeconds(spawnDelay);
  Ready();
}

Routine TimedSpawner::Wait() {
  co_await WaitForSeconds(spawnDelay);
  Ready();
}

// Switching the object off drops a waiting routine; without a new wait the spawner would
// stay silent for good once switched on again.
void TimedSpawner::OnDisable() {
  waitDropped = life().started && !canSpawn;
  if (waitDropped) StopRoutine(routine);
}

void TimedSpawner::OnEnable() {
  if (!waitDropped) return;
  waitDropped = false;
  routine = StartRoutine(Wait());
}

void FishAI::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
  sr = GetComponent<SpriteRenderer>();
  sr.SetLabel("sr");
  FishJump();
}

void FishAI::FishJump() { rb->AddForce({0, jumpSpeed}); }

void FishAI::Update() { sr->flipY = !(rb->velocity().y > 0); }

}  // namespace td

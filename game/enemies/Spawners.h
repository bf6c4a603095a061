#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/play/GameCtrl.h"

namespace td {

class Rigidbody2D;
class SpriteRenderer;

// What both spawners share: a copy of a template at the spawner's own position, then a wait of
// `spawnDelay` seconds of game time, for as long as the object is switched on. The copies are
// not tracked; each ends on its own (stomp, bullet, clean-up volume).
class TimedSpawner : public Behaviour {
 public:
  float spawnDelay = 2;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  bool CanSpawn() const { return canSpawn; }

 protected:
  virtual const TemplateName& What() const = 0;
  Routine Spawn();

 private:
  Routine Wait();
  void Ready();
  bool canSpawn = false;
  bool waitDropped = false;  // switched off while waiting
  RoutineId routine{};
};

class EnemySpawner : public TimedSpawner {
  TD_COMPONENT(EnemySpawner)
  TemplateName enemy;
  static void Describe(Fields<EnemySpawner>& f) {
    f.field("enemy", &EnemySpawner::enemy).field("spawnDelay", &EnemySpawner::spawnDelay).range(0.1, 3600);
  }
  Routine SpawnEnemy() { return Spawn(); }

 protected:
  const TemplateName& What() const override { return enemy; }
};

class FishSpawner : public TimedSpawner {
  TD_COMPONENT(FishSpawner)
  TemplateName fish;
  static void Describe(Fields<FishSpawner>& f) {
    f.field("fish", &FishSpawner::fish).field("spawnDelay", &FishSpawner::spawnDelay).range(0.1, 3600);
  }
  Routine SpawnFish() { return Spawn(); }

 protected:
  const TemplateName& What() const override { return fish; }
};

// A spawned fish: one upward push when it appears; upside down whenever it is not rising.
class FishAI : public Behaviour {
  TD_COMPONENT(FishAI)
  float jumpSpeed = 500;
  static void Describe(Fields<FishAI>& f) { f.field("jumpSpeed", &FishAI::jumpSpeed); }
  void Start() override;
  void Update() override;
  void FishJump();

 private:
  Ref<Rigidbody2D> rb;
  Ref<SpriteRenderer> sr;
};

}  // namespace td

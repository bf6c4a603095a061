#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Widgets.h"
#include "game/play/GameCtrl.h"

namespace td {

class Rigidbody2D;
class SpriteRenderer;

// The boss: fires from a fixed muzzle point at a steady rhythm, jumps once its health is low,
// flashes red when hit, and is destroyed by the player bullet that finds its health at 0.
class BossOneAI : public Behaviour {
  TD_COMPONENT(BossOneAI)
  float jumpSpeed = 0;
  int startJumpingAt = 0;
  int jumpDelay = 1;
  int health = 0;
  Ref<Slider> bossHealth;
  TemplateName bossBullet;
  float delayBeforeFiring = 1;

  static void Describe(Fields<BossOneAI>& f);
  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& other) override;

  void FireBullets();
  void Reload();
  void Jump();
  void RestoreColor();

  bool CanFire() const { return canFire; }
  bool IsJumping() const { return isJumping; }
  Vec3 BulletSpawnPos() const { return bulletSpawnPos; }

 private:
  Ref<Rigidbody2D> rb;
  Ref<SpriteRenderer> sr;
  Vec3 bulletSpawnPos;
  bool canFire = false;
  bool isJumping = false;
};

// The boss's bullet: flies at a fixed velocity and ends on the ground, on platforms and in
// clean-up volumes (the player's contact handler decides what it does to the player).
class EnemyBulletCtrl : public Behaviour {
  TD_COMPONENT(EnemyBulletCtrl)
  Vec2 velocity{-5, 0};
  static void Describe(Fields<EnemyBulletCtrl>& f) { f.field("velocity", &EnemyBulletCtrl::velocity); }
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnCollisionEnter2D(const Collision2D& other) override;

 private:
  Ref<Rigidbody2D> rb;
};

}  // namespace td

/*
 * Runs a boss that shoots on a timer, and the bullet it shoots. The shots hang on one flag: Reload
 * raises canFire, the next Update fires and lowers it, and FireBullets schedules the next Reload,
 * so the cycle feeds itself once Start has set it off. Player bullets wear down health, which
 * Update reads to begin the jumps. The bullet holds its own velocity and removes itself on
 * contact.
 */
#include "game/enemies/BossOneAI.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/presentation/Feedback.h"

namespace td {

void BossOneAI::Describe(Fields<BossOneAI>& f) {
  f.field("jumpSpeed", &BossOneAI::jumpSpeed)
      .field("startJumpingAt", &BossOneAI::startJumpingAt)
      .field("jumpDelay", &BossOneAI::jumpDelay)
      .field("health", &BossOneAI::health)
      .field("bossHealth", &BossOneAI::bossHealth)
      .field("bossBullet", &BossOneAI::bossBullet)
      .field("delayBeforeFiring", &BossOneAI::delayBeforeFiring)
      .method("Reload", &BossOneAI::Reload)
      .method("Jump", &BossOneAI::Jump)
      .method("RestoreColor", &BossOneAI::RestoreColor);
}

void BossOneAI::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
  sr = GetComponent<SpriteRenderer>();
  sr.SetLabel("sr");
  canFire = false;
  Transform* muzzle = nullptr;
  for (Transform* k : transform()->children())
    if (k->gameObject()->name == "BulletSpawnPos") muzzle = k;
  if (!muzzle) throw MissingReference("boss '" + gameObject()->name + "' has no child 'BulletSpawnPos'");
  // The position is read once, so shots keep leaving from this point even while the boss is in the
  // air.
  bulletSpawnPos = muzzle->position();
  Invoke(&BossOneAI::Reload, Random::Range(1.0f, delayBeforeFiring));
}

void BossOneAI::Update() {
  if (!canFire) return;
  FireBullets();
  canFire = false;
  // Reached just on frames that fire, so low health starts the jumps together with a shot.
  // isJumping keeps a second repeating Jump from being added.
  if (health < startJumpingAt && !isJumping) {
    InvokeRepeating(&BossOneAI::Jump, 0, static_cast<float>(jumpDelay));
    isJumping = true;
  }
}

void BossOneAI::FireBullets() {
  if (!bossBullet) throw MissingReference("missing reference 'bossBullet'");
  gameObject()->engine()->Instantiate(bossBullet.name, bulletSpawnPos);
  Invoke(&BossOneAI::Reload, delayBeforeFiring);
}

void BossOneAI::Reload() { canFire = true; }

void BossOneAI::Jump() { rb->AddForce({0, jumpSpeed}); }

void BossOneAI::RestoreColor() { sr->color = Color{1, 1, 1, 1}; }

void BossOneAI::OnCollisionEnter2D(const Collision2D& other) {
  if (!other.gameObject->CompareTag("PlayerBullet")) return;
  Feedback::BossHit(gameObject());
  // Tested before the subtraction: a hit at health 1 leaves 0 and the boss stays, and the next hit
  // finds 0 and calls BulletHitEnemy.
  if (health == 0) GameCtrl::instance->BulletHitEnemy(transform());
  if (health > 0) {
    health -= 1;
    bossHealth->SetValue(static_cast<float>(health));
    sr->color = Color{1, 0, 0, 1};
    Invoke(&BossOneAI::RestoreColor, 0.1f);
  }
}

void EnemyBulletCtrl::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
}

// Set again each frame, so gravity or a bump does not bend the flight for long.
void EnemyBulletCtrl::Update() { rb->SetVelocity(velocity); }

void EnemyBulletCtrl::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag("Ground") || o->CompareTag("Platform")) gameObject()->engine()->Destroy(gameObject());
}

void EnemyBulletCtrl::OnCollisionEnter2D(const Collision2D& other) {
  if (!other.gameObject->CompareTag("Player")) gameObject()->engine()->Destroy(gameObject());
}

}  // namespace td

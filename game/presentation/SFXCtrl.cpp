/*
 * Puts visual effects into the scene by asking the engine to instantiate a named template at a
 * position. The public methods differ in the template and position they choose, and they all go
 * through Spawn, which throws when the template is unset. Awake makes the component reachable
 * through the shared instance.
 */
#include "game/presentation/SFXCtrl.h"

#include "game/presentation/AudioCtrl.h"

namespace td {

Ref<SFXCtrl> SFXCtrl::instance;

void SFX::Describe(Fields<SFX>& f) {
  f.field("sfx_coin_pickup", &SFX::sfx_coin_pickup)
      .field("sfx_bullet_pickup", &SFX::sfx_bullet_pickup)
      .field("sfx_playerLandsp", &SFX::sfx_playerLandsp)
      .field("sfx_fragment_1", &SFX::sfx_fragment_1)
      .field("sfx_fragment_2", &SFX::sfx_fragment_2)
      .field("sfx_splash", &SFX::sfx_splash)
      .field("sfx_enemy_explosion", &SFX::sfx_enemy_explosion);
}

void SFXCtrl::Describe(Fields<SFXCtrl>& f) {
  f.field("sfx", &SFXCtrl::sfx).field("key0", &SFXCtrl::key0).field("key1", &SFXCtrl::key1).field("key2", &SFXCtrl::key2);
}

void SFXCtrl::Awake() {
  // The first component to wake takes the slot; a later one leaves it alone.
  if (!instance) instance = this;
}

void SFXCtrl::Spawn(const TemplateName& t, Vec3 pos) {
  if (!t) throw MissingReference("missing effect template");
  gameObject()->engine()->Instantiate(t.name, pos);
}

void SFXCtrl::ShowCoinSparkle(Vec3 pos) { Spawn(sfx.sfx_coin_pickup, pos); }
void SFXCtrl::ShowBulletSparkle(Vec3 pos) { Spawn(sfx.sfx_bullet_pickup, pos); }
void SFXCtrl::ShowPlayerLanding(Vec3 pos) { Spawn(sfx.sfx_playerLandsp, pos); }
// Shares the landing template, so changing that one alters both effects.
void SFXCtrl::ShowEnemyPoof(Vec3 pos) { Spawn(sfx.sfx_playerLandsp, pos); }
void SFXCtrl::ShowSplash(Vec3 pos) { Spawn(sfx.sfx_splash, pos); }
void SFXCtrl::EnemyExplosion(Vec3 pos) { Spawn(sfx.sfx_enemy_explosion, pos); }

void SFXCtrl::ShowKeySparkle(int keyNumber) {
  Vec3 pos{0, 0, 0};
  if (keyNumber == 2)
    pos = key2->position();
  else if (keyNumber == 1)
    pos = key1->position();
  else if (keyNumber == 0)
    pos = key0->position();
  Spawn(sfx.sfx_bullet_pickup, pos);
}

void SFXCtrl::HandleBoxBreaking(Vec3 pos) {
  const float d = 0.3f;
  // With pos (2, 1, 0) the pieces appear at x, y of (1.7, 1), (2.3, 1), (1.7, 0.7) and (2.3, 1.3).
  Spawn(sfx.sfx_fragment_1, {pos.x - d, pos.y, pos.z});
  Spawn(sfx.sfx_fragment_2, {pos.x + d, pos.y, pos.z});
  Spawn(sfx.sfx_fragment_2, {pos.x - d, pos.y - d, pos.z});
  Spawn(sfx.sfx_fragment_1, {pos.x + d, pos.y + d, pos.z});
  // The sound comes last and needs AudioCtrl::instance to be set by then.
  AudioCtrl::instance->BreakableCrates(pos);
}

}  // namespace td

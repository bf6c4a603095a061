/*
 * Declares the set of effect templates and the component that spawns them, with both the templates
 * and the key transforms held as described fields that the show methods only read.
 */
#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/TemplateName.h"

namespace td {

// The effect templates, one per kind of effect.
struct SFX {
  TemplateName sfx_coin_pickup;
  TemplateName sfx_bullet_pickup;
  TemplateName sfx_playerLandsp;
  TemplateName sfx_fragment_1;
  TemplateName sfx_fragment_2;
  TemplateName sfx_splash;
  TemplateName sfx_enemy_explosion;
  static void Describe(Fields<SFX>& f);
};

// Spawns short-lived effects; the templates remove themselves.
class SFXCtrl : public Behaviour {
  TD_COMPONENT(SFXCtrl)
  static Ref<SFXCtrl> instance;

  SFX sfx;
  // ShowKeySparkle picks one of these by key number, 0 to 2, and takes its position at the moment
  // of the call.
  Ref<Transform> key0, key1, key2;

  static void Describe(Fields<SFXCtrl>& f);
  void Awake() override;

  void ShowCoinSparkle(Vec3 pos);
  void ShowBulletSparkle(Vec3 pos);
  void ShowKeySparkle(int keyNumber);
  void ShowPlayerLanding(Vec3 pos);
  void ShowEnemyPoof(Vec3 pos);
  void ShowSplash(Vec3 pos);
  void EnemyExplosion(Vec3 pos);
  void HandleBoxBreaking(Vec3 pos);

 private:
  void Spawn(const TemplateName& t, Vec3 pos);
};

}  // namespace td

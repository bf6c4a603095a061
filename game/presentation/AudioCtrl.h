#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"

namespace td {

// The clips of the game's events.
struct PlayerAudio {
  AudioClip playerJump, coinPickup, fireBullets, enemyExplosion, breakCrates, waterSplash, powerUp, keyFound, enemyHit,
      playerDied;
  static void Describe(Fields<PlayerAudio>& f);
};

// Kept for the scene layout; nothing reads it.
struct AudioFX {
  static void Describe(Fields<AudioFX>&) {}
};

// Plays the level's event sounds while sound is on, and owns the music and the two switches.
class AudioCtrl : public Behaviour {
  TD_COMPONENT(AudioCtrl)
  static Ref<AudioCtrl> instance;

  PlayerAudio playerAudio;
  AudioFX audioFX;
  Ref<Transform> player;
  Ref<GameObject> BGMusic;
  bool bgMusicOn = true;
  Ref<GameObject> btnSound;
  Ref<GameObject> btnMusic;
  Sprite imgSoundOn, imgSoundOff, imgMusicOn, imgMusicOff;
  bool soundOn = true;
  float effectsVolume = 1;  // level of the one-shot sounds; below 1 leaves headroom over the music

  static void Describe(Fields<AudioCtrl>& f);
  void Start() override;

  void PlayerJump(Vec3 playerPos);
  void CoinPickup(Vec3 playerPos);
  void FireBullets(Vec3 playerPos);
  void EnemyExplosion(Vec3 playerPos);
  void BreakableCrates(Vec3 playerPos);
  void WaterSplash(Vec3 playerPos);
  void PowerUp(Vec3 playerPos);
  void KeyFound(Vec3 playerPos);
  void EnemyHit(Vec3 playerPos);
  void PlayerDied(Vec3 playerPos);

  void ToggleSound();
  void ToggleMusic();

 private:
  void Play(const AudioClip& clip, Vec3 pos);
  void ShowOnButton(const Ref<GameObject>& button, const Sprite& picture);
};

}  // namespace td

#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

class Camera;
class SpriteRenderer;

// What the game tells the player's senses about, each behind its own player switch
// ("screenShake", "squash", "hitFlash", "rumble"). Nothing here moves anything in the world: a
// replay plays the same with every switch either way.
struct Feedback {
  static void DeclareOptions();  // at registration
  static bool On(const std::string& option);

  static void TookOff(GameObject* player);
  static void Landed(GameObject* player, float fallSpeed);
  static void Stomp();
  static void BossHit(GameObject* boss);
  static void PlayerDied();
};

// On the main camera: shakes the drawn view (Camera::shake), never the camera itself. Times are
// real seconds, so a hit-stop does not freeze it.
class ScreenShake : public Behaviour {
  TD_COMPONENT(ScreenShake)
  float stomp = 0.12f;  // peak offset in world units for each kind of event
  float bossHit = 0.18f;
  float death = 0.3f;
  float duration = 0.25f;  // seconds to die away
  float frequency = 24;    // swings a second
  static void Describe(Fields<ScreenShake>& f) {
    f.field("stomp", &ScreenShake::stomp)
        .field("bossHit", &ScreenShake::bossHit)
        .field("death", &ScreenShake::death)
        .field("duration", &ScreenShake::duration)
        .field("frequency", &ScreenShake::frequency);
  }
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Shake(float strength);
  float Strength() const { return strength_; }

 private:
  Ref<Camera> cam;
  float strength_ = 0;
  float left_ = 0;   // seconds of this shake still to come
  float phase_ = 0;  // seconds into this shake
};

// On the player: the sprite squashes on landing and stretches on take-off, and springs back.
// Only the drawn scale changes (SpriteRenderer::drawScale), about the feet.
class SpriteSquash : public Behaviour {
  TD_COMPONENT(SpriteSquash)
  float takeOff = 0.18f;     // how much taller (and narrower) at take-off
  float landing = 0.25f;     // how much flatter (and wider) at the hardest landing
  float hardFall = 12;       // fall speed (units a second) that gives the whole landing squash
  float duration = 0.16f;    // seconds to spring back
  float feetBelow = 0.625f;  // from the sprite's pivot down to the feet: the point that stays put
  static void Describe(Fields<SpriteSquash>& f) {
    f.field("takeOff", &SpriteSquash::takeOff)
        .field("landing", &SpriteSquash::landing)
        .field("hardFall", &SpriteSquash::hardFall)
        .field("duration", &SpriteSquash::duration)
        .field("feetBelow", &SpriteSquash::feetBelow);
  }
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Squash(float amount);  // > 0 flatter, < 0 taller

 private:
  void Apply(float amount);
  Ref<SpriteRenderer> sr;
  float amount_ = 0;
  float left_ = 0;
};

// On the boss: a hit flashes it white `blinks` times over `duration` (each flash half of its
// share: a few frames), drawn over its picture by the sprite's fill; its own tint is left alone.
class HitFlash : public Behaviour {
  TD_COMPONENT(HitFlash)
  float duration = 0.3f;
  float blinks = 3;
  static void Describe(Fields<HitFlash>& f) { f.field("duration", &HitFlash::duration).field("blinks", &HitFlash::blinks); }
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Flash();
  bool Flashing() const { return left_ > 0; }

 private:
  Ref<SpriteRenderer> sr;
  float left_ = 0;
};

}  // namespace td

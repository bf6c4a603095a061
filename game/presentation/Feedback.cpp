/*
 * Turns game events into camera shake, sprite squash, a white flash and pad rumble. Each event
 * function asks the player's option first, then looks for the effect's component on the main
 * camera or on the object it is given, and quietly does nothing if one is missing or disabled. The
 * components then run alone: starting an effect sets `left_`, and their `Update` counts it down,
 * fades the effect and puts the drawing back to rest at the end. Disabling one also puts it back
 * to rest.
 */
#include "game/presentation/Feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/PlayerOptions.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace td {

namespace {

constexpr float kTwoPi = 6.2831853f;

ScreenShake* MainShake() {
  Camera* cam = Camera::main();
  ScreenShake* s = cam ? cam->GetComponent<ScreenShake>() : nullptr;
  return s && s->IsEnabled() ? s : nullptr;
}

void Rumble(float low, float high, int ms) {
  if (!Feedback::On("rumble")) return;
  Engine* engine = Engine::CurrentOrNull();
  if (InputSystem* input = engine ? engine->GetSystem<InputSystem>() : nullptr) input->Rumble(low, high, ms);
}

// Takes a pointer to member, so the strength comes from the fields of the component found on the
// camera at that moment.
void Shake(float ScreenShake::*kind) {
  if (!Feedback::On("screenShake")) return;
  if (ScreenShake* s = MainShake()) s->Shake(s->*kind);
}

}  // namespace

void Feedback::DeclareOptions() {
  for (const char* option : {"screenShake", "squash", "hitFlash", "rumble"}) PlayerOptions::Declare(option, {"on", "off"}, "on");
}

bool Feedback::On(const std::string& option) {
  const Engine* engine = Engine::CurrentOrNull();
  return engine && engine->options().On(option);
}

void Feedback::TookOff(GameObject* player) {
  if (!On("squash") || !player) return;
  // Negative means taller: 0.18 draws the sprite 0.82 wide and 1.18 high.
  if (auto* s = player->GetComponent<SpriteSquash>(); s && s->IsEnabled()) s->Squash(-s->takeOff);
}

void Feedback::Landed(GameObject* player, float fallSpeed) {
  if (!On("squash") || !player) return;
  auto* s = player->GetComponent<SpriteSquash>();
  if (!s || !s->IsEnabled() || s->hardFall <= 0) return;
  // A step down or a walk over a seam is no landing worth showing.
  const float k = std::clamp(fallSpeed / s->hardFall, 0.0f, 1.0f);
  // With `hardFall` 12, a fall at 6 gives half the landing squash, 0.125 of 0.25; at 2 it gives
  // none.
  if (k > 0.2f) s->Squash(s->landing * k);
}

void Feedback::Stomp() {
  Shake(&ScreenShake::stomp);
  Rumble(0.5f, 0.3f, 90);
}

void Feedback::BossHit(GameObject* boss) {
  Shake(&ScreenShake::bossHit);
  Rumble(0.7f, 0.5f, 120);
  if (!On("hitFlash") || !boss) return;
  if (auto* f = boss->GetComponent<HitFlash>(); f && f->IsEnabled()) f->Flash();
}

void Feedback::PlayerDied() {
  Shake(&ScreenShake::death);
  Rumble(1.0f, 0.8f, 250);
}

// ---- screen shake ---------------------------------------------------------------------------

void ScreenShake::Start() { cam = GetComponent<Camera>(); }

void ScreenShake::Shake(float strength) {
  // A stronger shake takes over; a weaker one during it changes nothing.
  const float now = duration > 0 ? strength_ * (left_ / duration) * (left_ / duration) : 0;
  // The comparison is with what remains of the running shake, not its peak: halfway through a
  // shake of 0.3 only 0.075 is left, so one of 0.12 takes over.
  if (strength <= now || duration <= 0) return;
  strength_ = strength;
  left_ = duration;
  phase_ = 0;
}

void ScreenShake::Update() {
  if (!cam) return;
  if (left_ <= 0) {
    cam->shake = {};
    return;
  }
  const float fade = (left_ / duration) * (left_ / duration);
  // Two swings at unrelated rates: it rattles rather than sways, and plays the same every time.
  const float a = strength_ * fade;
  // Set before the time advances, so the first update draws at full strength and `fade` is never
  // taken from a negative `left_`.
  cam->shake = {a * std::sin(kTwoPi * frequency * phase_), 0.8f * a * std::sin(kTwoPi * frequency * 1.37f * phase_ + 1.7f)};
  const float dt = Time::unscaledDeltaTime();
  phase_ += dt;
  left_ -= dt;
}

void ScreenShake::OnDisable() {
  left_ = 0;
  if (cam) cam->shake = {};
}

// ---- squash and stretch ---------------------------------------------------------------------

void SpriteSquash::Start() { sr = GetComponent<SpriteRenderer>(); }

void SpriteSquash::Squash(float amount) {
  amount_ = amount;
  left_ = duration;
  Apply(amount_);
}

void SpriteSquash::Apply(float amount) {
  if (!sr) return;
  const float sy = 1 - amount;
  sr->drawScale = {1 + amount, sy};
  // A squash of 0.25 draws 0.75 high; with `feetBelow` 0.625 the feet would rise by 0.15625, so
  // the sprite is drawn that much lower.
  sr->drawOffset = {0, feetBelow * (sy - 1)};  // the feet stay where they are
}

void SpriteSquash::Update() {
  if (left_ <= 0) return;
  left_ -= Time::unscaledDeltaTime();
  if (left_ <= 0 || duration <= 0) {
    left_ = 0;
    Apply(0);
    return;
  }
  const float k = left_ / duration;
  // Squared, so it springs back fast and settles gently: at half time a quarter is left.
  Apply(amount_ * k * k);
}

void SpriteSquash::OnDisable() {
  left_ = 0;
  Apply(0);
}

// ---- hit flash ------------------------------------------------------------------------------

void HitFlash::Start() { sr = GetComponent<SpriteRenderer>(); }

void HitFlash::Flash() {
  left_ = duration;
  if (sr && duration > 0) sr->fill = Color{1, 1, 1, 1};  // white from the frame of the hit
}

void HitFlash::Update() {
  if (!sr || left_ <= 0) return;
  // Scaled time, unlike the shake and the squash, so the flash waits while the world stands still.
  left_ -= Time::deltaTime();
  if (left_ <= 0 || duration <= 0) {
    left_ = 0;
    sr->fill.a = 0;
    return;
  }
  // White and plain by turns, starting white.
  const float into = (duration - left_) / duration * std::max(blinks, 1.0f);
  // With 0.3 seconds and 3 blinks, each blink lasts 0.1 seconds and is white for its first half.
  sr->fill = Color{1, 1, 1, into - std::floor(into) < 0.5f ? 1.0f : 0.0f};
}

void HitFlash::OnDisable() {
  left_ = 0;
  if (sr) sr->fill.a = 0;
}

}  // namespace td

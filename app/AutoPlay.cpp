#include "app/AutoPlay.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/RectTransform.h"
#include "game/play/GameCtrl.h"
#include "game/player/PlayerCtrl.h"

namespace td::app {

namespace {

// The player's box (the template's 0.7 x 1.15, 0.05 down): where its feet and front are.
constexpr float kHalfWidth = 0.35f, kFeet = 0.62f;

bool Hazard(const GameObject* go) {
  return go && (go->CompareTag("Enemy") || go->CompareTag("EnemyTo") || go->CompareTag("Water") || go->CompareTag("Boss"));
}

// Solid ground or wall a ray meets, leaving out the player's own colliders.
struct Probe {
  const PhysicsSystem& physics;
  int mask;
  // The first solid hit along the ray, or null; one-way platforms count only as floors.
  const Collider2D* Ray(Vec2 from, Vec2 dir, float distance, bool floor) const {
    const PhysicsSystem::RayHit hit = physics.Raycast(from, dir, distance, mask);
    if (!hit.collider) return nullptr;
    if (hit.collider->oneWay && !floor) return nullptr;
    return hit.collider;
  }
  bool HazardIn(Vec2 centre, Vec2 size) const {
    for (Collider2D* c : physics.OverlapBoxAll(centre, size, 0, mask))
      if (Hazard(c->gameObject())) return true;
    return false;
  }
};

}  // namespace

void AutoPlayer::Press(int holdFrames) {
  input_.SetScripted("Jump", 1);
  holdLeft_ = holdFrames;
}

void AutoPlayer::Release() {
  input_.SetScripted("Horizontal", 0);
  input_.SetScripted("Jump", 0);
  input_.SetScripted("Fire1", 0);
  holdLeft_ = 0;
}

void AutoPlayer::BeforeFrame(Engine& engine) {
  ++frame_;
  GameCtrl* gc = GameCtrl::instance.Get();
  if (gc && gc->LevelCompleted() && finishedFrame_ < 0) finishedFrame_ = frame_;
  // The game-over panel waits above the screen and slides down when the last life is lost.
  if (gc && gc->ui.panelGameOver)
    if (const auto* rt = gc->ui.panelGameOver.Get()->GetComponent<RectTransform>(); rt && rt->anchoredPosition.y < 300)
      gameOver_ = true;
  if (finishedFrame_ >= 0 || gameOver_) {
    Release();
    ++doneFrames_;
    return;
  }
  GameObject* go = engine.FindWithTag("Player");
  PlayerCtrl* pc = go ? go->GetComponent<PlayerCtrl>() : nullptr;
  Rigidbody2D* rb = go ? go->GetComponent<Rigidbody2D>() : nullptr;
  PhysicsSystem* physics = PhysicsSystem::Of(engine);
  if (!pc || !rb || !physics) {
    Release();
    return;
  }
  if (startFrame_ < 0) startFrame_ = frame_;
  const Vec3 at = go->transform()->position();
  const Vec2 p{at.x, at.y}, v = rb->velocity();
  input_.SetScripted("Horizontal", 1);

  // Progress: a respawn puts the player far back, which starts the count again.
  if (p.x > bestX_ + 0.05f || p.x < bestX_ - 3) {
    bestX_ = p.x;
    lastProgress_ = frame_;
  }
  int mask = kAllLayers;
  for (const char* own : {"Player", "PlayerBullet"})
    if (const int l = engine.project().LayerIndex(own); l >= 0) mask &= ~(1 << l);
  const Probe probe{*physics, mask};
  // With the power-up, shoot whatever enemy stands ahead at body height (a tap every 12 frames).
  const bool target = pc->canFire && probe.HazardIn({p.x + 4.5f, p.y + 0.3f}, {8.0f, 2.2f});
  input_.SetScripted("Fire1", target && frame_ % 12 < 2 ? 1.0f : 0.0f);

  if (holdLeft_ > 0) {
    if (--holdLeft_ == 0) {
      input_.SetScripted("Jump", 0);
      releasedAt_ = frame_;
    }
    return;
  }
  if (frame_ - releasedAt_ < 3) return;  // the release must be seen before the next press

  const float feet = p.y - kFeet, front = p.x + kHalfWidth;
  // From just inside the player's front (a ray starting inside a wall would not see it).
  const bool wall =
      probe.Ray({front - 0.1f, feet + 0.25f}, {1, 0}, 0.9f, false) || probe.Ray({front - 0.1f, p.y + 0.3f}, {1, 0}, 0.9f, false);

  if (pc->isGrounded) {
    airJumpUsed_ = false;
    const Collider2D* below = probe.Ray({front + 0.55f, feet + 0.3f}, {0, -1}, 2.6f, true);
    const bool pit = !below || Hazard(below->gameObject());
    const bool danger =
        probe.HazardIn({p.x + 1.7f, p.y}, {2.0f, 1.3f}) || probe.HazardIn({front + 0.8f, feet - 0.4f}, {0.9f, 0.6f});
    const bool stuck = frame_ - lastProgress_ > 40;
    if (wall || pit || danger || stuck) {
      Press(30);
      ++jumps_;
      if (stuck) lastProgress_ = frame_;
    }
    return;
  }
  // In the air, near the top of the jump: a second jump when no ground is in reach ahead.
  if (!airJumpUsed_ && v.y < 0.5f) {
    const Collider2D* ahead = probe.Ray({front + 1.2f, p.y}, {0, -1}, 6.0f, true);
    if (!ahead || Hazard(ahead->gameObject()) || wall) {
      Press(28);
      airJumpUsed_ = true;
      ++doubleJumps_;
    }
  }
}

nlohmann::ordered_json AutoPlayer::Report() const {
  nlohmann::ordered_json r{
      {"finished", finishedFrame_ >= 0}, {"gameOver", gameOver_}, {"jumps", jumps_}, {"doubleJumps", doubleJumps_}};
  r["seconds"] = startFrame_ < 0
                     ? nullptr
                     : nlohmann::ordered_json(double((finishedFrame_ >= 0 ? finishedFrame_ : frame_) - startFrame_) / 60.0);
  return r;
}

}  // namespace td::app

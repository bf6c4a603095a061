#include "game/presentation/Cameras.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/presentation/PlayerView.h"

namespace td {

namespace {

// The nearest place to `at` from which `target` is no more than `zone` away.
float IntoZone(float at, float target, float zone) { return std::clamp(at, target - zone, target + zone); }

// Keeps a view of half-size `half` centred at `at` inside [lo, hi]; a view wider than that is centred.
float IntoBounds(float at, float half, float lo, float hi) {
  if (hi - lo <= 2 * half) return (lo + hi) / 2;
  return std::clamp(at, lo + half, hi - half);
}

}  // namespace

void CameraFollow::Follow(bool x, bool y, float aboveBy) {
  Vec3 c = transform()->position();
  const Vec3 p = player->position();
  if (x && lookAhead != 0) {
    // The running direction is that of the body's motion; standing still keeps the last one.
    const auto* body = player->gameObject()->GetComponent<Rigidbody2D>();
    const float vx = body ? body->velocity().x : 0;
    const float want = vx > 0.01f ? lookAhead : vx < -0.01f ? -lookAhead : lookOffset;
    const float step = lookAheadSpeed > 0 ? lookAheadSpeed * Time::deltaTime() : std::abs(want - lookOffset);
    lookOffset += std::clamp(want - lookOffset, -step, step);
  }
  if (x) c.x = IntoZone(c.x, p.x + (lookAhead != 0 ? lookOffset : 0), deadZoneX);
  if (y && landingView) {
    c.y = LandingHeight(c.y, p, aboveBy);
  } else if (y) {
    c.y = IntoZone(c.y, p.y + aboveBy, deadZoneY);
    // Jumps leave the height alone; standing on a new level brings the camera round to it.
    const auto* pc = player->gameObject()->GetComponent<PlayerView>();
    if (settleSpeedY > 0 && pc && pc->Grounded()) {
      const float step = settleSpeedY * Time::deltaTime();
      c.y += std::clamp(p.y + aboveBy - c.y, -step, step);
    }
  }
  if (keepInBounds) {
    const auto& bounds = gameObject()->engine()->levelBounds();
    const auto* cam = GetComponent<Camera>();
    if (bounds && cam) {
      const Vec2 view = cam->ViewSize();
      if (x) c.x = IntoBounds(c.x, view.x / 2, bounds->minX, bounds->maxX);
      if (y) c.y = IntoBounds(c.y, view.y / 2, bounds->minY, bounds->maxY);
    }
  }
  transform()->SetPosition(c);
}

float CameraFollow::LandingHeight(float at, const Vec3& p, float aboveBy) {
  const GameObject* go = player->gameObject();
  const auto* pc = go->GetComponent<PlayerView>();
  const auto* body = go->GetComponent<Rigidbody2D>();
  const float place = p.y + aboveBy;  // where the camera sits for a player standing still
  if (pc && pc->Grounded()) {
    if (!onGround_) {
      onGround_ = true;
      followingFall_ = false;
      settleFrom_ = at - place;
      settled_ = 0;
    }
    settled_ += Time::deltaTime();
    const float t = settleTime > 0 ? std::min(settled_ / settleTime, 1.0f) : 1.0f;
    return place + settleFrom_ * (1 - t * t * (3 - 2 * t));
  }
  onGround_ = false;
  // Up: a jump from the ground keeps the height unless it goes higher than the dead zone.
  at = std::max(at, place - deadZoneY);
  // Down: once falling below its place the player pulls the camera along, and the lead grows
  // smoothly with the depth fallen so that the camera never jumps.
  const float vy = body ? body->velocity().y : 0;
  if (!followingFall_ && vy < 0 && p.y + aboveBy < at) {
    followingFall_ = true;
    fallFrom_ = at - aboveBy;
  }
  if (followingFall_) {
    float lead = 0;
    if (fallLookDown > 0) {
      const float k = std::clamp((fallFrom_ - p.y) / (2 * fallLookDown), 0.0f, 1.0f);
      lead = fallLookDown * k * k * (3 - 2 * k);
    }
    at = std::min(at, place - lead);
  }
  return at;
}

void CameraCtrl::Update() { Follow(true, followY, yOffset); }

void CameraCtrl1::Update() { Follow(false, true, 0); }

void CameraVertical::Update() { Follow(true, true, yOffset); }

void Parallax::Start() {
  renderer = GetComponent<SpriteRenderer>();  // each renderer owns its material
  renderer.SetLabel("mat");
  playerCtrl = player->GetComponent<PlayerView>();
  playerCtrl.SetLabel("playerCtrl");
}

void Parallax::Update() {
  if (fillView) FillView();
  if (byCamera) {
    if (const Camera* cam = Camera::main()) {
      const float x = cam->transform()->position().x;
      if (lastCameraX) offSetX += (x - *lastCameraX) * perUnit;
      lastCameraX = x;
    }
    renderer->material().SetTextureOffset("_MainTex", {offSetX, 0});
    return;
  }
  if (playerCtrl->Stuck()) return;
  offSetX += Input::GetAxisRaw("Horizontal") * speed;
  if (playerCtrl->LeftPressed())
    offSetX -= speed;
  else if (playerCtrl->RightPressed())
    offSetX += speed;
  renderer->material().SetTextureOffset("_MainTex", {offSetX, 0});
}

void Parallax::FillView() {
  const Camera* cam = Camera::main();
  const Vec3 scale = transform()->lossyScale();
  if (!cam || scale.x == 0) return;
  // Wider screens show more sideways only (the view's height is fixed), so only the width grows,
  // with one unit to spare on each side so a camera step never shows the edge.
  renderer->size.x = std::max(renderer->size.x, (cam->ViewSize().x + 2) / std::abs(scale.x));
}

}  // namespace td

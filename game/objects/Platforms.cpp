/*
 * Moves platforms and drops them. A shuttling platform steps towards one target each frame and
 * swaps it on reaching an end, which works because the last step lands on the target exactly. A
 * falling platform waits out a delay after the player's touch, then turns kinematic off so that
 * physics takes over.
 */
#include "game/objects/Platforms.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Gizmos.h"
#include "engine/render/SpriteRenderer.h"
#include "game/objects/Debris.h"
#include "game/player/Riding.h"

namespace td {

namespace {

// Closer than 0.00001 units counts as the same place.
bool SamePlace(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  // The squares are compared, which saves a root: 0.00001 * 0.00001 = 1e-10.
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

// Never past the target: the last step lands on it exactly.
Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
  const Vec3 d = to - from;
  const float dist = d.Length();
  // With maxStep 0.1, a distance of 0.05 returns `to` itself. The zero test keeps the division
  // below from dividing by zero even when maxStep is negative.
  if (dist <= maxStep || dist == 0) return to;
  return from + d / dist * maxStep;
}

}  // namespace

void PathPlatform::Start() { nextPos = startPos->position(); }

void PathPlatform::Update() {
  const Vec3 p = transform()->position();
  if (SamePlace(p, pos1->position())) {
    nextPos = pos2->position();
    ReachedEnd(true);
  }
  if (SamePlace(p, pos2->position())) {
    nextPos = pos1->position();
    ReachedEnd(false);
  }
  transform()->SetPosition(MoveTowards(p, nextPos, speed * Time::deltaTime()));
}

void PathPlatform::OnDrawGizmos() { Gizmos::DrawLine(pos1->position(), pos2->position()); }

void MovingPlatform1::Start() {
  sr = GetComponent<SpriteRenderer>();
  sr.SetLabel("sr");
  PathPlatform::Start();
}

void MovingPlatform1::ReachedEnd(bool atPos1) { sr->flipX = atPos1; }

void DroppingPlatform::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
}

void DroppingPlatform::OnTriggerEnter2D(Collider2D* other) {
  if (other->gameObject()->CompareTag("PlayerFeet")) Invoke(&DroppingPlatform::StartDropping, droppingDelay);
}

void DroppingPlatform::StartDropping() { rb->SetKinematic(false); }

void SamplePlatform::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
}

void SamplePlatform::OnCollisionEnter2D(const Collision2D& collision) {
  if (collision.CompareTag("Player")) Invoke(&SamplePlatform::StartDropping, droppingDelay);
}

void SamplePlatform::StartDropping() {
  rb->SetKinematic(false);
  auto* doom = GetComponent<DestroyWithDelay>();
  if (!doom) throw MissingReference("platform '" + gameObject()->Path() + "' has no DestroyWithDelay to remove it");
  // Several touches within the delay queue this call several times; the enabled component shows
  // that the removal is already arranged.
  if (doom->IsEnabled()) return;  // already doomed
  doom->SetEnabled(true);
  // The countdown starts with the component, a frame from now, so this runs just before it ends.
  Invoke(&SamplePlatform::ReleaseRiders, doom->delay);
}

void SamplePlatform::ReleaseRiders() { riding::ReleaseRiders(gameObject()); }

}  // namespace td

/*
 * Turns keys and on-screen buttons into the player's velocity, poses, shots and pickups, flies the
 * bullets and passes the button panel's calls on. Update settles the ground state first, since
 * running, jumping and gravity all read it; it then runs, jumps, fires, and last sets gravity and
 * the slope velocity. Jump state carries over between frames, so one press can act late, on
 * landing or when the double jump is ready. With the time scale at 0 nothing moves, and only
 * presses made in a hit-stop are kept. Contacts are sorted by tag and handed to the shared game,
 * effects and audio controllers.
 */
#include "game/player/PlayerCtrl.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Gizmos.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/GameCtrl.h"
#include "game/presentation/AudioCtrl.h"
#include "game/presentation/Feedback.h"
#include "game/presentation/SFXCtrl.h"

namespace td {

// The quoted names are separate from the C++ identifiers: renaming a member here does not rename
// the string it is registered under.
void PlayerCtrl::Describe(Fields<PlayerCtrl>& f) {
  f.field("speedBoost", &PlayerCtrl::speedBoost)
      .field("jumpSpeed", &PlayerCtrl::jumpSpeed)
      .field("isGrounded", &PlayerCtrl::isGrounded)
      .state()
      .field("feet", &PlayerCtrl::feet)
      .field("feetRadius", &PlayerCtrl::feetRadius)
      .field("boxWidth", &PlayerCtrl::boxWidth)
      .field("boxHeight", &PlayerCtrl::boxHeight)
      .field("delayForDoubleJump", &PlayerCtrl::delayForDoubleJump)
      .field("whatIsGround", &PlayerCtrl::whatIsGround)
      .field("leftBulletSpawnPos", &PlayerCtrl::leftBulletSpawnPos)
      .field("rightBulletSpawnPos", &PlayerCtrl::rightBulletSpawnPos)
      .field("leftBullet", &PlayerCtrl::leftBullet)
      .field("rightBullet", &PlayerCtrl::rightBullet)
      .field("sfxOn", &PlayerCtrl::sfxOn)
      .field("canFire", &PlayerCtrl::canFire)
      .field("isJumping", &PlayerCtrl::isJumping)
      .state()
      .field("isStuck", &PlayerCtrl::isStuck)
      .state()
      .field("leftPressed", &PlayerCtrl::leftPressed)
      .state()
      .field("rightPressed", &PlayerCtrl::rightPressed)
      .state()
      .field("coyoteTime", &PlayerCtrl::coyoteTime)
      .field("jumpBufferTime", &PlayerCtrl::jumpBufferTime)
      .field("jumpReleaseCut", &PlayerCtrl::jumpReleaseCut)
      .field("keepEarlyDoubleJump", &PlayerCtrl::keepEarlyDoubleJump)
      .field("airPoses", &PlayerCtrl::airPoses)
      .field("runAccelTime", &PlayerCtrl::runAccelTime)
      .field("runBrakeTime", &PlayerCtrl::runBrakeTime)
      .field("fallGravity", &PlayerCtrl::fallGravity)
      .field("apexGravity", &PlayerCtrl::apexGravity)
      .field("apexSpeed", &PlayerCtrl::apexSpeed)
      .field("maxFallSpeed", &PlayerCtrl::maxFallSpeed)
      .field("stompHitStop", &PlayerCtrl::stompHitStop)
      .method("MobileMoveLeft", &PlayerCtrl::MobileMoveLeft)
      .method("MobileMoveRight", &PlayerCtrl::MobileMoveRight)
      .method("MobileStop", &PlayerCtrl::MobileStop)
      .method("MobileFireBullets", &PlayerCtrl::MobileFireBullets)
      .method("MobileJump", &PlayerCtrl::MobileJump)
      .method("MobileJumpReleased", &PlayerCtrl::MobileJumpReleased);
}

// Update uses these three references without a check, so the object needs all three components.
// The body's gravity scale is read once, before ApplyWeight starts changing it.
void PlayerCtrl::Start() {
  rb = GetComponent<Rigidbody2D>();
  sr = GetComponent<SpriteRenderer>();
  anim = GetComponent<Animator>();
  rb.SetLabel("rb");
  sr.SetLabel("sr");
  anim.SetLabel("anim");
  baseGravityScale_ = rb->gravityScale;
}

// The death hop and anything after it fall with the body's own gravity.
void PlayerCtrl::OnDisable() {
  // If Start never ran, the stored scale is still -1 and the body is left as it is.
  if (Rigidbody2D* body = rb.Get(); body && baseGravityScale_ >= 0) body->gravityScale = baseGravityScale_;
}

void PlayerCtrl::Update() {
  if (Stopped()) {
    // A hit-stop lasts a few frames: what is pressed in it acts when it ends. Presses made
    // while paused must not pile up for the resume.
    if (HitStopped())
      KeepHitStopPresses();
    else
      keptDown_ = keptUp_ = keptFire_ = false;
    return;
  }
  // An angle of 360 degrees is a full turn, so the box at the feet lies unrotated.
  const Vec3 f = feet->position();
  const Collider2D* under = Physics2D::OverlapBox({f.x, f.y}, {boxWidth, boxHeight}, 360.0f, whatIsGround.value);
  // Rising through a one-way platform is not standing on it.
  isGrounded = under && !(under->oneWay && rb->velocity().y > 0.01f);
  // On a slope the feet box can miss the ground under the body's corner: look straight down.
  const bool wasOnSlope = onSlope_;
  // The ray starts 0.1 above the feet and is 0.6 long, so it finds ground down to 0.5 below them.
  // Starting higher keeps ground level with the feet from being missed.
  constexpr float kAbove = 0.1f, kReach = 0.6f;
  const PhysicsSystem::RayHit ground = Physics2D::Raycast({f.x, f.y + kAbove}, {0, -1}, kReach, whatIsGround.value);
  // A normal with y of at least 0.5 allows slopes up to 60 degrees, and the test on x rules out
  // flat ground. Requiring contact now or a slope last frame keeps a player falling past a slope
  // from being caught by it.
  onSlope_ = !isJumping && (isGrounded || wasOnSlope) && ground.collider && ground.normal.y >= 0.5f &&
             std::fabs(ground.normal.x) >= 0.01f;
  groundNormal_ = ground.normal;
  // Measured from the feet, not from the ray's start: a hit at distance 0.35 is a gap of 0.25.
  groundGap_ = ground.collider ? ground.distance - kAbove : -1;
  // Leaving a slope its body corner hovers over the ground it is being pulled down onto.
  if (onSlope_ || (wasOnSlope && !isJumping && groundGap_ >= 0 && groundGap_ < 0.3f)) isGrounded = true;
  // Must come after the last change to isGrounded, because it compares the result with the
  // previous frame to detect a landing.
  TrackGround();

  // Taken before the first SetVelocity of the frame, since RampedRun steps from it however often
  // the run is set below.
  runFrom_ = rb->velocity().x;
  const float v = Input::GetAxisRaw("Horizontal") * static_cast<float>(speedBoost);
  if (v != 0)
    MoveHorizontal(v);
  else
    StopMoving();
  const bool down = Input::GetButtonDown("Jump") || keptDown_;
  const bool up = Input::GetButtonUp("Jump") || keptUp_;
  const bool fire = Input::GetButtonDown("Fire1") || keptFire_;
  // Let go and pressed again during a hit-stop: held now means the release came first.
  const bool releaseFirst = keptDown_ && keptUp_ && Input::GetButton("Jump");
  // Cleared before they are acted on, so a press from a hit-stop counts for a single frame.
  keptDown_ = keptUp_ = keptFire_ = false;
  if (releaseFirst) ReleaseJump();
  if (down)
    Jump();
  else
    TakeBufferedJump();
  // In the usual order the release comes after the press, so a tap that fits into one frame still
  // starts a jump and is then marked as let go early.
  if (up && !releaseFirst) ReleaseJump();
  if (fire) FireBullets();
  ShowFalling();
  if (leftPressed) MoveHorizontal(static_cast<float>(-speedBoost));
  // With both buttons held the right one wins, because it writes the velocity last.
  if (rightPressed) MoveHorizontal(static_cast<float>(speedBoost));
  // After the button moves, because those can put the running pose back on a player who has walked
  // off an edge.
  ShowAirPose();
  // Sets the gravity scale that FollowSlope reads next, so the two must stay in this order.
  ApplyWeight();
  // Skipped during a jump, as it would overwrite the upward speed with the slope's.
  if (!isJumping) FollowSlope(wasOnSlope);
}

// On a slope the run goes along the surface and standing is still: the velocity follows the
// slope, with this step's gravity taken back out, so the player neither slides nor hops.
void PlayerCtrl::FollowSlope(bool wasOnSlope) {
  if (onSlope_) {
    const PhysicsSystem* physics = PhysicsSystem::Of(*gameObject()->engine());
    // The speed that gravity takes away in one physics step, positive when gravity points down.
    // Adding it to the velocity cancels that step's pull.
    const float gravityStep = physics ? -physics->gravity().y * rb->gravityScale * Engine::kFixedStep : 0;
    // Rise per unit of run: a normal of (-0.6, 0.8) gives 0.75, so running right at 5 needs an
    // upward speed of 3.75.
    const float slope = -groundNormal_.x / groundNormal_.y;
    // A box stands on a slope on its uphill corner: its middle is this far above the surface.
    const float rest = 0.5f * boxWidth * std::fabs(slope);
    const float gap = groundGap_ - rest > 0.05f ? groundGap_ - rest : 0.0f;  // beyond the contact skin
    const float vx = rb->velocity().x;
    // Dividing the gap by the step length gives the speed that closes it in one physics step.
    // Standing still with no gap leaves just the gravity step, which gravity then cancels.
    rb->SetVelocity({vx, vx * slope + gravityStep - gap / Engine::kFixedStep});
  } else if (wasOnSlope && groundGap_ >= 0) {
    // Off a slope onto flat ground: no climb carried over its top, down onto the flat at once.
    rb->SetVelocity({rb->velocity().x, std::min(rb->velocity().y, 0.0f) - groundGap_ / Engine::kFixedStep});
  }
}

void PlayerCtrl::MoveHorizontal(float playerSpeed) {
  rb->SetVelocity({RampedRun(playerSpeed), rb->velocity().y});
  // The sprite faces the way of the input, even while the body still brakes from the other
  // direction. A speed of 0 keeps the last facing.
  if (playerSpeed < 0)
    sr->flipX = true;
  else if (playerSpeed > 0)
    sr->flipX = false;
  if (!isJumping) ShowPose(PlayerPose::Run);
}

void PlayerCtrl::StopMoving() {
  rb->SetVelocity({RampedRun(0), rb->velocity().y});
  if (!isJumping) ShowPose(PlayerPose::Idle);
}

void PlayerCtrl::ShowFalling() {
  if (rb->velocity().y < 0) ShowPose(PlayerPose::Fall);
}

void PlayerCtrl::Jump() {
  // Worked out once, up front: JumpStarted ends the coyote allowance, so asking again below could
  // spend the double jump on the same press.
  const bool fromGround = isGrounded || CoyoteJumpAllowed();
  if (fromGround) {
    isJumping = true;
    if (!isGrounded) rb->SetVelocity({rb->velocity().x, 0});  // a late jump starts from rest, like one from the edge
    rb->AddForce({0, jumpSpeed});
    ShowPose(PlayerPose::Jump);
    AudioCtrl::instance->PlayerJump(transform()->position());
    // The double jump opens only after this delay, 0.2 seconds by default; until then a second
    // press goes to KeepPress.
    Invoke(&PlayerCtrl::EnableDoubleJump, delayForDoubleJump);
    JumpStarted(true);
  }
  if (canDoubleJump && !fromGround) {
    // Clears the sideways speed too, so the air jump has the same strength whether the player was
    // rising or falling.
    rb->SetVelocity({0, 0});
    rb->AddForce({0, jumpSpeed});
    ShowPose(PlayerPose::Jump);
    AudioCtrl::instance->PlayerJump(transform()->position());
    canDoubleJump = false;
    JumpStarted(false);
    // The press has been used; going on would store it again as one that did nothing.
    return;
  }
  if (!fromGround) KeepPress();
}

// Called by the timer set in Jump. An early press kept by KeepPress is spent here, and dropped
// without a jump if the player is back on the ground.
void PlayerCtrl::EnableDoubleJump() {
  canDoubleJump = true;
  if (!earlyDoubleJumpPress) return;
  earlyDoubleJumpPress = false;
  if (!isGrounded) Jump();
}

// ---- feel -----------------------------------------------------------------------------------

void PlayerCtrl::TrackGround() {
  if (isGrounded) {
    // Only the change from air to ground counts. In the frames right after take-off the feet can
    // still touch the ground, and clearing leftGroundByJump then would allow a coyote jump on top
    // of the real one.
    if (!wasGrounded) {  // landed
      leftGroundByJump = false;
      jumpHeld_ = releasedEarly_ = false;
      Feedback::Landed(gameObject(), fallSpeed_);
    }
    lastGroundedTime = Time::time();
  }
  // Written after the landing is reported, because Landed needs the speed from the last frame in
  // the air.
  fallSpeed_ = isGrounded ? 0 : std::max(0.0f, -rb->velocity().y);
  wasGrounded = isGrounded;
}

// Only for walking off an edge, not after a jump. With coyoteTime at 0.1 and the ground left at
// 2.00, a press at 2.08 jumps and one at 2.15 does not.
bool PlayerCtrl::CoyoteJumpAllowed() const {
  return coyoteTime > 0 && !isGrounded && !leftGroundByJump && Time::time() - lastGroundedTime <= coyoteTime + kTimeEpsilon;
}

void PlayerCtrl::JumpStarted(bool fromGround) {
  Feedback::TookOff(gameObject());
  // Both kept presses are dropped, so one press cannot cause two jumps.
  pressKept = false;
  earlyDoubleJumpPress = false;
  riseCuttable = true;
  jumpHeld_ = true;
  releasedEarly_ = false;
  // The times below belong to ground jumps: KeepPress measures the wait for the double jump from
  // them.
  if (!fromGround) return;
  leftGroundByJump = true;
  lastGroundJumpTime = Time::time();
}

// A press that did nothing: kept for the landing, or for the moment the double jump is ready.
void PlayerCtrl::KeepPress() {
  const double now = Time::time();
  if (jumpBufferTime > 0) {
    pressKept = true;
    pressTime = now;
  }
  // Holds only while the delay from a ground jump is still running, since that is when
  // EnableDoubleJump is due. The press may also be kept for landing; whichever comes first uses
  // it.
  if (keepEarlyDoubleJump && leftGroundByJump && !canDoubleJump && now - lastGroundJumpTime < delayForDoubleJump)
    earlyDoubleJumpPress = true;
}

void PlayerCtrl::TakeBufferedJump() {
  if (!pressKept) return;
  // With jumpBufferTime at 0.1, a press at 3.00 jumps on a landing at 3.07 and is forgotten at
  // 3.12.
  if (Time::time() - pressTime > jumpBufferTime + kTimeEpsilon)
    pressKept = false;
  else if (isGrounded)
    Jump();
}

void PlayerCtrl::ReleaseJump() {
  if (jumpHeld_) releasedEarly_ = true;  // heavier from here if still rising
  jumpHeld_ = false;
  if (jumpReleaseCut <= 0 || !riseCuttable) return;
  // One cut per jump, used up even if the player is already falling.
  riseCuttable = false;
  const Vec2 v = rb->velocity();
  // A rise of 8 with a cut of 0.4 becomes 4.8. Capping the share at 1 stops the cut from turning
  // the rise into a fall.
  if (v.y > 0) rb->SetVelocity({v.x, v.y * (1 - std::min(jumpReleaseCut, 1.0f))});
}

void PlayerCtrl::ShowAirPose() {
  if (!airPoses || isGrounded) return;
  const auto pose = static_cast<PlayerPose>(anim->GetInteger("State"));
  // Replaces only the two ground poses, so other poses set elsewhere stay.
  if (pose == PlayerPose::Idle || pose == PlayerPose::Run) ShowPose(rb->velocity().y > 0 ? PlayerPose::Jump : PlayerPose::Fall);
}

// On the ground the run speeds up and slows down over its ramp times; in the air it answers at
// once. Every move of a frame steps from the velocity the frame began with, so the keys and the
// on-screen buttons together make one step.
float PlayerCtrl::RampedRun(float target) const {
  if (!isGrounded) return target;
  const float from = runFrom_;
  // Speeding up means moving away from rest or faster the same way. Turning round counts as
  // braking until the speed passes zero.
  const bool speedingUp = target != 0 && (from == 0 || (from > 0) == (target > 0)) && std::fabs(target) > std::fabs(from);
  const float ramp = speedingUp ? runAccelTime : runBrakeTime;
  if (ramp <= 0 || speedBoost <= 0) return target;
  // At a speedBoost of 5, a ramp of 0.1 and a frame of 0.02 seconds the step is 1, so a full run
  // takes five frames. The clamp below prevents overshooting the target.
  const float step = static_cast<float>(speedBoost) / ramp * Time::deltaTime();
  return from < target ? std::min(from + step, target) : std::max(from - step, target);
}

float PlayerCtrl::GravityFactor() const {
  if (isGrounded) return 1;
  const float vy = rb->velocity().y;
  // Tested before falling, so the hang also covers the first moments of descent. An apexSpeed of 0
  // turns it off, and letting go of Jump ends it.
  if (jumpHeld_ && std::fabs(vy) < apexSpeed) return apexGravity;  // the hang at the top
  if (vy < 0 || releasedEarly_) return fallGravity;
  return 1;
}

// Gravity for the next step, and the fall held to its limit (the step's own gravity included).
void PlayerCtrl::ApplyWeight() {
  if (baseGravityScale_ < 0) return;
  // Built from the stored scale, not the current one, or the factor would multiply up frame after
  // frame.
  const float scale = baseGravityScale_ * GravityFactor();
  if (rb->gravityScale != scale) rb->gravityScale = scale;
  if (maxFallSpeed <= 0 || isGrounded) return;
  const PhysicsSystem* physics = PhysicsSystem::Of(*gameObject()->engine());
  const float gravityStep = physics ? -physics->gravity().y * scale * Engine::kFixedStep : 0;
  const Vec2 v = rb->velocity();
  // With a limit of 10 and a gravity step of 0.4 the velocity is set to -9.6, and the next step
  // brings it to exactly -10.
  if (v.y - gravityStep < -maxFallSpeed) rb->SetVelocity({v.x, -maxFallSpeed + gravityStep});
}

bool PlayerCtrl::HitStopped() const { return GameCtrl::instance && GameCtrl::instance->HitStopping(); }

void PlayerCtrl::KeepHitStopPresses() {
  // Or-ed together, so a press seen in one frame of the hit-stop is not lost in the next.
  keptDown_ |= Input::GetButtonDown("Jump");
  keptUp_ |= Input::GetButtonUp("Jump");
  keptFire_ |= Input::GetButtonDown("Fire1");
}

void PlayerCtrl::FireBullets() {
  if (!canFire) return;
  // Facing picks both the bullet template and its spawn point.
  if (sr->flipX) gameObject()->engine()->Instantiate(leftBullet.name, leftBulletSpawnPos->position());
  if (!sr->flipX) gameObject()->engine()->Instantiate(rightBullet.name, rightBulletSpawnPos->position());
  AudioCtrl::instance->FireBullets(transform()->position());
}

void PlayerCtrl::MobileMoveLeft() { leftPressed = true; }
void PlayerCtrl::MobileMoveRight() { rightPressed = true; }
// Not held back while the game stands still, so a finger lifted during a pause does not leave the
// player running afterwards.
void PlayerCtrl::MobileStop() {
  leftPressed = false;
  rightPressed = false;
  StopMoving();
}
void PlayerCtrl::MobileFireBullets() {
  if (!Stopped())
    FireBullets();
  else if (HitStopped())
    keptFire_ = true;
}
void PlayerCtrl::MobileJump() {
  if (!Stopped())
    Jump();
  else if (HitStopped())
    keptDown_ = true;
}
// True for a pause and a hit-stop alike; HitStopped tells them apart.
bool PlayerCtrl::Stopped() const { return gameObject()->engine()->timeScale() == 0; }
void PlayerCtrl::MobileJumpReleased() {
  if (!Stopped())
    ReleaseJump();
  else if (HitStopped())
    keptUp_ = true;
}

// Looks the component up itself when Start has not filled the reference yet, so others may ask
// early. Pose does the same.
bool PlayerCtrl::FacingLeft() const {
  const SpriteRenderer* s = sr.Get() ? sr.Get() : GetComponent<SpriteRenderer>();
  return s && s->flipX;
}

void PlayerCtrl::ShowPose(PlayerPose pose) { anim->SetInteger("State", static_cast<int>(pose)); }

PlayerPose PlayerCtrl::Pose() const {
  const Animator* a = anim.Get() ? anim.Get() : GetComponent<Animator>();
  return a ? static_cast<PlayerPose>(a->GetInteger("State")) : PlayerPose::Idle;
}

void PlayerCtrl::OnDrawGizmos() {
  if (feet) Gizmos::DrawWireCube(feet->position(), {boxWidth, boxHeight, 0}, {1, 1, 0, 1});
}

void PlayerCtrl::OnCollisionEnter2D(const Collision2D& other) {
  GameObject* o = other.gameObject;
  if (o->CompareTag("Enemy")) {
    GameCtrl::instance->PlayerDiedAnimation(gameObject());
    AudioCtrl::instance->PlayerDied(transform()->position());
  }
  if (o->CompareTag("BigCoin")) {
    GameCtrl::instance->UpdateCoinCount();
    SFXCtrl::instance->ShowBulletSparkle(o->transform()->position());
    gameObject()->engine()->Destroy(o);
    GameCtrl::instance->UpdateScore(GameCtrl::Item::BigCoin);
    AudioCtrl::instance->CoinPickup(transform()->position());
  }
}

void PlayerCtrl::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  const std::string& tag = o->tag;
  if (tag == "Coin") {
    if (sfxOn) SFXCtrl::instance->ShowCoinSparkle(o->transform()->position());
    GameCtrl::instance->UpdateCoinCount();
    GameCtrl::instance->UpdateScore(GameCtrl::Item::Coin);
    AudioCtrl::instance->CoinPickup(transform()->position());
  } else if (tag == "Water") {
    SFXCtrl::instance->ShowSplash(o->transform()->position());
    AudioCtrl::instance->WaterSplash(transform()->position());
  } else if (tag == "Powerup_Bullet") {
    canFire = true;
    // Copied before the pickup is destroyed, because the sparkle is shown afterwards.
    const Vec3 at = o->transform()->position();
    AudioCtrl::instance->PowerUp(transform()->position());
    gameObject()->engine()->Destroy(o);
    if (sfxOn) SFXCtrl::instance->ShowBulletSparkle(at);
  } else if (tag == "Enemy") {
    GameCtrl::instance->PlayerDiedAnimation(gameObject());
    AudioCtrl::instance->PlayerDied(transform()->position());
    // The solid contact with an enemy and the "EnemyTo" trigger end the run without stopping the
    // vertical camera.
    GameCtrl::instance->StopVerticalCamera(gameObject());
  } else if (tag == "BossKey") {
    GameCtrl::instance->ShowLever();
  } else if (tag == "CoinToZero") {
    GameCtrl::instance->UpdateCoinCountToZero();
  } else if (tag == "EnemyTo") {
    GameCtrl::instance->PlayerDiedAnimation(gameObject());
    AudioCtrl::instance->PlayerDied(transform()->position());
  }
}

void PlayerBulletCtrl::Start() {
  rb = GetComponent<Rigidbody2D>();
  rb.SetLabel("rb");
}

// Set again every frame, so gravity or a bump does not bend the flight for long.
void PlayerBulletCtrl::Update() { rb->SetVelocity(velocity); }

// Solid contact destroys the bullet, except with the player, who may be touching it as it is
// fired.
void PlayerBulletCtrl::OnCollisionEnter2D(const Collision2D& other) {
  if (other.gameObject->CompareTag("Enemy")) {
    GameCtrl::instance->BulletHitEnemy(other.gameObject->transform());
    gameObject()->engine()->Destroy(gameObject());
  } else if (!other.gameObject->CompareTag("Player")) {
    gameObject()->engine()->Destroy(gameObject());
  }
}

void PlayerBulletCtrl::OnTriggerEnter2D(Collider2D* other) {
  // Triggers other than enemies, such as coins, let the bullet through.
  if (!other->gameObject()->CompareTag("Enemy")) return;
  GameCtrl::instance->BulletHitEnemy(other->gameObject()->transform());
  gameObject()->engine()->Destroy(gameObject());
}

void MobileUICtrl::Describe(Fields<MobileUICtrl>& f) {
  f.field("player", &MobileUICtrl::player)
      .method("MobileMoveLeft", &MobileUICtrl::MobileMoveLeft)
      .method("MobileMoveRight", &MobileUICtrl::MobileMoveRight)
      .method("MobileStop", &MobileUICtrl::MobileStop)
      .method("MobileFireBullets", &MobileUICtrl::MobileFireBullets)
      .method("MobileJump", &MobileUICtrl::MobileJump)
      .method("MobileJumpReleased", &MobileUICtrl::MobileJumpReleased);
}

void MobileUICtrl::Start() {
  // Looked up once, so the player must be assigned before this runs.
  playerCtrl = player->GetComponent<PlayerCtrl>();
  playerCtrl.SetLabel("playerCtrl");
}
// Only sets the flag; the player's Update does the moving for as long as it stays set.
void MobileUICtrl::MobileMoveLeft() { playerCtrl->leftPressed = true; }
void MobileUICtrl::MobileMoveRight() { playerCtrl->rightPressed = true; }
void MobileUICtrl::MobileStop() {
  playerCtrl->leftPressed = false;
  playerCtrl->rightPressed = false;
  playerCtrl->StopMoving();
}
// Firing and jumping go through the player's own methods, which decide what a press does during a
// pause or hit-stop.
void MobileUICtrl::MobileFireBullets() { playerCtrl->MobileFireBullets(); }
void MobileUICtrl::MobileJump() { playerCtrl->MobileJump(); }
void MobileUICtrl::MobileJumpReleased() { playerCtrl->MobileJumpReleased(); }

}  // namespace td

#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/TemplateName.h"
#include "engine/physics/Physics2D.h"
#include "game/presentation/PlayerView.h"

namespace td {

class Rigidbody2D;
class SpriteRenderer;
class Animator;

// The player character: ground test, input, running, jumping, double jumping and shooting.
class PlayerCtrl : public PlayerView {
  TD_COMPONENT(PlayerCtrl)
  int speedBoost = 5;
  float jumpSpeed = 600;
  bool isGrounded = false;
  Ref<Transform> feet;
  float feetRadius = 0.1f;
  float boxWidth = 0.5f;
  float boxHeight = 0.1f;
  float delayForDoubleJump = 0.2f;
  LayerMaskField whatIsGround;
  Ref<Transform> leftBulletSpawnPos;
  Ref<Transform> rightBulletSpawnPos;
  TemplateName leftBullet;
  TemplateName rightBullet;
  bool sfxOn = true;
  bool canFire = false;
  bool isJumping = false;
  bool isStuck = false;
  bool leftPressed = false;
  bool rightPressed = false;
  // Feel settings: 0 or false gives the plain controls.
  float coyoteTime = 0;              // seconds after leaving the ground that a jump still counts as from the ground
  float jumpBufferTime = 0;          // seconds a press that did nothing is kept, to jump on landing
  float jumpReleaseCut = 0;          // share of the upward speed taken away when Jump is let go while rising (0..1)
  bool keepEarlyDoubleJump = false;  // a press before the double jump is ready acts the moment it is
  bool airPoses = false;             // no standing or running pose while off the ground
  float runAccelTime = 0;            // seconds from standing to a full run on the ground
  float runBrakeTime = 0;            // seconds from a full run to standing on the ground
  float fallGravity = 1;             // gravity times this while falling, or rising after Jump was let go
  float apexGravity = 1;             // gravity times this near the top of a jump while Jump is held
  float apexSpeed = 0;               // vertical speed under which a held jump is near its top
  float maxFallSpeed = 0;            // fastest fall (0: no limit)
  float stompHitStop = 0;            // seconds the world stands still when the player stomps an enemy

  static void Describe(Fields<PlayerCtrl>& f);

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDrawGizmos() override;
  void OnCollisionEnter2D(const Collision2D& other) override;
  void OnTriggerEnter2D(Collider2D* other) override;

  void MoveHorizontal(float playerSpeed);
  void StopMoving();
  void ShowFalling();
  void Jump();
  void EnableDoubleJump();
  void FireBullets();
  void MobileMoveLeft();
  void MobileMoveRight();
  void MobileStop();
  void MobileFireBullets();
  void MobileJump();
  void MobileJumpReleased();

  bool CanDoubleJump() const { return canDoubleJump; }
  // The game stands still (paused): presses are not taken.
  bool Stopped() const;

  // What the cameras, the ghost and the level controller read.
  bool Grounded() const override { return isGrounded; }
  bool Stuck() const override { return isStuck; }
  void SetStuck() override { isStuck = true; }
  bool LeftPressed() const override { return leftPressed; }
  bool RightPressed() const override { return rightPressed; }
  PlayerPose Pose() const override;
  bool FacingLeft() const override;
  float StompHitStop() const override { return stompHitStop; }

  // Gravity's share for this frame from the feel settings (1 on the ground and with them off).
  float GravityFactor() const;

 private:
  void FollowSlope(bool wasOnSlope);
  void ShowPose(PlayerPose pose);
  bool onSlope_ = false;  // standing or running on a slope this frame
  Vec2 groundNormal_;     // of the ground under the feet, when onSlope_
  float groundGap_ = -1;  // from the feet down to the ground below (-1: none in reach)

  Ref<Rigidbody2D> rb;
  Ref<SpriteRenderer> sr;
  Ref<Animator> anim;
  bool canDoubleJump = false;

  // Feel: what the jump remembers between frames.
  void TrackGround();
  bool CoyoteJumpAllowed() const;
  void JumpStarted(bool fromGround);
  void KeepPress();
  void TakeBufferedJump();
  void ReleaseJump();
  void ShowAirPose();
  float RampedRun(float target) const;
  void ApplyWeight();
  void KeepHitStopPresses();
  bool HitStopped() const;
  float runFrom_ = 0;            // the horizontal velocity this frame started with
  float baseGravityScale_ = -1;  // the body's own gravity scale (-1: not read yet)
  bool jumpHeld_ = false;        // Jump still held since the jump began
  bool releasedEarly_ = false;   // Jump let go while this jump was still rising
  bool keptDown_ = false, keptUp_ = false, keptFire_ = false;  // presses made during a hit-stop
  double lastGroundedTime = -1e9;
  double lastGroundJumpTime = -1e9;
  double pressTime = -1e9;
  bool wasGrounded = false;
  bool leftGroundByJump = false;
  bool pressKept = false;
  bool earlyDoubleJumpPress = false;
  bool riseCuttable = false;
  float fallSpeed_ = 0;  // downward speed at the last frame in the air, for the landing's feedback
};

// Keeps a bullet flying straight and reports the enemy it hits.
class PlayerBulletCtrl : public Behaviour {
  TD_COMPONENT(PlayerBulletCtrl)
  Vec2 velocity{12, 0};
  static void Describe(Fields<PlayerBulletCtrl>& f) { f.field("velocity", &PlayerBulletCtrl::velocity); }
  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& other) override;
  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  Ref<Rigidbody2D> rb;
};

// The on-screen control panel: its buttons reach the player through these operations.
class MobileUICtrl : public Behaviour {
  TD_COMPONENT(MobileUICtrl)
  Ref<GameObject> player;
  static void Describe(Fields<MobileUICtrl>& f);

  void Start() override;
  void MobileMoveLeft();
  void MobileMoveRight();
  void MobileStop();
  void MobileFireBullets();
  void MobileJump();
  void MobileJumpReleased();

 private:
  Ref<PlayerCtrl> playerCtrl;
};

}  // namespace td

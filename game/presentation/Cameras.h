#pragma once
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {

class PlayerView;
class SpriteRenderer;

// What the three camera rules share: whom they follow, how far above (CameraVertical), and the
// feel settings, whose 0 or false give the plain rule.
class CameraFollow : public Behaviour {
 public:
  Ref<Transform> player;
  float yOffset = 0;
  float deadZoneX = 0;       // half-width of the box the player moves in before the camera follows sideways
  float deadZoneY = 0;       // half-height of that box, for up and down
  float lookAhead = 0;       // how far the camera looks ahead of the player in the running direction
  float lookAheadSpeed = 0;  // units a second the look-ahead point moves by when the direction turns; 0: at once
  bool followY = false;      // CameraCtrl also follows up and down, `yOffset` above the player
  float settleSpeedY =
      0;  // units a second the height returns to the player's inside the dead zone while the player stands on ground
  bool keepInBounds = false;  // the view stays inside the level's map
  // The landing stays in view: in the air the height holds until the player rises deadZoneY above
  // its place or falls below it (then the camera follows at once, leading the fall by up to
  // fallLookDown); on the ground it comes round to the player's height in settleTime seconds.
  bool landingView = false;
  float fallLookDown = 0;
  float settleTime = 0;
  template <class T>
  static void DescribeFollow(Fields<T>& f) {
    f.field("player", &T::player)
        .field("yOffset", &T::yOffset)
        .field("deadZoneX", &T::deadZoneX)
        .field("deadZoneY", &T::deadZoneY)
        .field("lookAhead", &T::lookAhead)
        .field("lookAheadSpeed", &T::lookAheadSpeed)
        .field("followY", &T::followY)
        .field("settleSpeedY", &T::settleSpeedY)
        .field("keepInBounds", &T::keepInBounds)
        .field("landingView", &T::landingView)
        .field("fallLookDown", &T::fallLookDown)
        .field("settleTime", &T::settleTime);
  }
  float LookAheadOffset() const { return lookOffset; }

 protected:
  // Moves the camera after the player on the axes asked for; the other axes stay as they are.
  void Follow(bool x, bool y, float aboveBy);

 private:
  float LandingHeight(float at, const Vec3& p, float aboveBy);
  float lookOffset = 0;
  // landingView: the last frame's ground contact, the settle under way and the fall being followed.
  bool onGround_ = false;
  float settleFrom_ = 0;  // the camera's height above its place for the player at the landing
  float settled_ = 0;     // seconds since the landing
  bool followingFall_ = false;
  float fallFrom_ = 0;  // the player's height where the camera began to follow the fall
};

// Follows the player sideways; height and depth stay as placed.
class CameraCtrl : public CameraFollow {
  TD_COMPONENT(CameraCtrl)
  static void Describe(Fields<CameraCtrl>& f) { DescribeFollow(f); }
  void Update() override;
};

// Follows the player up and down only.
class CameraCtrl1 : public CameraFollow {
  TD_COMPONENT(CameraCtrl1)
  static void Describe(Fields<CameraCtrl1>& f) { DescribeFollow(f); }
  void Update() override;
};

// Follows the player on both axes, `yOffset` above it.
class CameraVertical : public CameraFollow {
  TD_COMPONENT(CameraVertical)
  static void Describe(Fields<CameraVertical>& f) { DescribeFollow(f); }
  void Update() override;
};

// Scrolls the background picture with the player's movement input, or (byCamera) with the main
// camera's movement, so a paused game or a panel holds it still and the frame rate cannot speed it.
class Parallax : public Behaviour {
  TD_COMPONENT(Parallax)
  Ref<GameObject> player;
  float speed = 0.002f;
  bool fillView = false;  // a tiled background widens to cover the main camera's view, for any screen shape
  bool byCamera = false;
  float perUnit = 0.024f;  // with byCamera: offset a world unit the camera moves (`speed` at a 5 u/s run, 60 frames a second)
  static void Describe(Fields<Parallax>& f) {
    f.field("player", &Parallax::player)
        .field("speed", &Parallax::speed)
        .field("fillView", &Parallax::fillView)
        .field("byCamera", &Parallax::byCamera)
        .field("perUnit", &Parallax::perUnit);
  }
  void Start() override;
  void Update() override;
  float OffSetX() const { return offSetX; }

 private:
  void FillView();
  float offSetX = 0;
  std::optional<float> lastCameraX;  // byCamera: where the camera was at the last frame
  Ref<SpriteRenderer> renderer;
  Ref<PlayerView> playerCtrl;
};

}  // namespace td

#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/player/PlayerCtrl.h"

namespace td {

class SpriteRenderer;

// What the three camera rules share: whom they follow, and how far above (CameraVertical).
class CameraFollow : public Behaviour {
 public:
  Ref<Transform> player;
  float yOffset = 0;
  template <class T>
  static void DescribeFollow(Fields<T>& f) {
    f.field("player", &T::player).field("yOffset", &T::yOffset);
  }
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

// Scrolls the background picture with the player's movement input.
class Parallax : public Behaviour {
  TD_COMPONENT(Parallax)
  Ref<GameObject> player;
  float speed = 0.002f;
  static void Describe(Fields<Parallax>& f) { f.field("player", &Parallax::player).field("speed", &Parallax::speed); }
  void Start() override;
  void Update() override;
  float OffSetX() const { return offSetX; }

 private:
  float offSetX = 0;
  Ref<SpriteRenderer> renderer;
  Ref<PlayerCtrl> playerCtrl;
};

}  // namespace td

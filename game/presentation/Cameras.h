#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/player/PlayerCtrl.h"

namespace td {

class SpriteRenderer;

// Follows the player sideways; height and depth stay as placed.
class CameraCtrl : public Behaviour {
  TD_COMPONENT(CameraCtrl)
  Ref<Transform> player;
  float yOffset = 0;
  static void Describe(Fields<CameraCtrl>& f) { f.field("player", &CameraCtrl::player).field("yOffset", &CameraCtrl::yOffset); }
  void Update() override;
};

// Follows the player up and down only.
class CameraCtrl1 : public Behaviour {
  TD_COMPONENT(CameraCtrl1)
  Ref<Transform> player;
  float yOffset = 0;
  static void Describe(Fields<CameraCtrl1>& f) { f.field("player", &CameraCtrl1::player).field("yOffset", &CameraCtrl1::yOffset); }
  void Update() override;
};

// Follows the player on both axes, `yOffset` above it.
class CameraVertical : public Behaviour {
  TD_COMPONENT(CameraVertical)
  Ref<Transform> player;
  float yOffset = 0;
  static void Describe(Fields<CameraVertical>& f) {
    f.field("player", &CameraVertical::player).field("yOffset", &CameraVertical::yOffset);
  }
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

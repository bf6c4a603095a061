#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"

namespace td {

// How a picked-up coin leaves: gone at once, or flying to the coin counter.
enum class CoinFX : int32_t { Vanish = 0, Fly = 1 };
template <>
struct EnumNames<CoinFX> {
  static constexpr std::array<std::pair<std::string_view, CoinFX>, 2> values{{{"Vanish", CoinFX::Vanish}, {"Fly", CoinFX::Fly}}};
};

// A coin: after the player touches it (the player counts it), it vanishes or flies to the
// coin counter on screen. Its Update is called only while it flies: Start takes it out of the
// Update pass and the pick-up puts it back.
class CoinCtrl : public Behaviour {
  TD_COMPONENT(CoinCtrl)
  using CoinFX = td::CoinFX;
  CoinFX coinFX = CoinFX::Vanish;
  float speed = 0.25f;
  bool startFlying = false;
  static void Describe(Fields<CoinCtrl>& f) {
    f.field("coinFX", &CoinCtrl::coinFX).field("speed", &CoinCtrl::speed).field("startFlying", &CoinCtrl::startFlying).state();
  }
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  // Where the counter is now, in the world: a UI picture is followed where it shows on screen.
  Vec3 TargetPosition() const;

 private:
  Ref<GameObject> coinMeter;
};

// One of the level's three keys; it reports itself.
class KeyCtrl : public Behaviour {
  TD_COMPONENT(KeyCtrl)
  int keyNumber = 0;
  static void Describe(Fields<KeyCtrl>& f) { f.field("keyNumber", &KeyCtrl::keyNumber); }
  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
};

// Removes the coins that fly into it.
class CoinsCollector : public Behaviour {
  TD_COMPONENT(CoinsCollector)
  void OnTriggerEnter2D(Collider2D* other) override;
};

// Empties the coin count when a "CoinToZero" object enters it.
class CoinToZero : public Behaviour {
  TD_COMPONENT(CoinToZero)
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace td

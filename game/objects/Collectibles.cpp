#include "game/objects/Collectibles.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/play/GameCtrl.h"
#include "game/presentation/AudioCtrl.h"
#include "game/presentation/SFXCtrl.h"

namespace td {

void CoinCtrl::Start() {
  startFlying = false;
  SetReceivesUpdates(false);  // nothing to do each frame until the flight begins
  if (coinFX == CoinFX::Fly) {
    // A missing counter goes unnoticed here; TargetPosition throws once the coin starts to fly.
    coinMeter = gameObject()->engine()->Find("img_Coin_Count");
    coinMeter.SetLabel("coinMeter");
  }
}

// Worked out afresh on each call, since the counter is fixed to the screen and its world point
// shifts as the camera moves. The coin's own z is kept so that its depth does not change in
// flight.
Vec3 CoinCtrl::TargetPosition() const {
  GameObject* meter = coinMeter.Get();
  if (!meter) throw MissingReference("missing reference 'coinMeter': no active object named img_Coin_Count");
  Engine& engine = *gameObject()->engine();
  const UISystem* ui = engine.GetSystem<UISystem>();
  Camera* cam = Camera::MainOf(engine);
  if (const RectTransform* rect = meter->GetComponent<RectTransform>(); ui && cam && rect) {
    const auto r = ui->ScreenRectOf(*rect);
    const Vec3 w = cam->ScreenToWorld({r.x + r.w / 2, r.y + r.h / 2});
    return {w.x, w.y, transform()->position().z};
  }
  return meter->transform()->position();
}

void CoinCtrl::Update() {
  if (!startFlying) {
    SetReceivesUpdates(false);
    return;
  }
  const Vec3 p = transform()->position();
  const Vec3 t = TargetPosition();
  // The share of the remaining distance covered per update: at 0.1 a coin 10 units away moves 1,
  // then 0.9, leaving 8.1. The clamp to 1 prevents overshooting.
  const float k = std::clamp(speed, 0.0f, 1.0f);
  transform()->SetPosition(p + (t - p) * k);
}

void CoinCtrl::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag("Player")) return;
  if (coinFX == CoinFX::Vanish) {
    gameObject()->engine()->Destroy(gameObject());
  } else if (coinFX == CoinFX::Fly) {
    gameObject()->layer = 0;
    startFlying = true;
    // Start switched updates off, so without this the coin would never move.
    SetReceivesUpdates(true);
  }
}

// A level with keys to find shows their slots; the others keep the HUD free of them.
void KeyCtrl::Start() {
  if (GameCtrl* level = GameCtrl::instance.Get()) level->ShowKeySlots();
}

void KeyCtrl::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (!o->CompareTag("Player")) return;
  GameCtrl::instance->UpdateKeyCount(keyNumber);
  AudioCtrl::instance->KeyFound(o->transform()->position());
  SFXCtrl::instance->ShowKeySparkle(keyNumber);
  gameObject()->engine()->Destroy(gameObject());
}

// Only coins on their way to the counter: the view passing over a coin still waiting to be
// picked up (a climb, a high shelf) must leave it there.
void CoinsCollector::OnTriggerEnter2D(Collider2D* other) {
  GameObject* coin = other->gameObject();
  if (!coin->CompareTag("Coin")) return;
  const auto* ctrl = coin->GetComponent<CoinCtrl>();
  // A coin with no CoinCtrl has no flight to wait for and is removed at once.
  if (ctrl && !ctrl->startFlying) return;
  gameObject()->engine()->Destroy(coin);
}

void CoinToZero::OnTriggerEnter2D(Collider2D* other) {
  if (other->gameObject()->CompareTag("CoinToZero")) GameCtrl::instance->UpdateCoinCountToZero();
}

}  // namespace td

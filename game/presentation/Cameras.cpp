#include "game/presentation/Cameras.h"

#include "engine/input/InputSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace td {

void CameraCtrl::Update() {
  const Vec3 c = transform()->position();
  transform()->SetPosition({player->position().x, c.y, c.z});
}

void CameraCtrl1::Update() {
  const Vec3 c = transform()->position();
  transform()->SetPosition({c.x, player->position().y, c.z});
}

void CameraVertical::Update() {
  const Vec3 c = transform()->position();
  const Vec3 p = player->position();
  transform()->SetPosition({p.x, p.y + yOffset, c.z});
}

void Parallax::Start() {
  renderer = GetComponent<SpriteRenderer>();  // each renderer owns its material
  renderer.SetLabel("mat");
  playerCtrl = player->GetComponent<PlayerCtrl>();
  playerCtrl.SetLabel("playerCtrl");
}

void Parallax::Update() {
  if (playerCtrl->isStuck) return;
  offSetX += Input::GetAxisRaw("Horizontal") * speed;
  if (playerCtrl->leftPressed) offSetX -= speed;
  else if (playerCtrl->rightPressed) offSetX += speed;
  renderer->material().SetTextureOffset("_MainTex", {offSetX, 0});
}

}  // namespace td

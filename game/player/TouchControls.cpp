/*
 * Decides at Start and on each Update whether the buttons show; without a UISystem only the device
 * type counts.
 */
#include "game/player/TouchControls.h"

#include "engine/platform/Platform.h"
#include "engine/ui/UISystem.h"

namespace td {

void TouchControls::Update() {
  const UISystem* ui = gameObject()->engine()->GetSystem<UISystem>();
  const bool show = platform::Device() == platform::DeviceType::Handheld || (ui && ui->TouchSeen());
  if (buttons->activeSelf() != show) buttons->SetActive(show);
}

}  // namespace td

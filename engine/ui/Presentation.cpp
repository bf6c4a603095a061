#include "engine/ui/Presentation.h"

#include "engine/render/SpriteLibrary.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UISystem.h"

namespace td {

Presentation InstallPresentation(Engine& engine, const std::optional<RenderOptions>& drawing) {
  Presentation p;
  // With a window, the sheets decode on other threads while it and its renderer are made.
  p.sprites = drawing && drawing->window ? SpriteLibrary::InstallDecodingInBackground(engine) : SpriteLibrary::Install(engine);
  p.tweens = TweenSystem::Install(engine);
  p.ui = UISystem::Install(engine);
  if (drawing) p.render = RenderSystem::Install(engine, *drawing);
  p.sprites->FinishLoading();
  if (p.render) p.ui->DrawThrough(*p.render);
  return p;
}

}  // namespace td

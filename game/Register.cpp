#include "game/Register.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/play/GameCtrl.h"
#include "game/state/DataCtrl.h"
#include "game/state/GameDataJson.h"

namespace td::game {

void register_all() {
  RegisterComponent<DataCtrl>();
  RegisterComponent<BtnSaveCtrl>();
  RegisterComponent<RefreshData>();
  RegisterComponent<GameCtrl>();
}

void InstallReportSections(Engine& engine) {
  engine.AddReportSection("record", []() -> Json {
    DataCtrl* store = DataCtrl::instance.Get();
    if (!store || !store->data) return nullptr;
    return Json::parse(GameDataToJson(*store->data).dump());
  });
  engine.AddReportSection("hud", []() -> Json {
    GameCtrl* gc = GameCtrl::instance.Get();
    if (!gc) return nullptr;
    auto text = [](const Ref<Text>& t) -> Json { return t ? Json(t.Get()->text) : Json(); };
    return Json{{"coins", text(gc->ui.txtCoinCount)}, {"score", text(gc->ui.txtScore)}, {"timer", text(gc->ui.txtTimer)}};
  });
}

}  // namespace td::game

/*
 * Connects the game to the engine in two steps. register_all declares the player's options,
 * registers the component types and gives the maps' tile tags their meaning; InstallReportSections
 * adds named sections to an engine's reports. The sections are functions that look up their data
 * anew on every call, so they follow objects and shared instances that come and go. Where the
 * thing described is absent, a section gives null, false, -1 or an empty object instead of
 * failing.
 */
#include "game/Register.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/PlayerOptions.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/tiled/TileTags.h"
#include "game/ads/AdsCtrl.h"
#include "game/enemies/BomberBee.h"
#include "game/enemies/BossOneAI.h"
#include "game/enemies/EnemyHeadCtrl.h"
#include "game/enemies/EnemyPatrol.h"
#include "game/enemies/SimpleMovement.h"
#include "game/enemies/Spawners.h"
#include "game/menus/BtnCtrl.h"
#include "game/menus/Controls.h"
#include "game/menus/Ending.h"
#include "game/menus/LevelCompleteCtrl.h"
#include "game/menus/Navigation.h"
#include "game/menus/Screens.h"
#include "game/menus/Settings.h"
#include "game/objects/Collectibles.h"
#include "game/objects/Debris.h"
#include "game/objects/Platforms.h"
#include "game/objects/Switches.h"
#include "game/play/Assist.h"
#include "game/play/GameCtrl.h"
#include "game/play/Ghost.h"
#include "game/player/PlayerCtrl.h"
#include "game/player/Sensors.h"
#include "game/player/TouchControls.h"
#include "game/presentation/AudioCtrl.h"
#include "game/presentation/Cameras.h"
#include "game/presentation/Feedback.h"
#include "game/presentation/PitShade.h"
#include "game/presentation/SFXCtrl.h"
#include "game/state/BestTimes.h"
#include "game/state/DataCtrl.h"
#include "game/state/GameDataJson.h"
#include "game/state/isFirstTimePlaying.h"

namespace td::game {

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The "language" option is made from this list, so a code added here becomes a choice
// there too.
const std::vector<std::string>& Languages() {
  static const std::vector<std::string> codes{"en", "de", "fr"};
  return codes;
}

void register_all() {
  // Assist: a slower game and deaths that cost no life (game/play/Assist.h); off by default.
  PlayerOptions::Declare("gameSpeed", {"100", "90", "80", "70", "60"}, "100");
  PlayerOptions::Declare("infiniteLives", {"off", "on"}, "off");
  // Choices are strings, and in the declarations written out in this function the default is also
  // the first choice.
  PlayerOptions::Declare("ghost", {"on", "off"}, "on");  // the best run's ghost in a level
  // "auto" goes in first, then the codes in their own order, giving auto, en, de, fr. A separate
  // list is needed because Languages() hands out a const one that holds real languages only.
  std::vector<std::string> languages{"auto"};
  languages.insert(languages.end(), Languages().begin(), Languages().end());
  PlayerOptions::Declare("language", std::move(languages), "auto");
  RegisterComponent<DataCtrl>();
  RegisterComponent<BtnSaveCtrl>();
  RegisterComponent<RefreshData>();
  RegisterComponent<GameCtrl>();
  RegisterComponent<AssistMark>();
  RegisterComponent<GhostCtrl>();
  RegisterComponent<SFXCtrl>();
  RegisterComponent<AudioCtrl>();
  RegisterComponent<PlayerCtrl>();
  RegisterComponent<MobileUICtrl>();
  RegisterComponent<PlayerBulletCtrl>();
  RegisterComponent<TouchControls>();
  RegisterComponent<FeetCtrl>();
  RegisterComponent<HeadCtrl>();
  RegisterComponent<PlayerStuck>();
  RegisterComponent<CameraCtrl>();
  RegisterComponent<CameraCtrl1>();
  RegisterComponent<CameraVertical>();
  // Feedback declares its own options, so a change to their names or choices belongs there.
  Feedback::DeclareOptions();
  RegisterComponent<ScreenShake>();
  RegisterComponent<SpriteSquash>();
  RegisterComponent<HitFlash>();
  RegisterComponent<Parallax>();
  RegisterComponent<PitShade>();
  RegisterComponent<FragmentCtrl>();
  RegisterComponent<DestroyWithDelay>();
  RegisterComponent<GarbageCtrl>();
  RegisterComponent<CoinCtrl>();
  RegisterComponent<KeyCtrl>();
  RegisterComponent<CoinsCollector>();
  RegisterComponent<CoinToZero>();
  RegisterComponent<LevelDone>();
  RegisterComponent<SignCtrl>();
  RegisterComponent<LeverCtrl>();
  RegisterComponent<MovingPlatform>();
  RegisterComponent<MovingPlatform1>();
  RegisterComponent<DroppingPlatform>();
  RegisterComponent<SamplePlatform>();
  RegisterComponent<EnemyPatrol>();
  RegisterComponent<SimpleMovement>();
  RegisterComponent<EnemyHeadCtrl>();
  RegisterComponent<AdsCtrl>();
  RegisterComponent<Monetizer>();
  RegisterComponent<SceneBanner>();
  RegisterComponent<isFirstTimePlaying>();
  RegisterComponent<MenuCtrl>();
  RegisterComponent<SceneChanger>();
  RegisterComponent<LoadingCtrl>();
  RegisterComponent<Router>();
  RegisterComponent<AppClose>();
  RegisterComponent<SettingsCtrl>();
  RegisterComponent<SettingsToggle>();
  RegisterComponent<OptionsCtrl>();
  RegisterComponent<OptionButton>();
  RegisterComponent<BtnCtrl>();
  RegisterComponent<LevelCompleteCtrl>();
  RegisterComponent<EndingCtrl>();
  RegisterComponent<MenuPanel>();
  RegisterComponent<ControlsCtrl>();
  RegisterComponent<PauseInput>();
  RegisterComponent<AutoLoadScene>();
  RegisterComponent<EnemySpawner>();
  RegisterComponent<FishSpawner>();
  RegisterComponent<FishAI>();
  RegisterComponent<BomberBeeAI>();
  RegisterComponent<BeeActivator>();
  RegisterComponent<BossOneAI>();
  RegisterComponent<EnemyBulletCtrl>();

  // What the maps' tile tags mean: water and spikes are hazards the player meets, not ground to
  // stand on; a breakable tile is a crate of its own, built from the crate template.
  TileTags::DeclareHazard("Water");
  TileTags::DeclareHazard("Enemy");
  TileTags::DeclareTemplate("Breakable", "Crate");

  // The player's switches on the Options page.
  PlayerOptions::Declare("hitStop", {"on", "off"}, "on");  // a stomp stands the world still for a moment
}

// The sections that search the scene capture the engine by reference, so it must outlive them.
// Those that read a static instance or shared store capture nothing.
void InstallReportSections(Engine& engine) {
  using OJ = nlohmann::ordered_json;
  engine.AddReportSection("player", [&engine]() -> OJ {
    GameObject* go = engine.FindWithTag("Player");
    // A tagged object without a PlayerCtrl counts as no player: the section is null in both cases.
    PlayerCtrl* pc = go ? go->GetComponent<PlayerCtrl>() : nullptr;
    if (!pc) return nullptr;
    const Vec3 p = go->transform()->position();
    const auto* rb = go->GetComponent<Rigidbody2D>();
    // A player without a body reports a default velocity, so the key is there either way.
    const Vec2 v = rb ? rb->velocity() : Vec2{};
    // A braced list whose entries are all pairs starting with a string becomes a JSON object;
    // {v.x, v.y} starts with a number, so it becomes an array. The pose goes out as its enum's
    // number, so reordering that enum changes what reports say.
    return OJ{{"position", {p.x, p.y, p.z}},           {"velocity", {v.x, v.y}},
              {"isGrounded", pc->isGrounded},          {"isJumping", pc->isJumping},
              {"state", static_cast<int>(pc->Pose())}, {"facingLeft", pc->FacingLeft()}};
  });
  engine.AddReportSection("camera", [&engine]() -> OJ {
    Camera* cam = Camera::MainOf(engine);
    // No main camera gives null, which can't be mistaken for a camera at the origin.
    if (!cam) return nullptr;
    const Vec3 p = cam->transform()->position();
    return OJ{{"position", {p.x, p.y, p.z}}};
  });
  engine.AddReportSection("deaths", []() -> OJ { return GameCtrl::RunDeaths(); });
  engine.AddReportSection("levelCompleted", []() -> OJ {
    GameCtrl* gc = GameCtrl::instance.Get();
    // The && yields a plain bool: without a GameCtrl this reads false, just as for a level not
    // completed.
    return gc && gc->LevelCompleted();
  });
  engine.AddReportSection("levelCompletedFrame", []() -> OJ {
    GameCtrl* gc = GameCtrl::instance.Get();
    // -1 stands for no GameCtrl, so the value stays a number and is not null.
    return gc ? gc->LevelCompletedFrame() : -1;
  });
  // Only while a boss is in the scene; a destroyed boss reads as not alive.
  engine.AddReportSection("boss", [&engine]() -> OJ {
    // Looks only at components of the root objects and stops at the first boss found, so a boss
    // placed under a parent does not appear. One queued for destruction is reported with alive
    // false while it is still among the roots.
    for (GameObject* r : engine.RootObjects())
      if (auto* boss = r->GetComponent<BossOneAI>())
        return OJ{{"health", boss->health}, {"jumping", boss->IsJumping()}, {"alive", !r->destroyQueued}};
    return nullptr;
  });
  engine.AddReportSection("objectsByTag", [&engine]() -> OJ {
    // Starts as an object because a default JSON value is null: with no tags to list the section
    // is {}.
    OJ out = OJ::object();
    for (const auto& [tag, n] : engine.ObjectsByTag()) out[tag] = n;
    return out;
  });
  // Each level's best time in ms, and the ghost of this level: the best run's frames, this
  // attempt's so far, and whether it shows.
  engine.AddReportSection("bestTimes", []() -> OJ {
    // Only the time of each entry goes out, keyed by level; with no entries the section is {}.
    OJ out = OJ::object();
    for (const auto& [level, e] : BestTimes::Shared().Entries()) out[level] = e.ms;
    return out;
  });
  engine.AddReportSection("ghost", []() -> OJ {
    GhostCtrl* g = GhostCtrl::instance.Get();
    if (!g) return nullptr;
    // For the best run and this attempt only the number of frames goes out, not the frames
    // themselves.
    return OJ{{"bestFrames", g->Best().size()},
              {"recorded", g->Recorded().size()},
              {"showing", g->Showing()},
              {"shownFrames", g->ShownFrames()}};
  });
  engine.AddReportSection("record", []() -> nlohmann::ordered_json {
    DataCtrl* store = DataCtrl::instance.Get();
    // The store can exist while it holds no record, so both are checked before `data` is
    // dereferenced.
    if (!store || !store->data) return nullptr;
    return GameDataToJson(*store->data);
  });
  engine.AddReportSection("hud", []() -> nlohmann::ordered_json {
    GameCtrl* gc = GameCtrl::instance.Get();
    if (!gc) return nullptr;
    // Gives a label's text as Shown returns it, translated and with its places filled, so the
    // values follow the player's language. An empty reference gives null, which keeps its key in
    // the section.
    auto text = [](const Ref<Text>& t) -> nlohmann::ordered_json {
      return t ? nlohmann::ordered_json(t.Get()->Shown()) : nlohmann::ordered_json();
    };
    return nlohmann::ordered_json{
        {"coins", text(gc->ui.txtCoinCount)}, {"score", text(gc->ui.txtScore)}, {"timer", text(gc->ui.txtTimer)}};
  });
}

}  // namespace td::game

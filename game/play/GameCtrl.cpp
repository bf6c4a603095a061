#include "game/play/GameCtrl.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UITween.h"
#include "game/play/Assist.h"
#include "game/presentation/AudioCtrl.h"
#include "game/presentation/Cameras.h"
#include "game/presentation/Feedback.h"
#include "game/presentation/PlayerView.h"
#include "game/presentation/SFXCtrl.h"

namespace td {

Ref<GameCtrl> GameCtrl::instance;

// The methods below reach the record through here, so a null `data` ends in a named error and not
// in a null dereference.
GameData& GameCtrl::Record() const {
  if (!data) throw MissingReference("missing reference 'data': the level has no game record");
  return *data;
}

void UI::Describe(Fields<UI>& f) {
  f.field("txtCoinCount", &UI::txtCoinCount)
      .field("txtScore", &UI::txtScore)
      .field("txtTimer", &UI::txtTimer)
      .field("key0", &UI::key0)
      .field("key1", &UI::key1)
      .field("key2", &UI::key2)
      .field("pause", &UI::pause)
      .field("key0Full", &UI::key0Full)
      .field("key1Full", &UI::key1Full)
      .field("key2Full", &UI::key2Full)
      .field("heart1", &UI::heart1)
      .field("heart2", &UI::heart2)
      .field("heart3", &UI::heart3)
      .field("heart4", &UI::heart4)
      .field("heart5", &UI::heart5)
      .field("heart6", &UI::heart6)
      .field("heart7", &UI::heart7)
      .field("heart8", &UI::heart8)
      .field("heart9", &UI::heart9)
      .field("emptyHeart", &UI::emptyHeart)
      .field("fullHeart", &UI::fullHeart)
      .field("bossHealth", &UI::bossHealth)
      .field("panelGameOver", &UI::panelGameOver)
      .field("levelCompleteMenu", &UI::levelCompleteMenu)
      .field("panelMobileUI", &UI::panelMobileUI)
      .field("panelPause", &UI::panelPause);
}

// Points are added into the saved score, which must not go negative nor overflow in a long game.
constexpr double kMaxPickupValue = 100000;

void GameCtrl::Describe(Fields<GameCtrl>& f) {
  f.field("restartDelay", &GameCtrl::restartDelay)
      .range(0, 60)
      .field("data", &GameCtrl::data)
      .state()
      .field("ui", &GameCtrl::ui)
      .field("bigCoin", &GameCtrl::bigCoin)
      .field("player", &GameCtrl::player)
      .field("lever", &GameCtrl::lever)
      .field("enemySpawner", &GameCtrl::enemySpawner)
      .field("signPlatform", &GameCtrl::signPlatform)
      .field("coinValue", &GameCtrl::coinValue)
      .range(0, kMaxPickupValue)
      .field("bigCoinValue", &GameCtrl::bigCoinValue)
      .range(0, kMaxPickupValue)
      .field("enemyValue", &GameCtrl::enemyValue)
      .range(0, kMaxPickupValue)
      .field("maxTime", &GameCtrl::maxTime)
      .range(0, kMaxSceneNumber)  // long soaks give a level days
      .field("timeUpCue", &GameCtrl::timeUpCue)
      .field("endPanelsOwnScreen", &GameCtrl::endPanelsOwnScreen)
      .field("isLevel", &GameCtrl::isLevel)
      .method("UpdateCoinCount", &GameCtrl::UpdateCoinCount)
      .method("UpdateCoinCountToZero", &GameCtrl::UpdateCoinCountToZero)
      .method("UpdateKeyCount", &GameCtrl::UpdateKeyCount)
      .method("RefreshUI", &GameCtrl::RefreshUI)
      .method("SetPause", &GameCtrl::SetPause)
      .method("ShowPausePanel", &GameCtrl::ShowPausePanel)
      .method("HidePausePanel", &GameCtrl::HidePausePanel)
      .method("LevelComplete", &GameCtrl::LevelComplete)
      .method("RestartLevel", &GameCtrl::RestartLevel)
      .method("LockLevel", &GameCtrl::LockLevel)
      .method("UnlockLevel", &GameCtrl::UnlockLevel)
      .method("ShowLever", &GameCtrl::ShowLever)
      .method("StopCameraFollow", &GameCtrl::StopCameraFollow)
      .method("ActivateEnemySpawner", &GameCtrl::ActivateEnemySpawner)
      .method("DeactivateEnemySpawner", &GameCtrl::DeactivateEnemySpawner);
}

void GameCtrl::Awake() {
  // An instance already set is kept, so a second controller does not take over from the first.
  if (!instance) instance = this;
  dataFilePath = DataCtrl::SaveFilePath();
  Log::Write(dataFilePath);
}

void GameCtrl::Start() {
  DataCtrl::instance->RefreshData();
  data = DataCtrl::instance->data;
  RefreshUI();
  timeLeft = maxTime;
  startTime = gameObject()->engine()->time();
  timerOn = true;
  isPaused = false;
  HandleFirstBoot();
  UpdateHearts();
  ui.bossHealth->gameObject()->SetActive(false);
  ApplyKeySlots();  // the keys that started before this asked for them already
}

void GameCtrl::Update() {
  // The pause and a hit-stop stop the game; otherwise it runs at the player's assisted speed
  // (or its own). A hit-stop holds the next frame too when that frame still ends inside it.
  Engine& engine = *gameObject()->engine();
  const bool hitStopGoesOn = engine.unscaledTime() + Engine::kFixedStep < hitStopEnds + kTimeEpsilon;
  engine.SetTimeScale(isPaused || pausing || hitStopGoesOn ? 0.0f : Assist::Of(engine).timeScale());
  if (timeLeft > 0 && timerOn) UpdateTimer();
}

void GameCtrl::OnEnable() {
  Log::Write("Data Loaded");
  RefreshUI();
}

void GameCtrl::OnDisable() {
  Log::Write("Data Saved");
  // Time scale first: a failed save must not leave the next scene frozen.
  gameObject()->engine()->SetTimeScale(1);
  DataCtrl::instance->SaveData(Record());
}

void GameCtrl::RefreshUI() {
  ui.txtCoinCount->text = " x " + std::to_string(Record().coinCount);
  ui.txtScore->SetText("Score: {score}", {{"score", std::to_string(Record().score)}});
}

void GameCtrl::UpdateTimer() {
  timeLeft -= gameObject()->engine()->deltaTime();
  ui.txtTimer->SetText("Timer: {seconds}", {{"seconds", std::to_string(static_cast<int>(timeLeft))}});
  if (timeLeft <= 0) {
    ui.txtTimer->SetText("Timer: {seconds}", {{"seconds", "0"}});
    if (timeUpCue) timeUpCue->SetActive(true);
    if (GameObject* p = gameObject()->engine()->FindWithTag("Player")) PlayerDied(p);
  }
}

void GameCtrl::UpdateScore(Item item) {
  int value = 0;
  switch (item) {
    case Item::Coin: value = coinValue; break;
    case Item::BigCoin: value = bigCoinValue; break;
    case Item::Enemy: value = enemyValue; break;
  }
  Record().score += value;
  ui.txtScore->SetText("Score: {score}", {{"score", std::to_string(Record().score)}});
}

void GameCtrl::UpdateCoinCount() {
  Record().coinCount += 1;
  ui.txtCoinCount->text = " x " + std::to_string(Record().coinCount);
}

void GameCtrl::UpdateCoinCountToZero() {
  Record().coinCount = 0;
  ui.txtCoinCount->text = " x " + std::to_string(0);
}

void GameCtrl::UpdateKeyCount(int keyNumber) {
  // The key slots may be absent or too few, so the number is checked against their real size
  // before it becomes an index.
  if (!Record().keyFound || keyNumber < 0 || static_cast<size_t>(keyNumber) >= Record().keyFound->size()) {
    Log::Warn("no key slot " + std::to_string(keyNumber) + " in the game record");
    return;
  }
  auto& keys = *Record().keyFound;
  keys[static_cast<size_t>(keyNumber)] = true;
  switch (keyNumber) {
    case 0: ui.key0->sprite = ui.key0Full; break;
    case 1: ui.key1->sprite = ui.key1Full; break;
    case 2: ui.key2->sprite = ui.key2Full; break;
    default: break;
  }
  // The game's rule: keys 0 and 1 open the final phase and key 2 plays no part in it (two keys
  // of three), and every key found after those two shows the sign platform again.
  if (keys.size() >= 2 && keys[0] && keys[1]) ShowSignPlatform();
}

void GameCtrl::ShowKeySlots() {
  keySlotsShown = true;
  ApplyKeySlots();
}

void GameCtrl::ApplyKeySlots() {
  for (Ref<Image>* slot : {&ui.key0, &ui.key1, &ui.key2})
    if (*slot) (*slot)->gameObject()->SetActive(keySlotsShown);
}

double GameCtrl::LevelSeconds() const { return gameObject()->engine()->time() - startTime; }

int GameCtrl::GetScore() const { return Record().score; }

// Keys carry over in the record from level to level; only a level with a final phase (a sign
// platform, a spawner, a lever) acts on them, every other level keeps its countdown and panels.
void GameCtrl::ShowSignPlatform() {
  if (!signPlatform) return;
  signPlatform->SetActive(true);
  SFXCtrl::instance->ShowPlayerLanding(signPlatform->transform()->position());
  timerOn = false;
  ui.bossHealth->gameObject()->SetActive(true);
}

namespace {
// Throws with the object's name where there is no RectTransform, so callers use the result
// unchecked.
RectTransform* RectOf(const Ref<GameObject>& go) {
  auto* rect = go->GetComponent<RectTransform>();
  if (!rect) throw MissingReference("object '" + go->name + "' has no RectTransform");
  return rect;
}
// A missing camera is an error, but a camera without a T gives null, which the callers take as
// nothing to switch off.
template <class T>
T* OnMainCamera() {
  Camera* cam = Camera::main();
  if (!cam) throw MissingReference("missing reference: no main camera");
  return cam->GetComponent<T>();
}
}  // namespace

void GameCtrl::PlayerDiedAnimation(GameObject* p) {
  if (deathUnderWay) return;
  deathUnderWay = true;
  Feedback::PlayerDied();
  auto* rb = p->GetComponent<Rigidbody2D>();
  if (!rb) throw MissingReference("player '" + p->name + "' has no Rigidbody2D");
  rb->AddForce({-150, 400});
  p->transform()->SetLocalRotation(p->transform()->localRotation() + 45);
  if (auto* pc = p->GetComponent<PlayerView>()) pc->SetEnabled(false);
  for (Collider2D* c : p->GetComponents<Collider2D>()) c->SetEnabled(false);
  std::vector<Transform*> kids = p->transform()->children();
  for (Transform* k : kids) k->gameObject()->SetActive(false);
  if (auto* follow = OnMainCamera<CameraCtrl>()) follow->SetEnabled(false);
  rb->SetVelocity({0, 0});
  StartRoutine(PauseBeforeReload(p));
}

// Calls Die and not PlayerDied, which would return at once because the death flag is already set.
// The Ref is read only after the wait, and Die accepts a null player.
Routine GameCtrl::PauseBeforeReload(Ref<GameObject> p) {
  co_await WaitForSeconds(1.5f);
  Die(p.Get());
}

void GameCtrl::PlayerDied(GameObject* p) {
  if (deathUnderWay) return;
  deathUnderWay = true;
  Feedback::PlayerDied();
  Die(p);
}

void GameCtrl::Die(GameObject* p) {
  if (p) p->SetActive(false);
  CheckLives();
}

// Unlike PlayerDied, this leaves the player object active.
void GameCtrl::PlayerDrowned(GameObject*) {
  if (deathUnderWay) return;
  deathUnderWay = true;
  CheckLives();
}

void GameCtrl::CheckLives() {
  ++deaths;
  ++runDeaths;
  // With infinite lives a death costs none: the record keeps its count, as valid as ever.
  if (!Assist::Of(*gameObject()->engine()).infiniteLives) Record().lives -= 1;
  if (Record().lives != 0) {
    DataCtrl::instance->SaveData(Record());
    Invoke(&GameCtrl::RestartLevel, restartDelay);
  } else {
    // The game's rule: a game over gives nine lives, not the fresh record's three.
    Record().lives = 9;
    DataCtrl::instance->SaveData(Record());
    Invoke(&GameCtrl::GameOver, restartDelay);
  }
}

void GameCtrl::RestartLevel() { gameObject()->engine()->LoadScene(gameObject()->engine()->activeScene().buildIndex); }

void GameCtrl::GameOver() {
  if (timerOn) timerOn = false;
  UITween::AnchoredY(RectOf(ui.panelGameOver), 0, 0.7f);
  if (endPanelsOwnScreen) ClearPauseForEndPanel();
}

void GameCtrl::StopVerticalCamera(GameObject*) {
  if (auto* v = OnMainCamera<CameraVertical>()) v->SetEnabled(false);
}

void GameCtrl::LevelComplete() {
  if (timerOn) timerOn = false;
  ui.panelMobileUI->SetActive(false);
  ui.levelCompleteMenu->SetActive(true);
  if (!levelCompleted) completedSeconds = LevelSeconds();
  levelCompleted = true;
  levelCompletedFrame = Time::frameCount() - 1;  // counted from 1 within the frame
  if (endPanelsOwnScreen) ClearPauseForEndPanel();
}

void GameCtrl::SaveProgress() { DataCtrl::instance->SaveData(Record()); }

// An end panel owns the screen: the pause button goes, and a pause panel on its way is called off.
void GameCtrl::ClearPauseForEndPanel() {
  endPanelShown = true;
  ui.pause->gameObject()->SetActive(false);
  pauseSlide.Cancel();
  pausing = false;
  isPaused = false;
  ui.panelPause->SetActive(false);
}

void GameCtrl::SetStarsAwarded(int levelNumber, int numOfStars) {
  auto& table = Record().levelData;
  // The tests build on each other: the table exists, the number lies inside it, the entry is
  // filled. Only then is the entry dereferenced below.
  if (!table || levelNumber < 0 || static_cast<size_t>(levelNumber) >= table->size() ||
      !(*table)[static_cast<size_t>(levelNumber)]) {
    Log::Warn("no level table entry " + std::to_string(levelNumber) + " for stars");
    return;
  }
  auto& entry = *(*table)[static_cast<size_t>(levelNumber)];
  entry.starsAwarded = numOfStars;
  Log::Write("Number of Stars Awarded = " + std::to_string(entry.starsAwarded));
}

void GameCtrl::UnlockLevel(int levelNumber) {
  auto& table = Record().levelData;
  if (!table) return;
  // Added as long long, so the largest int does not overflow. In a table of 14 entries, level 12
  // unlocks entry 13 and level 13 unlocks nothing.
  const long long next = static_cast<long long>(levelNumber) + 1;
  if (next < 0 || next > static_cast<long long>(table->size()) - 1) return;
  if (auto& entry = (*table)[static_cast<size_t>(next)]) entry->isUnlocked = true;
}

// Locks entries 2 to 13, leaving 0 and 1 as they are, and clears the stars of 0 to 12. A shorter
// table ends the first loop early, and SetStarsAwarded logs a warning for each number it lacks.
void GameCtrl::LockLevel() {
  auto& table = Record().levelData;
  if (!table) return;
  // The game's rule: a reset locks entries 2 to 13 (levels 2 to 13; level 1 stays open) and
  // clears the stars of entries 0 to 12 (levels 1 to 13).
  for (size_t i = 2; i <= 13 && i < table->size(); ++i)
    if ((*table)[i]) (*table)[i]->isUnlocked = false;
  for (int k = 0; k <= 12; ++k) SetStarsAwarded(k, 0);
}

void GameCtrl::StopCameraFollow() {
  if (auto* follow = OnMainCamera<CameraCtrl>()) follow->SetEnabled(false);
  auto* pc = player->GetComponent<PlayerView>();
  if (!pc) throw MissingReference("player has no PlayerCtrl");
  pc->SetStuck();
  for (const char* side : {"Left_Check", "Right_Check"})
    for (Transform* k : player->transform()->children())
      if (k->gameObject()->name == side) k->gameObject()->SetActive(false);
}

void GameCtrl::ActivateEnemySpawner() {
  if (enemySpawner) enemySpawner->SetActive(true);
}
void GameCtrl::DeactivateEnemySpawner() {
  if (enemySpawner) enemySpawner->SetActive(false);
}

// In a level without a lever this does nothing at all, so a running spawner is not stopped either.
void GameCtrl::ShowLever() {
  if (!lever) return;
  lever->SetActive(true);
  DeactivateEnemySpawner();
  SFXCtrl::instance->ShowPlayerLanding(lever->transform()->position());
  AudioCtrl::instance->EnemyExplosion(lever->transform()->position());
}

// A shot enemy adds no score here: it leaves a big coin, and the player scores on collecting that.
// The position is taken first because it is still needed after the enemy is destroyed. A missing
// bigCoin throws before the destroy, so the enemy then stays.
void GameCtrl::BulletHitEnemy(Transform* enemy) {
  const Vec3 e = enemy->position();
  const Vec3 p{e.x, e.y, 20};
  SFXCtrl::instance->EnemyExplosion(p);
  if (!bigCoin) throw MissingReference("missing reference 'bigCoin'");
  gameObject()->engine()->Instantiate(bigCoin.name, p);
  gameObject()->engine()->Destroy(enemy->gameObject());
  AudioCtrl::instance->EnemyExplosion(p);
}

void GameCtrl::PlayerStompsEnemy(GameObject* enemy) {
  enemy->tag = "Untagged";
  gameObject()->engine()->Destroy(enemy);
  UpdateScore(Item::Enemy);
  if (player && gameObject()->engine()->options().On("hitStop"))
    if (const auto* pc = player->GetComponent<PlayerView>()) HitStop(pc->StompHitStop());
}

void GameCtrl::HitStop(float seconds) {
  if (!(seconds > 0)) return;
  hitStopEnds = std::max(hitStopEnds, gameObject()->engine()->unscaledTime() + seconds);
  gameObject()->engine()->SetTimeScale(0);  // from the next frame, whatever updates after this
}

// Paused, the pause owns the stop: nothing is kept for a hit-stop that the pause outlasts.
bool GameCtrl::HitStopping() const {
  return !isPaused && !pausing && gameObject()->engine()->unscaledTime() < hitStopEnds + kTimeEpsilon;
}

namespace {
// The pause panel's buttons take keys and pad presses only once it is up: keys held for
// running and jumping when pause was pressed must not move its focus or press its buttons.
void PanelTakesKeys(const Ref<GameObject>& panel, bool on) {
  if (auto* group = panel->GetComponent<FocusGroup>()) group->SetEnabled(on);
}
}  // namespace

// The level stops on the press; the panel slides in on real time and the pause is set when
// it is up. The game's rule for the slide: in to 0 and out to 600 over 0.7 s each, and a panel
// slid out stays active off the screen (the scene places it there to begin with).
void GameCtrl::ShowPausePanel() {
  if (endPanelShown) return;
  ui.pause->gameObject()->SetActive(false);
  if (ui.panelMobileUI->activeInHierarchy()) ui.panelMobileUI->SetActive(false);
  ui.panelPause->SetActive(true);
  PanelTakesKeys(ui.panelPause, false);
  pausing = true;
  gameObject()->engine()->SetTimeScale(0);
  pauseSlide = UITween::AnchoredY(RectOf(ui.panelPause), 0, 0.7f).Unscaled();
  Ref<GameCtrl> self(this);
  pauseSlide.OnComplete([self] {
    if (GameCtrl* g = self.Get()) g->SetPause();
  });
}

void GameCtrl::HidePausePanel() {
  if (endPanelShown) return;
  isPaused = false;
  // Resuming calls off a pause still on its way, or the game would freeze with the panel gone.
  pauseSlide.Cancel();
  pausing = false;
  gameObject()->engine()->SetTimeScale(Assist::Of(*gameObject()->engine()).timeScale());
  PanelTakesKeys(ui.panelPause, false);
  ui.pause->gameObject()->SetActive(true);
  if (!ui.panelMobileUI->activeInHierarchy()) ui.panelMobileUI->SetActive(true);
  UITween::AnchoredY(RectOf(ui.panelPause), 600, 0.7f);
}

// Leaving the game mid-level (focus lost, sent to the background) stops the level with the
// pause panel up, so the player comes back to it still and resumes by choice.
void GameCtrl::OnApplicationPause(bool paused) {
  if (!paused || isPaused || levelCompleted || deathUnderWay) return;  // a death ends in a reload or game over
  ShowPausePanel();
  // In place at once: with the game stopped its slide would never run.
  RectTransform* panel = RectOf(ui.panelPause);
  Tween::Cancel(panel);
  panel->anchoredPosition.y = 0;
  SetPause();
}

void GameCtrl::SetPause() {
  pauseSlide = TweenHandle();
  pausing = false;
  isPaused = true;
  if (ui.panelPause && ui.panelPause->activeSelf()) PanelTakesKeys(ui.panelPause, true);
}

// Gives a new record its starting values, once, as the flag is cleared at the end. Key slots are
// created if absent and grown to 3, but a longer list is not cut.
void GameCtrl::HandleFirstBoot() {
  if (!Record().isFirstBoot) return;
  Record().lives = 3;
  Record().coinCount = 0;
  if (!Record().keyFound) Record().keyFound.emplace();
  if (Record().keyFound->size() < 3) Record().keyFound->resize(3);
  for (size_t i = 0; i < 3; ++i) (*Record().keyFound)[i] = false;
  Record().score = 0;
  Record().isFirstBoot = false;
}

void GameCtrl::UpdateHearts() {
  const int lives = Record().lives;
  // A count that nine hearts cannot show leaves the pictures as they are.
  if (lives < 1 || lives > 9) return;
  Ref<Image>* hearts[] = {&ui.heart1, &ui.heart2, &ui.heart3, &ui.heart4, &ui.heart5,
                          &ui.heart6, &ui.heart7, &ui.heart8, &ui.heart9};
  // Hearts empty from the first one up: with 3 lives, 9 - 3 = 6, so hearts 1 to 6 are empty and 7
  // to 9 full.
  for (int i = 1; i <= 9; ++i) (*hearts[i - 1])->sprite = i <= 9 - lives ? ui.emptyHeart : ui.fullHeart;
}

}  // namespace td

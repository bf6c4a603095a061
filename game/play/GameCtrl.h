#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/TemplateName.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/state/DataCtrl.h"
#include "game/state/GameData.h"

namespace td {

// The display elements of a level, all set in the scene.
struct UI {
  Ref<Text> txtCoinCount, txtScore, txtTimer;
  Ref<Image> key0, key1, key2;
  Ref<Image> pause;
  Sprite key0Full, key1Full, key2Full;
  Ref<Image> heart1, heart2, heart3, heart4, heart5, heart6, heart7, heart8, heart9;
  Sprite emptyHeart, fullHeart;
  Ref<Slider> bossHealth;
  Ref<GameObject> panelGameOver, levelCompleteMenu, panelMobileUI, panelPause;

  static void Describe(Fields<UI>& f);
};

// The level controller: the one place where a level's events change the game record; owns the
// countdown, the pause state and the heads-up display.
class GameCtrl : public Behaviour {
  TD_COMPONENT(GameCtrl)
  enum class Item : int32_t { Coin = 0, BigCoin = 1, Enemy = 2 };

  static Ref<GameCtrl> instance;

  float restartDelay = 2;
  std::shared_ptr<GameData> data = std::make_shared<GameData>();
  UI ui;
  TemplateName bigCoin;
  Ref<GameObject> player;
  Ref<GameObject> lever;
  Ref<GameObject> enemySpawner;
  Ref<GameObject> signPlatform;
  int coinValue = 0;
  int bigCoinValue = 0;
  int enemyValue = 0;
  float maxTime = 0;
  // Screen settings; empty or false gives the plain panels.
  Ref<GameObject> timeUpCue;        // shown when the countdown reaches 0
  bool endPanelsOwnScreen = false;  // no pause button or pause panel while game over or level complete shows

  static void Describe(Fields<GameCtrl>& f);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  void RefreshUI();
  void UpdateTimer();
  void UpdateScore(Item item);
  void UpdateCoinCount();
  void UpdateCoinCountToZero();
  void UpdateKeyCount(int keyNumber);
  // The key slots show only in a level that has keys (each key asks for them when it starts).
  void ShowKeySlots();
  bool KeySlotsShown() const { return keySlotsShown; }
  int GetScore() const;

  // Lives, death and restart.
  void PlayerDiedAnimation(GameObject* player);
  void PlayerDied(GameObject* player);
  void PlayerDrowned(GameObject* player);
  void CheckLives();
  void RestartLevel();
  void GameOver();
  void UpdateHearts();
  void HandleFirstBoot();
  void StopVerticalCamera(GameObject* player);

  // Level progress, pause panel and level events.
  void LevelComplete();
  // Writes the record now: the level-complete panel's stars and unlock are kept even if the
  // game never gets to leave the level.
  void SaveProgress();
  void SetStarsAwarded(int levelNumber, int numOfStars);
  void UnlockLevel(int levelNumber);
  void LockLevel();
  void ShowSignPlatform();
  void StopCameraFollow();
  void ActivateEnemySpawner();
  void DeactivateEnemySpawner();
  void ShowLever();
  void BulletHitEnemy(Transform* enemy);
  void PlayerStompsEnemy(GameObject* enemy);
  // The world stands still for `seconds` of real time (a stomp's hit-stop), from the next frame;
  // a longer one already under way is kept.
  void HitStop(float seconds);
  // This frame is in a hit-stop (not a pause).
  bool HitStopping() const;
  void ShowPausePanel();
  void HidePausePanel();
  void SetPause();

  bool DeathUnderWay() const { return deathUnderWay; }
  int Deaths() const { return deaths; }
  static int RunDeaths() { return runDeaths; }  // every death since the program started
  // The attempt that finished each level (by its level-table entry) since the program started:
  // its coins and its game time from the level's start. The ending sums them.
  struct Finish {
    int coins = 0;
    double seconds = 0;
  };
  static const std::map<int, Finish>& RunFinishes() { return runFinishes; }
  static void RecordFinish(int levelEntry, int coins, double seconds) { runFinishes[levelEntry] = {coins, seconds}; }
  static void ClearRunFinishes() { runFinishes.clear(); }
  double LevelSeconds() const;  // game time since this attempt started (pauses do not count)
  bool LevelCompleted() const { return levelCompleted; }
  // The frame the exit was reached in, -1 before.
  long long LevelCompletedFrame() const { return levelCompletedFrame; }
  // The attempt's game time when the exit was reached: the run's time for the best times.
  double CompletedSeconds() const { return completedSeconds; }

  float TimeLeft() const { return timeLeft; }
  bool TimerOn() const { return timerOn; }
  bool IsPaused() const { return isPaused; }
  bool Pausing() const { return pausing; }

 private:
  GameData& Record() const;
  Routine PauseBeforeReload(Ref<GameObject> player);
  void Die(GameObject* player);
  bool deathUnderWay = false;  // one death costs one life, however many deadly contacts
  int deaths = 0;
  static inline int runDeaths = 0;
  static inline std::map<int, Finish> runFinishes;
  double startTime = 0;
  bool levelCompleted = false;
  long long levelCompletedFrame = -1;
  double completedSeconds = 0;
  bool endPanelShown = false;
  void ClearPauseForEndPanel();
  TweenHandle pauseSlide;  // the pause panel on its way in
  bool pausing = false;    // from the press until the panel is up: the level already stands still
  std::string dataFilePath;
  float timeLeft = 0;
  bool timerOn = false;
  bool isPaused = false;
  bool keySlotsShown = false;
  void ApplyKeySlots();
  double hitStopEnds = -1;  // unscaled time
};

}  // namespace td

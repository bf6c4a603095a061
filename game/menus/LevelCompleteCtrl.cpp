/*
 * Rates a finished level and plays the result on its panel. Start records the finish, picks the
 * stars from the coin count, saves, and schedules ShowGoldenStars. The star routines then run as a
 * chain, each starting the next or, after the last star, scheduling CheckLevelStatus, which opens
 * the next level if the score is high enough. showTwoStars and showThreeStars carry the rating
 * from Start to the chain, so they have to be set before it begins.
 */
#include "game/menus/LevelCompleteCtrl.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITween.h"
#include "game/play/GameCtrl.h"
#include "game/play/Ghost.h"
#include "game/presentation/AudioCtrl.h"
#include "game/presentation/SFXCtrl.h"

namespace td {

void LevelCompleteCtrl::Describe(Fields<LevelCompleteCtrl>& f) {
  f.field("btnNext", &LevelCompleteCtrl::btnNext)
      .field("goldenStar", &LevelCompleteCtrl::goldenStar)
      .field("Star1", &LevelCompleteCtrl::Star1)
      .field("Star2", &LevelCompleteCtrl::Star2)
      .field("Star3", &LevelCompleteCtrl::Star3)
      .field("txtScore", &LevelCompleteCtrl::txtScore)
      .field("txtTime", &LevelCompleteCtrl::txtTime)
      .field("txtBest", &LevelCompleteCtrl::txtBest)
      .field("levelNumber", &LevelCompleteCtrl::levelNumber)
      .field("testMode", &LevelCompleteCtrl::testMode)
      .field("score", &LevelCompleteCtrl::score)
      .state()
      .field("ScoreForThreeStars", &LevelCompleteCtrl::ScoreForThreeStars)
      .field("ScoreForTwoStars", &LevelCompleteCtrl::ScoreForTwoStars)
      .field("ScoreForOneStar", &LevelCompleteCtrl::ScoreForOneStar)
      .field("ScoreForNextLevel", &LevelCompleteCtrl::ScoreForNextLevel)
      .field("animStartDelay", &LevelCompleteCtrl::animStartDelay)
      .field("animDelay", &LevelCompleteCtrl::animDelay);
}

namespace {
// Where an effect for a UI element goes: the world point under it on screen, so the sparkle
// shows at the star; the object's own position without a camera.
Vec3 WorldPositionOf(GameObject* go) {
  Engine& engine = *go->engine();
  const UISystem* ui = engine.GetSystem<UISystem>();
  Camera* cam = Camera::MainOf(engine);
  // Takes the centre of the element on screen: x 100 with width 50 gives 125. Without the UI
  // system, a camera or a RectTransform the fallback below is used.
  if (const auto* rect = go->GetComponent<RectTransform>(); ui && cam && rect) {
    const SDL_FRect r = ui->ScreenRectOf(*rect);
    const Vec3 w = cam->ScreenToWorld({r.x + r.w / 2, r.y + r.h / 2});
    return {w.x, w.y, 0};
  }
  return go->transform()->position();
}
}  // namespace

void LevelCompleteCtrl::Start() {
  GameCtrl& level = *GameCtrl::instance;
  if (!level.data) throw MissingReference("missing reference: the level controller has no game record");
  // In test mode the score set in the panel's fields stands. It decides the next level alone; the
  // stars go by the coin count.
  if (!testMode) score = level.GetScore();
  txtScore->text = std::to_string(level.data->coinCount);
  // A numbered level's finish counts towards the ending's totals and keeps its stars; a practice
  // panel (entry -1) rates the run and keeps nothing. Both take the time the exit was reached,
  // the one the panel shows, not the panel's own start.
  const bool numbered = levelNumber >= 0;
  if (numbered) {
    // Once the level is complete its stored finish time is used; until then the running time
    // stands in.
    const double seconds = level.LevelCompleted() ? level.CompletedSeconds() : level.LevelSeconds();
    GameCtrl::RecordFinish(levelNumber, level.data->coinCount, seconds);
    ShowRunTime(seconds);
  }
  if (level.data->coinCount >= ScoreForThreeStars) {
    showThreeStars = true;
    if (numbered) level.SetStarsAwarded(levelNumber, 3);
    Invoke(&LevelCompleteCtrl::ShowGoldenStars, animStartDelay);
  }
  // The upper bound keeps a three-star run out. With thresholds of 50 and 100, 70 coins earn two
  // stars and 100 earn three.
  if (level.data->coinCount >= ScoreForTwoStars && level.data->coinCount < ScoreForThreeStars) {
    showTwoStars = true;
    if (numbered) level.SetStarsAwarded(levelNumber, 2);
    Invoke(&LevelCompleteCtrl::ShowGoldenStars, animStartDelay);
  }
  if (level.data->coinCount <= ScoreForOneStar && level.data->coinCount != 0) {
    if (numbered) level.SetStarsAwarded(levelNumber, 1);
    Invoke(&LevelCompleteCtrl::ShowGoldenStars, animStartDelay);
  }
  // Comes after the stars are set, so they are part of what is saved.
  level.SaveProgress();
}

// Submits the run under the active scene's name and shows its time beside the best one.
void LevelCompleteCtrl::ShowRunTime(double seconds) {
  const std::string& scene = gameObject()->engine()->activeScene().name;
  // Rounds to the nearest millisecond, so 12.3456 seconds become 12346, and a run counts as at
  // least 1.
  const int64_t ms = std::max<int64_t>(1, std::llround(seconds * 1000));
  BestTimes& times = BestTimes::Shared();
  // Read before Submit, which may replace the stored time; afterwards the earlier best could no
  // longer be shown.
  const std::optional<int64_t> before = times.Best(scene);
  const GhostCtrl* ghost = GhostCtrl::instance.Get();
  // The recorded ghost goes in with the time; without a ghost controller an empty recording is
  // passed.
  const bool best = times.Submit(scene, ms, ghost ? ghost->Recorded() : std::vector<GhostFrame>{});
  if (txtTime) txtTime->SetText(N_("Time {time}"), {{"time", FormatRunTime(ms)}});
  if (!txtBest) return;
  if (best)
    txtBest->text = N_("New best!");  // the run's time above is the best now
  else if (before)
    txtBest->SetText(N_("Best {time}"), {{"time", FormatRunTime(*before)}});
  else
    txtBest->text = "";
}

void LevelCompleteCtrl::ShowGoldenStars() { StartRoutine(HandleFirstStarAnim(Star1)); }

// Either flag means a second star follows. For a two-star run CheckLevelStatus comes
// animStartDelay, twice animDelay and 1.2 seconds after Start.
Routine LevelCompleteCtrl::HandleFirstStarAnim(Ref<Image> starImg) {
  DoAnim(starImg.operator->());
  co_await WaitForSeconds(animDelay);
  if (showTwoStars || showThreeStars)
    StartRoutine(HandleSecondStarAnim(Star2));
  else
    Invoke(&LevelCompleteCtrl::CheckLevelStatus, 1.2f);
}

Routine LevelCompleteCtrl::HandleSecondStarAnim(Ref<Image> starImg) {
  DoAnim(starImg.operator->());
  co_await WaitForSeconds(animDelay);
  // showThreeStars is left alone here, since the next test needs it to decide whether a third star
  // follows.
  showTwoStars = false;
  if (showThreeStars)
    StartRoutine(HandleThirdStarAnim(Star3));
  else
    Invoke(&LevelCompleteCtrl::CheckLevelStatus, 1.2f);
}

Routine LevelCompleteCtrl::HandleThirdStarAnim(Ref<Image> starImg) {
  DoAnim(starImg.operator->());
  co_await WaitForSeconds(animDelay);
  showThreeStars = false;
  Invoke(&LevelCompleteCtrl::CheckLevelStatus, 1.2f);
}

// Swaps in the golden sprite at 150 by 150 and shrinks it to 100 by 100 over half a second, so the
// star seems to drop into place. Sound and sparkle are optional and skipped when their controllers
// are absent.
void LevelCompleteCtrl::DoAnim(Image* starImg) {
  auto* rect = starImg->GetComponent<RectTransform>();
  if (!rect) throw MissingReference("star image '" + starImg->gameObject()->name + "' has no RectTransform");
  // The large size has to be set before the tween starts, as the tween shrinks the star from
  // there.
  rect->sizeDelta = {150, 150};
  starImg->sprite = goldenStar;
  UITween::Size(rect, {100, 100}, 0.5f);
  const Vec3 at = WorldPositionOf(starImg->gameObject());
  if (AudioCtrl* audio = AudioCtrl::instance.Get()) audio->KeyFound(at);
  if (SFXCtrl* sfx = SFXCtrl::instance.Get()) sfx->ShowBulletSparkle(at);
}

void LevelCompleteCtrl::CheckLevelStatus() {
  // A score equal to ScoreForNextLevel is enough. Below it the button is disabled and no level is
  // unlocked.
  if (score < ScoreForNextLevel) {
    btnNext->interactable = false;
    return;
  }
  btnNext->interactable = true;
  const Vec3 at = WorldPositionOf(btnNext->gameObject());
  if (SFXCtrl* sfx = SFXCtrl::instance.Get()) sfx->ShowBulletSparkle(at);
  if (AudioCtrl* audio = AudioCtrl::instance.Get()) audio->KeyFound(at);
  // On a numbered panel, entry 4 opens entry 5.
  GameCtrl::instance->UnlockLevel(levelNumber + 1);
  // Saved a second time because the save in Start ran before this unlock.
  GameCtrl::instance->SaveProgress();
  // The focus moves on to the button that has just opened.
  if (auto* group = GetComponent<FocusGroup>()) group->Select(btnNext.Get());
}

}  // namespace td

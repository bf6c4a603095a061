/*
 * Samples the player at a fixed rate of level time and replays the level's stored best run at that
 * same rate. Start fetches the stored run; each Update then hands one clock, GameCtrl's
 * LevelSeconds, to both recording and playback. Recording stops once the level is completed or a
 * death is under way, while playback runs on until its samples end.
 */
#include "game/play/Ghost.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/GameCtrl.h"
#include "game/presentation/PlayerView.h"

namespace td {

Ref<GhostCtrl> GhostCtrl::instance;

bool GhostCtrl::Wanted() const { return gameObject()->engine()->options().On("ghost"); }

void GhostCtrl::Awake() {
  if (!instance) instance = this;
  sprite_ = GetComponent<SpriteRenderer>();
  anim_ = GetComponent<Animator>();
  if (sprite_) sprite_->SetEnabled(false);  // nothing to show until a best run is found
}

void GhostCtrl::Start() {
  const std::string& level = gameObject()->engine()->activeScene().name;
  best_ = BestTimes::Shared().Ghost(level);
  // Room for a minute of samples; a longer run just grows the vector.
  recorded_.reserve(60 * kGhostRate);
}

void GhostCtrl::Update() {
  GameCtrl* game = GameCtrl::instance.Get();
  if (!game) return;
  const double seconds = game->LevelSeconds();
  if (!game->LevelCompleted() && !game->DeathUnderWay()) Record(seconds);
  Play(seconds);
}

void GhostCtrl::Record(double seconds) {
  GameObject* p = player.Get();
  const PlayerView* pc = p ? p->GetComponent<PlayerView>() : nullptr;
  if (!pc || !p->activeInHierarchy()) return;
  const Vec3 at = p->transform()->position();
  // A slow frame may push this same sample several times, so that a sample's index divided by
  // kGhostRate stays its level time.
  const GhostFrame frame{at.x, at.y, static_cast<int>(pc->Pose()), pc->FacingLeft()};
  // One sample per 1/kGhostRate s of level time, whatever the frame rate.
  while (recorded_.size() < kMaxGhostFrames && static_cast<double>(recorded_.size()) <= seconds * kGhostRate)
    recorded_.push_back(frame);
}

void GhostCtrl::Play(double seconds) {
  const double at = seconds * kGhostRate;
  const bool show = Wanted() && !best_.empty() && at >= 0 && at < static_cast<double>(best_.size());
  if (show != showing_) {
    showing_ = show;
    if (sprite_) sprite_->SetEnabled(show);
    if (anim_) anim_->SetEnabled(show);
  }
  if (!show) return;
  ++shownFrames_;
  const size_t i = static_cast<size_t>(at);
  const GhostFrame& a = best_[i];
  // On the last sample b equals a, so the ghost holds still. Otherwise, at 12.25 it stands a
  // quarter of the way from sample 12 to 13.
  const GhostFrame& b = best_[std::min(i + 1, best_.size() - 1)];
  const float t = static_cast<float>(at - std::floor(at));
  const Vec3 was = transform()->position();
  transform()->SetPosition({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, was.z});
  if (sprite_) sprite_->flipX = a.facingLeft;
  if (anim_) anim_->SetInteger("State", a.state);
}

}  // namespace td

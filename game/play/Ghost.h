#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/state/BestTimes.h"

namespace td {

class SpriteRenderer;
class Animator;

// The ghost of the level's best run: records the player's place and pose through this attempt
// and plays the best run's back on its own object's sprite, which has no collider and is
// touched by nothing. The level-complete panel keeps the recording with a new best time.
class GhostCtrl : public Behaviour {
  TD_COMPONENT(GhostCtrl)
  static Ref<GhostCtrl> instance;
  Ref<GameObject> player;

  static void Describe(Fields<GhostCtrl>& f) { f.field("player", &GhostCtrl::player); }

  // The player's "ghost" option (on unless turned off on the Options page).
  bool Wanted() const;

  void Awake() override;
  void Start() override;
  void Update() override;

  // This attempt so far (it stops at the exit, at a death and at the frame limit).
  const std::vector<GhostFrame>& Recorded() const { return recorded_; }
  // The best run being played back (empty: none kept for this level).
  const std::vector<GhostFrame>& Best() const { return best_; }
  bool Showing() const { return showing_; }
  long long ShownFrames() const { return shownFrames_; }  // frames it was drawn in this attempt

 private:
  void Record(double seconds);
  void Play(double seconds);
  std::vector<GhostFrame> recorded_, best_;
  Ref<SpriteRenderer> sprite_;
  Ref<Animator> anim_;
  bool showing_ = false;
  long long shownFrames_ = 0;
};

}  // namespace td

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/AnimatorController.h"

namespace td {

class SpriteRenderer;

// A controller asset by name; reading it from a scene loads and checks the file, so a scene
// naming a missing or broken controller is refused.
struct AnimatorControllerRef {
  std::string name;
  std::shared_ptr<const AnimatorController> asset;
  explicit operator bool() const { return asset != nullptr; }
};

template <>
struct FieldTraits<AnimatorControllerRef> {
  static std::string Name() { return "animation controller name"; }
  static void Read(AnimatorControllerRef& v, const Json& j, LoadContext&);
  static Json Write(const AnimatorControllerRef& v) { return v.name.empty() ? Json() : Json(v.name); }
};

// Plays the clips of a controller on the SpriteRenderer of its own object: each Update it
// takes the first transition whose conditions hold, then shows the current clip's frame for
// the time spent in the state (game time, times `speed`).
class Animator : public Behaviour {
  TD_COMPONENT(Animator)
  AnimatorControllerRef controller;
  float speed = 1;

  static void Describe(Fields<Animator>& f) { f.field("controller", &Animator::controller).field("speed", &Animator::speed); }

  // Unknown names and wrong kinds are warned about once per controller and name, and ignored.
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;

  // Replaces the controller (parameters back to their defaults, entry state). Throws
  // std::runtime_error naming the file when it cannot be loaded.
  void SetController(const std::string& name);
  // Jumps to a state now; false (and a warning) for an unknown state.
  bool Play(const std::string& state);

  const std::string& currentState() const;
  const std::string& currentSprite() const;
  int currentFrame() const { return frame_; }
  float stateTime() const { return time_; }

  void Awake() override;
  void Update() override;

 private:
  int Param(const std::string& name, bool wantBool, const char* what) const;
  bool TransitionReady(const AnimTransition& t) const;
  void Enter(int state);
  // Called every frame: the check inline, the work when the controller changed.
  void Prepare() {
    if (controller.asset.get() != prepared_) Reprepare();
  }
  void Reprepare();
  [[gnu::noinline]] void SettleAndShow();
  void Show();

  const AnimatorController* prepared_ = nullptr;
  std::vector<int> values_;
  int state_ = -1;
  float time_ = 0;
  bool entered_ = false;
  int frame_ = 0;
  const std::string* shown_ = nullptr;  // a frame name in the prepared controller
  // A state with no transitions to try (none of its own, no any-state ones) keeps showing the
  // same frame while the clip position time * fps + allowance stays in [holdFrom_, holdUntil_):
  // its Update only advances the time. An empty range (after Enter, or with no renderer to show
  // on yet) sends every Update to Show.
  bool still_ = false;
  double holdFps_ = 0, holdFrom_ = 0, holdUntil_ = 0;
  Ref<SpriteRenderer> renderer_;  // found once, looked up again only when it is gone
};

}  // namespace td

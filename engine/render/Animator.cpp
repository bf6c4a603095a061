#include "engine/render/Animator.h"

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"

namespace td {
namespace {
const std::string kNone;
// A tiny allowance so a frame boundary reached by summed frame times is not missed.
constexpr double kFrameAllowance = 1e-4;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

void FieldTraits<AnimatorControllerRef>::Read(AnimatorControllerRef& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw FieldError(std::string("expected an animation controller name, got ") + JsonKindName(j));
  const std::string name = j.get<std::string>();
  if (name.empty()) {
    v = {};
    return;
  }
  try {
    v.asset = AnimatorController::Get(Engine::Current(), name);
  } catch (const std::exception& e) {
    throw FieldError(e.what());
  }
  v.name = name;
}

void Animator::SetController(const std::string& name) {
  controller.asset = AnimatorController::Get(*gameObject()->engine(), name);
  controller.name = name;
  prepared_ = nullptr;
  Prepare();
}

void Animator::Reprepare() {
  const AnimatorController* c = controller.asset.get();
  prepared_ = c;
  shown_ = nullptr;
  values_.clear();
  state_ = -1;
  if (!c) return;
  for (const auto& p : c->params) values_.push_back(p.defaultValue);
  Enter(c->entry);
}

void Animator::Awake() { Prepare(); }

int Animator::Param(const std::string& name, bool wantBool, const char* what) const {
  const AnimatorController* c = controller.asset.get();
  if (!c) return -1;
  const int i = c->ParamIndex(name);
  // Called every frame by controllers: the message is made only when there is one to give.
  const auto where = [&] { return "animator on '" + gameObject()->Path() + "' (controller '" + c->name + "'): "; };
  if (i < 0) {
    if (c->FirstWarning(name)) Log::Warn(where() + what + ": no parameter named '" + name + "'");
    return -1;
  }
  if (c->params[static_cast<size_t>(i)].isBool != wantBool) {
    if (c->FirstWarning(name + "#kind"))
      Log::Warn(where() + what + ": parameter '" + name + "' is " + (wantBool ? "an integer" : "a bool"));
    return -1;
  }
  return i;
}

void Animator::SetInteger(const std::string& name, int value) {
  Prepare();
  const int i = Param(name, false, "SetInteger");
  if (i >= 0) values_[static_cast<size_t>(i)] = value;
}

int Animator::GetInteger(const std::string& name) const {
  const int i = Param(name, false, "GetInteger");
  if (i < 0 || prepared_ != controller.asset.get()) return 0;
  return values_[static_cast<size_t>(i)];
}

void Animator::SetBool(const std::string& name, bool value) {
  Prepare();
  const int i = Param(name, true, "SetBool");
  if (i >= 0) values_[static_cast<size_t>(i)] = value ? 1 : 0;
}

bool Animator::GetBool(const std::string& name) const {
  const int i = Param(name, true, "GetBool");
  if (i < 0 || prepared_ != controller.asset.get()) return false;
  return values_[static_cast<size_t>(i)] != 0;
}

const std::string& Animator::currentState() const {
  if (!prepared_ || state_ < 0) return kNone;
  return prepared_->states[static_cast<size_t>(state_)].name;
}

bool Animator::Play(const std::string& state) {
  Prepare();
  const AnimatorController* c = prepared_;
  const int s = c ? c->StateIndex(state) : -1;
  if (s < 0) {
    Log::Warn("animator on '" + gameObject()->Path() + "': no state named '" + state + "'");
    return false;
  }
  Enter(s);
  Show();
  return true;
}

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
  frame_ = 0;
  entered_ = true;
  const AnimState& st = prepared_->states[static_cast<size_t>(state)];
  still_ = prepared_->anyState.empty() && st.transitions.empty();
  holdFrom_ = kInf;  // nothing is held until Show says so
  holdUntil_ = -kInf;
}

bool Animator::TransitionReady(const AnimTransition& t) const {
  for (const auto& cond : t.when)
    if (!cond.Holds(values_[static_cast<size_t>(cond.param)])) return false;
  if (t.exitTime) {
    const AnimClip& clip = prepared_->clips[static_cast<size_t>(prepared_->states[static_cast<size_t>(state_)].clip)];
    if (time_ + 1e-5f < clip.Duration()) return false;
  }
  return true;
}

void Animator::Update() {
  Prepare();
  if (!prepared_ || state_ < 0) return;
  // A state entered since the last Update shows its first frame for a whole frame time.
  if (entered_)
    entered_ = false;
  else
    time_ += gameObject()->engine()->deltaTime() * speed;
  if (still_) {
    // Nothing can leave this state: while the clip position stays in the frame's range, the
    // frame shown stays as it is.
    const double pos = static_cast<double>(time_) * holdFps_ + kFrameAllowance;
    if (!(pos >= holdFrom_ && pos < holdUntil_)) Show();  // no transition to settle
    return;
  }
  SettleAndShow();  // kept apart so the frames that end above cost no more than their checks
}

void Animator::SettleAndShow() {
  const AnimatorController* c = prepared_;
  // Settle: a change of parameters may pass through several states in one frame, but a
  // cycle of always-true transitions must not spin, so at most one visit per state.
  for (size_t hops = 0; hops < c->states.size(); ++hops) {
    int next = -1;
    for (const auto& t : c->anyState)
      if (t.to != state_ && TransitionReady(t)) {
        next = t.to;
        break;
      }
    if (next < 0)
      for (const auto& t : c->states[static_cast<size_t>(state_)].transitions)
        if (TransitionReady(t)) {
          next = t.to;
          break;
        }
    if (next < 0) break;
    Enter(next);
  }
  entered_ = false;
  Show();
}

const std::string& Animator::currentSprite() const {
  static const std::string none;
  return shown_ && prepared_ == controller.asset.get() ? *shown_ : none;
}

void Animator::Show() {
  const AnimatorController* c = prepared_;
  if (!c || state_ < 0) return;
  const AnimClip& clip = c->clips[static_cast<size_t>(c->states[static_cast<size_t>(state_)].clip)];
  const int n = static_cast<int>(clip.frames.size());
  const double pos = static_cast<double>(time_) * clip.fps + kFrameAllowance;
  const long long raw = pos < 1 ? 0 : static_cast<long long>(pos);  // the floor, without a call to it
  long long k = raw;
  // The positions that give this same frame: the floor's unit step, all below 1 for the first,
  // everything from the last on for a clip that stops there, everything for a single frame.
  double from = raw < 1 ? -kInf : static_cast<double>(raw), until = static_cast<double>(raw) + 1;
  if (clip.loop) {
    k %= n;
    if (n == 1) {
      from = -kInf;
      until = kInf;
    }
  } else if (k >= n - 1) {
    k = n - 1;
    from = n - 1 < 1 ? -kInf : static_cast<double>(n - 1);
    until = kInf;
  }
  frame_ = static_cast<int>(k);
  holdFps_ = clip.fps;
  holdFrom_ = from;
  holdUntil_ = until;
  const std::string* want = &clip.frames[static_cast<size_t>(frame_)];  // `controller` keeps it alive
  SpriteRenderer* sr = renderer_.Get();
  // Most frames keep the picture: written already, nothing to compare.
  if (want == shown_ && sr) return;
  shown_ = want;
  if (!sr) {
    renderer_ = GetComponent<SpriteRenderer>();
    sr = renderer_.Get();
  }
  if (sr && sr->sprite.name != *shown_) sr->sprite.name = *shown_;
  // Without a renderer yet, every frame looks for one again; one found on this object stays as
  // long as the animator.
  if (!sr) {
    holdFrom_ = kInf;
    holdUntil_ = -kInf;
  }
}

}  // namespace td

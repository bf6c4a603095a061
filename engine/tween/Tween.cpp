/*
 * Drives values of live objects from a start to a target over time. Start queues an entry,
 * AdvanceTweens adds the frame's time to each one and writes the eased value through its setter,
 * and handles find their entry again by id on every call. Ending a tween only marks it done;
 * entries leave the list in one sweep at the end of AdvanceTweens, so call-backs may start or
 * cancel tweens while the loop runs.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/GameObject.h"

namespace td {
namespace {

// Null without an engine or a system, which turns the handle methods and Tween::Cancel into
// no-ops; starting a tween goes through Current, which throws instead.
TweenSystem* SystemOrNull() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<TweenSystem>() : nullptr;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InQuad: return t * t;
    // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (TweenSystem* s = SystemOrNull())
    if (auto* e = s->Find(id_)) e->onComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::Unscaled() {
  if (TweenSystem* s = SystemOrNull())
    if (auto* e = s->Find(id_)) e->unscaled = true;
  return *this;
}

bool TweenHandle::IsActive() const {
  TweenSystem* s = SystemOrNull();
  return s && s->Find(id_) != nullptr;
}

void TweenHandle::Cancel() {
  if (TweenSystem* s = SystemOrNull()) s->Cancel(id_);
}

TweenHandle Tween::Move(GameObject* object, Vec3 target, float duration, Ease ease) {
  if (!object) throw MissingReference("tween of a missing object");
  return TweenSystem::Current().Start(object, TweenSystem::Property::Position, object->transform()->position(), target, duration,
                                      ease, [](Object& o, Vec3 v) { static_cast<GameObject&>(o).transform()->SetPosition(v); });
}

void Tween::Cancel(const Object* target) {
  if (TweenSystem* s = SystemOrNull()) s->CancelTarget(target);
}

TweenSystem* TweenSystem::Install(Engine& engine) { return engine.AddSystem(std::make_unique<TweenSystem>()); }

TweenSystem& TweenSystem::Current() {
  auto* s = Engine::Current().GetSystem<TweenSystem>();
  if (!s) throw std::logic_error("tweens need a TweenSystem (TweenSystem::Install)");
  return *s;
}

TweenHandle TweenSystem::Start(Object* target, Property property, Vec3 from, Vec3 to, float duration, Ease ease, Setter set) {
  for (auto& t : tweens_)
    if (!t->done && t->property == property && t->target.Get() == target) t->done = true;  // replaced
  auto e = std::make_unique<Entry>();
  // Ids start at 1, so a default handle, with id 0, matches nothing.
  e->id = ++nextId_;
  e->target = target;
  e->property = property;
  e->from = from;
  e->to = to;
  // With a duration of 0 the tween finishes on its first advance, before anything divides by it.
  e->duration = duration > 0 ? duration : 0;
  e->ease = ease;
  e->set = std::move(set);
  const uint64_t id = e->id;
  tweens_.push_back(std::move(e));
  return TweenHandle(id);
}

TweenSystem::Entry* TweenSystem::Find(uint64_t id) {
  for (auto& t : tweens_)
    if (t->id == id && !t->done) return t.get();
  return nullptr;
}

void TweenSystem::Cancel(uint64_t id) {
  if (Entry* e = Find(id)) e->done = true;
}

void TweenSystem::CancelTarget(const Object* target) {
  for (auto& t : tweens_)
    if (t->target.Get() == target) t->done = true;
}

size_t TweenSystem::ActiveCount() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->done && t->target; }));
}

void TweenSystem::Apply(Entry& e, float t) {
  Object* obj = e.target.Get();
  const float k = Evaluate(e.ease, t);
  // The end value is used as given, because from + (to - from) can be off by rounding.
  const Vec3 v = t >= 1 ? e.to : e.from + (e.to - e.from) * k;
  e.set(*obj, v);
}

void TweenSystem::AdvanceTweens(float scaledDt) {
  // Tweens started by completion call-backs begin with the next frame.
  const size_t n = tweens_.size();
  const Engine* engine = Engine::CurrentOrNull();
  const float realDt = engine ? engine->unscaledDeltaTime() : scaledDt;
  for (size_t i = 0; i < n; ++i) {
    // The pointer stays good when a call-back starts a tween and the vector grows, since entries
    // are allocated singly.
    Entry* e = tweens_[i].get();
    if (e->done) continue;
    if (!e->target) {
      e->done = true;
      continue;
    }
    e->elapsed += e->unscaled ? realDt : scaledDt;
    // The small margin keeps rounding in the summed frame times from costing an extra frame.
    const bool finished = e->elapsed + 1e-6f >= e->duration;
    Apply(*e, finished ? 1.0f : e->elapsed / e->duration);
    if (finished) {
      // Marked before the call-back runs, so inside it the handle is already inactive.
      e->done = true;
      if (e->onComplete) {
        std::function<void()> fn = std::move(e->onComplete);
        Engine::Current().Call(nullptr, "tween onComplete", fn);
      }
    }
  }
  std::erase_if(tweens_, [](const std::unique_ptr<Entry>& t) { return t->done; });
}

}  // namespace td

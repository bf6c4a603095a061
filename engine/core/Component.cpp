/*
 * Forwards a component's requests to its object, the engine and the engine's scheduler, passing
 * the component itself as owner so that its timers and routines can later be cancelled together.
 * The two switches change their flag first and then tell the engine, which reads the new state.
 * The scheduling calls need a component that is already attached to an object.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scheduler.h"

namespace td {

Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_->tag == t; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // An object still being built is not live, so just the flag changes here; Engine::Wake reads it
  // once the object comes to life.
  if (gameObject_ && gameObject_->live) gameObject_->engine()->ComponentEnabledChanged(this, on);
}

void Component::SetReceivesUpdates(bool on) {
  if (life_.updatesOff == !on) return;
  life_.updatesOff = !on;
  if (gameObject_) gameObject_->engine()->UpdatesSwitched(this);
}

unsigned long long Component::Invoke(std::function<void()> fn, float seconds) {
  return gameObject_->engine()->scheduler().AddInvoke(this, std::move(fn), seconds, 0, false);
}
void Component::InvokeRepeating(std::function<void()> fn, float first, float interval) {
  gameObject_->engine()->scheduler().AddInvoke(this, std::move(fn), first, interval, true);
}
void Component::CancelInvoke() { gameObject_->engine()->scheduler().CancelInvokes(this); }
void Component::CancelInvoke(unsigned long long id) { gameObject_->engine()->scheduler().CancelInvoke(id); }
bool Component::IsInvoking() const { return gameObject_->engine()->scheduler().HasInvokes(this); }

RoutineId Component::StartRoutine(Routine routine) {
  return gameObject_->engine()->scheduler().StartRoutine(this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { gameObject_->engine()->scheduler().StopRoutine(id); }
void Component::StopAllRoutines() { gameObject_->engine()->scheduler().StopRoutines(this); }

}  // namespace td

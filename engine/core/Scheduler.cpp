/*
 * Keeps timers and coroutine entries in two lists and works through them when handed the current
 * time. Cancelling or stopping only sets a flag, and flagged entries leave at the sweep that ends
 * RunTimers or RunRoutines, so a callback may cancel or add work in the middle of a pass. Routines
 * start at once in StartRoutine and later continue from RunRoutines, both through ResumeRoutine.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Engine.h"

namespace td {

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
  for (auto& r : routines_)
    if (r->h) r->h.destroy();
  routines_.clear();
  timers_.clear();
}

// ---- delayed and repeated calls ------------------------------------------------------------

unsigned long long Scheduler::AddInvoke(Component* owner, std::function<void()> fn, float first, float interval, bool repeating) {
  // A negative delay counts as zero: at time 10, first = -2 gives due = 10. Numbers start at 1, so
  // 0 is never a timer's number.
  timers_.push_back(Timer{++timerSeq_, owner, engine_.time() + std::max(0.0f, first), interval, repeating, false, std::move(fn)});
  return timerSeq_;
}

void Scheduler::CancelInvoke(unsigned long long id) {
  for (auto& t : timers_)
    if (t.seq == id) t.cancelled = true;
}

void Scheduler::CancelInvokes(const Component* owner) {
  for (auto& t : timers_)
    if (t.owner.Get() == owner) t.cancelled = true;
}

bool Scheduler::HasInvokes(const Component* owner) const {
  for (auto& t : timers_)
    if (!t.cancelled && t.owner.Get() == owner) return true;
  return false;
}

void Scheduler::RunTimers(double now) {
  std::vector<size_t> due;
  for (size_t i = 0; i < timers_.size(); ++i)
    if (!timers_[i].cancelled && timers_[i].due <= now + kTimeEpsilon) due.push_back(i);
  std::sort(due.begin(), due.end(), [this](size_t a, size_t b) {
    return std::tie(timers_[a].due, timers_[a].seq) < std::tie(timers_[b].due, timers_[b].seq);
  });
  std::vector<unsigned long long> seqs;
  for (size_t i : due) seqs.push_back(timers_[i].seq);
  // Each timer is looked up again by number, because an earlier call may have grown the list and
  // moved its elements, or cancelled a timer still to come.
  for (unsigned long long seq : seqs) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [seq](const Timer& t) { return t.seq == seq; });
    if (it == timers_.end() || it->cancelled) continue;
    Component* owner = it->owner.Get();
    if (!owner) {
      it->cancelled = true;
      continue;
    }
    std::function<void()> fn = it->fn;  // the list may grow during the call
    if (it->repeating) {
      const float step = std::max(it->interval, 1e-3f);
      // The next due time is set before the call, so the callback can still cancel the repeat.
      // With due 5, interval 0.5 and now 8, 5.5 is already past, so the next call is at 8.5 and
      // the missed ones are dropped.
      it->due += step;
      if (it->due <= now + kTimeEpsilon) it->due = now + step;  // no bursts after a stall
    } else {
      it->cancelled = true;
    }
    engine_.Call(owner, "Invoke", fn);
  }
  std::erase_if(timers_, [](const Timer& t) { return t.cancelled || !t.owner; });
}

// ---- routines --------------------------------------------------------------------------------

RoutineId Scheduler::StartRoutine(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  if (!owner->gameObject()->activeInHierarchy()) {
    // Release handed over ownership of the frame, so a refused routine must be destroyed here or
    // it would leak.
    h.destroy();
    Log::Warn("routine not started: object '" + owner->gameObject()->Path() + "' is inactive");
    return 0;
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = ++routineSeq_;
  e->owner = owner;
  e->object = owner->gameObject();
  e->h = h;
  RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  // The entry is listed first because the routine may start others while it runs; the list then
  // moves its pointers, but the entry stays put and raw remains valid.
  ResumeRoutine(*raw);  // runs to its first wait now
  return raw->id;
}

void Scheduler::ResumeRoutine(RoutineEntry& e) {
  e.running = true;
  e.h.promise().error = nullptr;
  e.h.resume();
  e.running = false;
  // The stored exception is rethrown inside engine_.Call, so a failing routine is reported the
  // same way as a failing callback, and then ends.
  if (auto err = e.h.promise().error) {
    Component* owner = e.owner.Get();
    engine_.Call(owner, "routine", [err] { std::rethrow_exception(err); });
    e.cancelled = true;
  }
  if (e.h.done()) e.cancelled = true;
}

void Scheduler::StopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id) r->cancelled = true;
}

void Scheduler::StopRoutines(const Component* owner) {
  for (auto& r : routines_)
    if (r->owner.Get() == owner) r->cancelled = true;
}

void Scheduler::StopRoutinesOf(const GameObject* go) {
  for (auto& r : routines_)
    if (r->owner && r->object == go) r->cancelled = true;
}

void Scheduler::RunRoutines(double now, bool clockMoved) {
  const size_t n = routines_.size();  // routines started now wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.cancelled) continue;
    if (!e.owner) {
      e.cancelled = true;
      continue;
    }
    auto& p = e.h.promise();
    // A routine waiting for a frame stays asleep while the clock stands still; a timed one
    // compares its wake time, with a small tolerance.
    const bool wake = p.nextFrame ? clockMoved : p.wakeAt <= now + kTimeEpsilon;
    if (wake) ResumeRoutine(e);
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) {
    // A coroutine may only be destroyed while suspended, so a running one is left for a later
    // sweep.
    if (!r->cancelled || r->running) return false;
    r->h.destroy();
    return true;
  });
}

// DropReleased has to follow before the next sweep in RunRoutines, which calls destroy on the
// handle of each cancelled entry and must not meet an emptied one.
void Scheduler::ReleaseRoutinesOf(const GameObject* go) {
  for (auto& r : routines_) {
    if (r->object != go) continue;
    r->cancelled = true;
    if (!r->running && r->h) {
      r->h.destroy();
      r->h = {};
    }
  }
}

void Scheduler::DropReleased() {
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return !r->h; });
}

}  // namespace td

#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace td {

class Component;
class Engine;
class GameObject;

// Delayed calls, repeated calls and timed routines, all in game time, each owned by a component
// and ending with it. The engine runs the due ones once a frame, after the updates; every call
// goes through the engine's call-back boundary.
class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // ---- delayed and repeated calls ----------------------------------------------------------
  unsigned long long AddInvoke(Component* owner, std::function<void()> fn, float first, float interval, bool repeating);
  void CancelInvoke(unsigned long long id);
  void CancelInvokes(const Component* owner);
  bool HasInvokes(const Component* owner) const;
  // Due calls in order of due time, then of scheduling; calls scheduled now wait for later.
  void RunTimers(double now);

  // ---- routines ------------------------------------------------------------------------------
  // Runs the routine to its first wait now; 0 (and nothing runs) when the owner's object is inactive.
  RoutineId StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Component* owner);
  void StopRoutinesOf(const GameObject* go);
  // Resumes the routines whose wait is over; those waiting a frame resume when the clock moved.
  void RunRoutines(double now, bool clockMoved);
  // An object about to be deleted: its routines end (whatever their owner), and their frames are
  // freed unless one is running (that one goes once it suspends). DropReleased forgets them.
  void ReleaseRoutinesOf(const GameObject* go);
  void DropReleased();
  // Everything goes without a call (the engine is being torn down).
  void Clear();

 private:
  struct Timer {
    unsigned long long seq;
    Ref<Component> owner;
    double due;
    float interval;
    bool repeating;
    bool cancelled = false;
    std::function<void()> fn;
  };
  struct RoutineEntry {
    RoutineId id;
    Ref<Component> owner;
    const GameObject* object;  // compared only, never followed once the owner is gone
    Routine::Handle h;
    bool running = false;
    bool cancelled = false;
  };
  void ResumeRoutine(RoutineEntry& e);

  Engine& engine_;
  std::vector<Timer> timers_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  unsigned long long timerSeq_ = 0;
  RoutineId routineSeq_ = 0;
};

}  // namespace td

#pragma once
#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace td {

class GameObject;
class Transform;
class TypeInfo;
class Collider2D;
struct Collision2D;

// Base of every component. All call-backs are optional; the engine calls them through its
// call-back boundary, so an exception thrown here is logged and the frame goes on.
class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  inline Transform* transform() const;  // defined in GameObject.h
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren() const;

  // Enabled flag: disabling runs OnDisable, enabling (on an active object) runs OnEnable.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  inline bool IsActiveAndEnabled() const;  // defined in GameObject.h

  // Whether the engine calls Update every frame (on by default). A component whose Update has
  // nothing to do for a while takes itself out of the pass; back in, it takes its creation-order
  // place again. Switched during the pass: out at once; back in, it runs in this pass if its
  // place is still ahead. Enabled, active and started are still required as before.
  void SetReceivesUpdates(bool on);
  bool ReceivesUpdates() const { return !life_.updatesOff; }

  virtual const TypeInfo& Type() const = 0;

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Contacts, delivered after the physics step that saw them.
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
  // Debug guides (F3).
  virtual void OnDrawGizmos() {}
  // The player left the game (true: focus lost, sent to the background, ended by the system)
  // or came back (false). What must survive the process being killed is saved on true.
  virtual void OnApplicationPause(bool paused) {}

  // Scheduling in game time; all of it ends with this component.
  // Returns an id that CancelInvoke(id) takes to call off just this one.
  unsigned long long Invoke(std::function<void()> fn, float seconds);
  template <class T>
  unsigned long long Invoke(void (T::*method)(), float seconds) {
    T* self = static_cast<T*>(this);
    return Invoke([self, method] { (self->*method)(); }, seconds);
  }
  void InvokeRepeating(std::function<void()> fn, float first, float interval);
  template <class T>
  void InvokeRepeating(void (T::*method)(), float first, float interval) {
    T* self = static_cast<T*>(this);
    InvokeRepeating([self, method] { (self->*method)(); }, first, interval);
  }
  void CancelInvoke();
  void CancelInvoke(unsigned long long id);
  bool IsInvoking() const;

  // Timed routines run until their first wait right away, like the step lists they implement.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Engine bookkeeping.
  struct LifeState {
    bool awoken = false;
    bool enableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool started = false;
    bool startQueued = false;
    bool destroyed = false;
    bool updatesOff = false;    // taken out of the Update pass by the component
    bool inUpdatePass = false;  // has an entry in the engine's Update pass
    uint64_t updateOrder = 0;   // place in creation order, given when it joins the update order
  };
  LifeState& life() { return life_; }
  const LifeState& life() const { return life_; }
  void AttachTo(GameObject* go) { gameObject_ = go; }
  void SetEnabledSilently(bool on) { enabled_ = on; }

 private:
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  LifeState life_;
};

// Components with behaviour (the game's own). Kept as its own name for readability.
class Behaviour : public Component {};

}  // namespace td

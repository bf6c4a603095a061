#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace td {

enum class Ease { OutQuad, Linear, InQuad, InOutQuad };
float Evaluate(Ease ease, float t);  // t in 0..1

// A running tween, by id; stays harmless once the tween has ended.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(uint64_t id) : id_(id) {}
  // Runs once when the tween reaches its target (not when it is replaced or its target dies).
  TweenHandle& OnComplete(std::function<void()> fn);
  // Runs on real time instead of game time: a time scale of 0 does not hold it.
  TweenHandle& Unscaled();
  bool IsActive() const;
  void Cancel();
  uint64_t id() const { return id_; }

 private:
  uint64_t id_ = 0;
};

// Tweens to a target over a duration in game time (a time scale of 0 holds them), quadratic
// ease-out unless told otherwise. The start is where the property is when the tween is made;
// the last step sets the target exactly. A new tween of the same property of the same target
// replaces the old one; a destroyed target ends its tweens silently. Needs a TweenSystem.
// The UI's rectangles have tweens of their own (UITween, engine/ui/UITween.h).
struct Tween {
  // The object's world position.
  static TweenHandle Move(GameObject* object, Vec3 target, float duration, Ease ease = Ease::OutQuad);
  // Ends every tween of a target without completing it.
  static void Cancel(const Object* target);
};

class TweenSystem : public EngineSystem {
 public:
  static TweenSystem* Install(Engine& engine);
  // The current engine's; throws std::logic_error when it has none.
  static TweenSystem& Current();
  void AdvanceTweens(float scaledDt) override;

  // Which property of its target a tween drives: a new tween of the same one replaces it.
  enum class Property { AnchoredY, Size, Position };
  // Puts a value between `from` and `to` into the target, which is alive when it is called.
  using Setter = std::function<void(Object& target, Vec3 value)>;
  struct Entry {
    uint64_t id = 0;
    Ref<Object> target;
    Property property = Property::Position;
    Vec3 from, to;
    float duration = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    Setter set;
    std::function<void()> onComplete;
    bool unscaled = false;
    bool done = false;
  };
  TweenHandle Start(Object* target, Property property, Vec3 from, Vec3 to, float duration, Ease ease, Setter set);
  Entry* Find(uint64_t id);
  void Cancel(uint64_t id);
  void CancelTarget(const Object* target);
  size_t ActiveCount() const;

 private:
  void Apply(Entry& e, float t);
  std::vector<std::unique_ptr<Entry>> tweens_;
  uint64_t nextId_ = 0;
};

}  // namespace td

#pragma once
#include "engine/core/Engine.h"

namespace td {

// The player's poses, as the player's animator takes them in its "State" parameter (and a
// best run's ghost records them).
enum class PlayerPose { Idle = 0, Run = 1, Jump = 2, Fall = 3 };

// The player character as the cameras, the ghost and the level controller see it. PlayerCtrl
// (game/player, above them) keeps it; they find it on the player's object and need not know
// the controller behind it.
class PlayerView : public Behaviour {
 public:
  virtual bool Grounded() const = 0;
  // Against a wall (its side sensors tell), or held so at the sign of a level's final phase:
  // the background does not scroll with the run keys.
  virtual bool Stuck() const = 0;
  virtual void SetStuck() = 0;
  // The on-screen run buttons held.
  virtual bool LeftPressed() const = 0;
  virtual bool RightPressed() const = 0;
  virtual PlayerPose Pose() const = 0;
  virtual bool FacingLeft() const = 0;
  // Seconds the world stands still when the player stomps an enemy.
  virtual float StompHitStop() const = 0;
};

}  // namespace td

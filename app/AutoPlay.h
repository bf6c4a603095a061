#pragma once
#include <nlohmann/json.hpp>

namespace td {
class Engine;
class InputSystem;
}  // namespace td

namespace td::app {

// A player by simple rules, for measuring levels (`--autoplay`): hold right; jump at a wall, a
// pit, water, a hazard or an enemy ahead (found by raycasts and overlap boxes); double-jump at
// the top of a jump when there is still no ground ahead or a wall stands in the way. It presses
// the actions a player's keys do, through the input system's scripted source, holding Jump for a
// full jump as a player would. Off unless asked for.
class AutoPlayer {
 public:
  explicit AutoPlayer(InputSystem& input) : input_(input) {}

  // Decides this frame's presses (the input system shows them from the next frame).
  void BeforeFrame(Engine& engine);
  // The level was completed or the game is over, and the end panel has had time to show.
  bool Done() const { return doneFrames_ >= kAfterEnd; }
  // For the run's report: frames played, seconds to completion, jumps, whether it finished.
  nlohmann::ordered_json Report() const;

 private:
  static constexpr int kAfterEnd = 150;  // frames kept after the end, for the panel's stars
  void Press(int holdFrames);
  void Release();

  InputSystem& input_;
  long long frame_ = 0;
  long long startFrame_ = -1;     // the first frame with a player
  long long finishedFrame_ = -1;  // the first frame the level read as completed
  bool gameOver_ = false;
  int doneFrames_ = 0;
  int holdLeft_ = 0;  // frames Jump stays held
  long long releasedAt_ = -100;
  bool airJumpUsed_ = false;
  float bestX_ = -1e9f;
  long long lastProgress_ = 0;
  int jumps_ = 0, doubleJumps_ = 0;
};

}  // namespace td::app

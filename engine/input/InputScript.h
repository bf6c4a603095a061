#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputActions.h"

namespace td {

// One change of a scripted action: from frame `frame` on (0 = the first frame after the script
// is attached) the action holds `value` (an axis value, or 1/0 for a held/released button).
struct ScriptedChange {
  enum class Kind { Action, Touch, Release };
  long long frame = 0;
  std::string action;
  float value = 0;
  Kind kind = Kind::Action;
  long long pointer = 0;  // Touch and Release: the finger's id (0 is the mouse)
  float x = 0, y = 0;     // Touch: canvas units, y up from the bottom-left corner
};

// A parsed input script. Text form, one change a line, sorted by frame:
//   FRAME ACTION VALUE      e.g. "0 Horizontal 1", "30 Jump 1", "31 Jump 0"
//   FRAME Touch ID X Y      a pointer goes down (or moves, when ID is down) at canvas point X, Y
//   FRAME Release ID        and comes up where it last was
// ID 0 is the mouse, other ids are touch fingers.
// '#' starts a comment; blank lines are allowed.
struct ScriptedInput {
  std::string source;  // file name, for messages
  std::vector<ScriptedChange> changes;
};

// A line of an input script that cannot be used; what() reads "FILE:LINE: fault".
class InputScriptError : public std::runtime_error {
 public:
  explicit InputScriptError(const std::string& what) : std::runtime_error(what) {}
};

// Throws InputScriptError naming the file, the line and the fault: a malformed line, a bad
// frame number or value, an unknown action, frames out of order, a button value other than
// 0 or 1, an axis value outside -1..1.
ScriptedInput ParseScript(const InputActions& actions, std::string_view text, const std::string& fileNameForErrors);

// One script line, "FRAME ACTION VALUE\n", with the value in its shortest exact form so a
// written script reads back to the same floats.
std::string ScriptLine(long long frame, const std::string& action, float value);
std::string TouchLine(long long frame, long long pointer, float x, float y);
std::string ReleaseLine(long long frame, long long pointer);

}  // namespace td

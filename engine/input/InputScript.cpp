/*
 * Reads input scripts from text into timed changes and writes single changes back as lines of the
 * same form. ParseScript takes the text a line at a time, cuts it into words, checks them against
 * the known actions and throws at the first fault, so a script it returns is complete and in frame
 * order. The number helpers serve both directions: for a finite float, Shortest writes digits that
 * ParseValue reads back to the same value.
 */
#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace td {
namespace {

// The words are views into the line, not copies, and last only as long as the script text. "30
// Jump 1" gives "30", "Jump" and "1", however many blanks stand between them.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    // Only blanks at the end of a line leave j equal to i; they add no word.
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole word must be a number: "30x" stops before its end and fails, and "-1" parses but is
// below 0. Pointer ids are read by the same rule.
bool ParseFrame(std::string_view s, long long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

bool ParseValue(std::string_view s, float& out) {
  // from_chars does not accept a leading plus, so "+1" is read as "1".
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
#if defined(__cpp_lib_to_chars)
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars also understands "inf" and "nan", which the finite check turns away.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
#else
  // No floating-point from_chars in this library: strtof on what from_chars would take
  // (plain decimal, no sign but '-', no spaces, no hex).
  if (s.empty() || s.find_first_not_of("0123456789.eE-+") != std::string_view::npos || s.front() == '+')
    return false;
  // strtof needs a terminating zero, which a view into the script does not have.
  const std::string copy(s);
  char* end = nullptr;
  out = std::strtof(copy.c_str(), &end);
  return end == copy.c_str() + copy.size() && std::isfinite(out);
#endif
}

std::string Shortest(float v) {
  char buf[32];
#if defined(__cpp_lib_to_chars)
  // to_chars writes no terminating zero, so the string is made from the range it filled. 0.1f
  // comes out as "0.1", not as a long decimal.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
#else
  // The fewest digits that read back as the same float.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
#endif
}

}  // namespace

ScriptedInput ParseScript(const InputActions& actions, std::string_view text, const std::string& fileNameForErrors) {
  ScriptedInput script;
  script.source = fileNameForErrors;
  int lineNo = 0;
  long long lastFrame = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the number in a message matches the
    // one in an editor.
    ++lineNo;
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Throws every time, so the code after a failed check may rely on what was checked, such as
    // `action` not being null.
    const auto fail = [&](const std::string& fault) {
      throw InputScriptError(fileNameForErrors + ":" + std::to_string(lineNo) + ": " + fault);
    };
    const auto words = Words(line);
    if (words.empty()) continue;
    // Touch and Release are reserved in the second column: they are tested before any action name
    // is looked up, and have their own word counts.
    const bool pointer = words.size() >= 2 && (words[1] == "Touch" || words[1] == "Release");
    if (!pointer && words.size() != 3) fail("expected FRAME ACTION VALUE, got '" + std::string(line) + "'");

    ScriptedChange c;
    if (!ParseFrame(words[0], c.frame)) fail("bad frame number '" + std::string(words[0]) + "'");
    // Several changes may share a frame, so 30 after 30 passes and 29 after 30 fails. Playback
    // depends on this order, as it stops at the first change that is not yet due.
    if (c.frame < lastFrame) fail("frame " + std::to_string(c.frame) + " comes after frame " + std::to_string(lastFrame));
    if (pointer) {
      const bool touch = words[1] == "Touch";
      if (words.size() != (touch ? 5u : 3u))
        fail(touch ? "expected FRAME Touch ID X Y, got '" + std::string(line) + "'"
                   : "expected FRAME Release ID, got '" + std::string(line) + "'");
      c.kind = touch ? ScriptedChange::Kind::Touch : ScriptedChange::Kind::Release;
      c.action = std::string(words[1]);
      if (!ParseFrame(words[2], c.pointer)) fail("bad pointer id '" + std::string(words[2]) + "'");
      if (touch && (!ParseValue(words[3], c.x) || !ParseValue(words[4], c.y)))
        fail("bad point '" + std::string(words[3]) + " " + std::string(words[4]) + "'");
      lastFrame = c.frame;
      script.changes.push_back(std::move(c));
      continue;
    }
    c.action = std::string(words[1]);
    const InputAction* action = actions.Find(c.action);
    if (!action) fail("unknown action '" + c.action + "'");
    if (!ParseValue(words[2], c.value)) fail("bad value '" + std::string(words[2]) + "'");
    if (action->kind == ActionKind::Button && c.value != 0 && c.value != 1)
      fail("button '" + c.action + "' takes 0 or 1, not " + std::string(words[2]));
    if (action->kind == ActionKind::Axis && (c.value < -1 || c.value > 1))
      fail("axis '" + c.action + "' value " + std::string(words[2]) + " is outside -1..1");
    if (c.value == 0) c.value = 0;  // no "-0" in recordings
    lastFrame = c.frame;
    script.changes.push_back(std::move(c));
  }
  return script;
}

// Adding no sign to zero keeps recordings uniform: a y of -0 is written as 0, so the line may read
// "3 Touch 0 1.5 0".
std::string TouchLine(long long frame, long long pointer, float x, float y) {
  return std::to_string(frame) + " Touch " + std::to_string(pointer) + " " + Shortest(x == 0 ? 0.0f : x) + " " +
         Shortest(y == 0 ? 0.0f : y) + "\n";
}

std::string ReleaseLine(long long frame, long long pointer) {
  return std::to_string(frame) + " Release " + std::to_string(pointer) + "\n";
}

std::string ScriptLine(long long frame, const std::string& action, float value) {
  return std::to_string(frame) + " " + action + " " + Shortest(value == 0 ? 0.0f : value) + "\n";
}

}  // namespace td

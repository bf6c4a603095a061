#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace td {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool ParseFrame(std::string_view s, long long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

bool ParseValue(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

std::string Shortest(float v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

ScriptedInput ParseScript(const InputActions& actions, std::string_view text, const std::string& fileNameForErrors) {
  ScriptedInput script;
  script.source = fileNameForErrors;
  int lineNo = 0;
  long long lastFrame = 0;
  while (!text.empty()) {
    ++lineNo;
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const auto fail = [&](const std::string& fault) {
      throw InputScriptError(fileNameForErrors + ":" + std::to_string(lineNo) + ": " + fault);
    };
    const auto words = Words(line);
    if (words.empty()) continue;
    if (words.size() != 3) fail("expected FRAME ACTION VALUE, got '" + std::string(line) + "'");

    ScriptedChange c;
    if (!ParseFrame(words[0], c.frame)) fail("bad frame number '" + std::string(words[0]) + "'");
    if (c.frame < lastFrame)
      fail("frame " + std::to_string(c.frame) + " comes after frame " + std::to_string(lastFrame));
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

std::string ScriptLine(long long frame, const std::string& action, float value) {
  return std::to_string(frame) + " " + action + " " + Shortest(value == 0 ? 0.0f : value) + "\n";
}

}  // namespace td

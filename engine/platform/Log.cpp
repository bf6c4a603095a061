/*
 * Sends each log line through one function, Emit, to the in-memory list and, when enabled, the
 * console and the log file. Write, Warn and Error differ only in prefix, stream and whether the
 * line counts as an error. They share one state object.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace td {
namespace {
struct LogState {
  std::vector<std::string> lines;
  long long dropped = 0;
  std::ofstream file;
  bool echo = true;
  bool echoLines = true;
};
// Built on first use, so logging works even from another file's static initialisers.
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

namespace {
void Emit(std::string_view line, std::ostream& echo, bool isError) {
  auto& s = State();
  if (s.lines.size() >= 2 * Log::kKeptLines) {  // drop the older half at once: amortised constant
    // At 4000 lines the first 2000 go, and the new line then makes 2001.
    s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(s.lines.size() - Log::kKeptLines));
    s.dropped += static_cast<long long>(Log::kKeptLines);
  }
  s.lines.emplace_back(line);
  if (s.echo && (isError || s.echoLines)) {
    echo << line << '\n';
    echo.flush();
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    s.file.flush();
  }
}
}  // namespace

void Log::Write(std::string_view line) { Emit(line, std::cout, false); }
// Errors go to standard error: they reach the player even when the log file cannot be written.
void Log::Error(std::string_view line) { Emit("error: " + std::string(line), std::cerr, true); }
// Goes through Write, so SetLineEcho(false) keeps warnings off the console too.
void Log::Warn(std::string_view line) { Write("warning: " + std::string(line)); }

void Log::OpenFile(const std::string& path) {
  auto& s = State();
  if (s.file.is_open()) s.file.close();
  s.file.open(path, std::ios::out | std::ios::app);
  if (!s.file) {
    s.file.close();
    Warn("cannot open log file " + path);
  }
}

void Log::CloseFile() { State().file.close(); }
void Log::SetEcho(bool toStdout) { State().echo = toStdout; }
void Log::SetLineEcho(bool toStdout) { State().echoLines = toStdout; }
const std::vector<std::string>& Log::Lines() { return State().lines; }
void Log::ClearLines() {
  State().lines.clear();
  State().dropped = 0;
}
// Lines()[i] is line DroppedLines() + i since the last ClearLines, counting from 0.
long long Log::DroppedLines() { return State().dropped; }

}  // namespace td

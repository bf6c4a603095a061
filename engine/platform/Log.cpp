/*
 * Every write goes through one process-wide state created on first use: it lands in the in-memory
 * list, then on stdout and in the open file, each flushed at once so the text is out before the
 * next call.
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
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Log::Write(std::string_view line) {
  auto& s = State();
  if (s.lines.size() >= 2 * kKeptLines) {  // drop the older half at once: amortised constant
    // With kKeptLines at 2000, the write that finds 4000 lines erases the first 2000, so the list
    // holds 2001 afterwards.
    s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(s.lines.size() - kKeptLines));
    s.dropped += static_cast<long long>(kKeptLines);
  }
  s.lines.emplace_back(line);
  if (s.echo) {
    std::cout << line << '\n';
    std::cout.flush();
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    s.file.flush();
  }
}

void Log::Error(std::string_view line) { Write("error: " + std::string(line)); }
void Log::Warn(std::string_view line) { Write("warning: " + std::string(line)); }

void Log::OpenFile(const std::string& path) {
  auto& s = State();
  if (s.file.is_open()) s.file.close();
  s.file.open(path, std::ios::out | std::ios::app);
  if (!s.file) {
    // No file is open at this point, so the warning below reaches only the list and stdout.
    s.file.close();
    Warn("cannot open log file " + path);
  }
}

void Log::CloseFile() { State().file.close(); }
void Log::SetEcho(bool toStdout) { State().echo = toStdout; }
const std::vector<std::string>& Log::Lines() { return State().lines; }
void Log::ClearLines() {
  State().lines.clear();
  State().dropped = 0;
}
long long Log::DroppedLines() { return State().dropped; }

}  // namespace td

#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace td {

// The game's log: every line goes to stdout (errors to stderr), the log file (when one is open) and the
// in-memory list that run reports show. Lines are kept exactly as written; the in-memory list
// keeps the latest lines only (between kKeptLines and twice that), so a long run stays small.
class Log {
 public:
  static void Write(std::string_view line);
  // Engine diagnostics (call-back faults, asset problems) go through here too, with a prefix,
  // so the game's own lines stay recognisable.
  static void Error(std::string_view line);
  static void Warn(std::string_view line);

  static void OpenFile(const std::string& path);
  static void CloseFile();
  static void SetEcho(bool toStdout);  // every line, errors too
  // Only the lines other than errors: off, they go to the log file and the list alone (a checker
  // run keeps its standard output for its findings).
  static void SetLineEcho(bool toStdout);
  static const std::vector<std::string>& Lines();
  static void ClearLines();
  // Lines dropped from the front of the in-memory list since the last ClearLines.
  static long long DroppedLines();
  static constexpr size_t kKeptLines = 2000;
};

}  // namespace td

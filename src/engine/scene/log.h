#pragma once
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
  double time;    // world seconds
  int64_t frame;  // world frame
};

// A world's log. Lines go to the terminal and stay readable by tests. A line that repeats
// identically in consecutive frames is printed once and counted.
class Log {
 public:
  explicit Log(std::string device = {}) : device_(std::move(device)) {}

  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);
  // A caught exception in a hook, listener or routine: logged at error level and counted.
  void ScriptFailure(std::string_view where, std::string_view what);

  // The recent lines, oldest first: past kMaxLines the older half goes.
  const std::vector<LogLine>& lines() const { return lines_; }
  // How many lines were written since the log began, those gone included: line i of lines() is
  // the (written() - lines().size() + i)th, for a reader that follows the log as it grows.
  size_t written() const { return written_; }
  static constexpr size_t kMaxLines = 20000;
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  int scriptFailures() const { return scriptFailures_; }
  void Clear() { lines_.clear(); }

  void SetEcho(bool echo) { echo_ = echo; }
  void SetClock(double time, int64_t frame) {
    time_ = time;
    frame_ = frame;
  }
  void Flush();  // report a pending repetition count
  // Process-wide default for new logs; tests turn terminal output off.
  static void SetDefaultEcho(bool echo);

 private:
  std::string device_;
  std::vector<LogLine> lines_;
  size_t written_ = 0;
  int scriptFailures_ = 0;
  bool echo_;
  double time_ = 0;
  int64_t frame_ = 0;
  // repetition folding
  std::string lastText_;
  LogLevel lastLevel_ = LogLevel::Info;
  int64_t lastFrame_ = -2;
  int repeats_ = 0;

 public:
  Log(const Log&) = delete;
};

}  // namespace mw

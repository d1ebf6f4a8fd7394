/*
 * Stores a world's log lines in memory and echoes them to the terminal through spdlog; it also
 * builds the exception for an empty or destroyed reference. Level helpers and ScriptFailure all
 * pass through Write, which stamps a line with the time and frame last given to SetClock, stores
 * it, then either folds it into a repetition count or prints it.
 */
#include "engine/scene/log.h"

#include <cxxabi.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>

#include "engine/scene/lifetime.h"

namespace mw {

namespace {
std::atomic<bool> gDefaultEcho{true};
spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}
}  // namespace

void ThrowDeadRef(const char* type, bool empty) {
  int status = 0;
  // The demangler returns a malloc'd buffer, or null on failure, so the text is copied into a
  // string before the free.
  char* readable = abi::__cxa_demangle(type, nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type;
  std::free(readable);
  if (name.rfind("mw::", 0) == 0) name = name.substr(4);
  throw ScriptFailure(fmt::format("{} reference to {}", empty ? "empty" : "destroyed", name));
}

void Log::SetDefaultEcho(bool echo) { gDefaultEcho = echo; }

void Log::Write(LogLevel level, std::string_view text) {
  if (lines_.empty() && lastFrame_ == -2) echo_ = gDefaultEcho;
  // Dropping half at once keeps the costly front erase rare: at 20000 lines the oldest 10000 go.
  if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 2);
  lines_.push_back({level, std::string(text), time_, frame_});
  ++written_;
  bool same = text == lastText_ && level == lastLevel_;
  // The same line in frames 5, 6 and 7 prints once and leaves repeats_ at 2; a gap, as in 5 then
  // 7, prints again.
  if (same && (frame_ == lastFrame_ + 1 || (frame_ == lastFrame_ && repeats_ > 0))) {
    ++repeats_;
    lastFrame_ = frame_;
    return;
  }
  // Must run before lastLevel_ is overwritten, since the pending count belongs to the previous
  // line.
  Flush();
  lastText_ = text;
  lastLevel_ = level;
  lastFrame_ = frame_;
  if (echo_) {
    if (device_.empty())
      spdlog::log(ToSpd(level), "{}", text);
    else
      spdlog::log(ToSpd(level), "[{}] {}", device_, text);
  }
}

void Log::Flush() {
  if (repeats_ > 0 && echo_) {
    if (device_.empty())
      spdlog::log(ToSpd(lastLevel_), "(last line repeated {} more times)", repeats_);
    else
      spdlog::log(ToSpd(lastLevel_), "[{}] (last line repeated {} more times)", device_, repeats_);
  }
  repeats_ = 0;
}

void Log::ScriptFailure(std::string_view where, std::string_view what) {
  ++scriptFailures_;
  Write(LogLevel::Error, fmt::format("script failure in {}: {}", where, what));
}

bool Log::Contains(std::string_view text) const { return Count(text) > 0; }

int Log::Count(std::string_view text) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.text == text) ++n;
  return n;
}

}  // namespace mw

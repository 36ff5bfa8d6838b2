#include "runtime/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace rt {
namespace {
struct LogState {
  std::map<int, LogSink> sinks;
  int nextId = 1;
  FILE* file = nullptr;
  bool toStderr = true;
  // Sounds are decoded and shapes rasterised on threads of their own, which
  // may log; a sink may log again.
  std::recursive_mutex lock;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void log(std::string_view line) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    std::fflush(s.file);
  }
  // Copy: a sink may remove itself while we iterate.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(line);
}

int addLogSink(LogSink sink) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  int id = s.nextId++;
  s.sinks[id] = std::move(sink);
  return id;
}

void removeLogSink(int id) {
  std::lock_guard<std::recursive_mutex> hold(state().lock);
  state().sinks.erase(id);
}

void setLogFile(const std::string& path) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void setLogToStderr(bool on) { state().toStderr = on; }

}  // namespace rt

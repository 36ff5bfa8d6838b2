#include "runtime/core/Log.h"

#include <cstdio>
#include <map>

namespace rt {
namespace {
struct LogState {
  std::map<int, LogSink> sinks;
  int nextId = 1;
  FILE* file = nullptr;
  bool toStderr = true;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void log(std::string_view line) {
  auto& s = state();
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
  int id = s.nextId++;
  s.sinks[id] = std::move(sink);
  return id;
}

void removeLogSink(int id) { state().sinks.erase(id); }

void setLogFile(const std::string& path) {
  auto& s = state();
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void setLogToStderr(bool on) { state().toStderr = on; }

}  // namespace rt

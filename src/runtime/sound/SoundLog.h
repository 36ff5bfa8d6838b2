#pragma once
// The record of every sound played, with start and stop times in loop time.
// Headless runs write it as one JSON line per play and per end to a file;
// tests and the autopilot query it in memory.
//
//   {"event":"play","asset":"btns","channel":0,"loops":1,"volume":1,"startMs":1200}
//   {"event":"stop","asset":"btns","channel":0,"loops":1,"volume":1,"startMs":1200,
//    "stopMs":1650,"reason":"complete"}
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace rt {

struct SoundLogEntry {
  uint64_t id = 0;
  std::string asset;
  int channel = -1;
  int loops = 1;
  double volume = 1.0;
  double startMs = 0;
  std::optional<double> stopMs;  // none while playing
  std::string reason;            // "complete" or "stopped" once ended
};

class SoundLog {
 public:
  SoundLog() = default;
  ~SoundLog();
  SoundLog(const SoundLog&) = delete;
  SoundLog& operator=(const SoundLog&) = delete;

  // Appends the JSON lines to path from now on; an empty path stops that.
  bool setFile(const std::string& path);

  // Returns the entry's id for ended().
  uint64_t started(const std::string& asset, int channel, int loops, double volume, double startMs);
  void ended(uint64_t id, double stopMs, const std::string& reason);

  const std::vector<SoundLogEntry>& entries() const { return entries_; }
  // Whether the asset started at or after ms.
  bool soundPlayedSince(const std::string& asset, double ms) const;
  bool isPlaying(const std::string& asset) const;
  void clear() { entries_.clear(); }

 private:
  void writeLine(const std::string& line);

  std::vector<SoundLogEntry> entries_;
  FILE* file_ = nullptr;
  uint64_t nextId_ = 1;
};

}  // namespace rt

/*
 * Keeps an entry in memory for each play and, when a file is set, appends a JSON line at its start
 * and another at its end. The id returned at the start is what finds the entry again at the end.
 */
#include "runtime/sound/SoundLog.h"

#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"

namespace rt {
namespace {

nlohmann::json toJson(const char* event, const SoundLogEntry& e) {
  nlohmann::json j;
  j["event"] = event;
  j["asset"] = e.asset;
  j["channel"] = e.channel;
  j["loops"] = e.loops;
  j["volume"] = e.volume;
  j["startMs"] = e.startMs;
  if (e.stopMs) {
    j["stopMs"] = *e.stopMs;
    j["reason"] = e.reason;
  }
  return j;
}

}  // namespace

SoundLog::~SoundLog() {
  if (file_) std::fclose(file_);
}

bool SoundLog::setFile(const std::string& path) {
  // Closes the former file first, so changing or clearing the path leaves no handle open.
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) log("[Sound] cannot write the sound log to " + path);
  return file_ != nullptr;
}

void SoundLog::writeLine(const std::string& line) {
  if (!file_) return;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // Flushed per line, so the lines so far are in the file even if the program ends abruptly.
  std::fflush(file_);
}

uint64_t SoundLog::started(const std::string& asset, int channel, int loops, double volume,
                           double startMs) {
  SoundLogEntry e;
  // Ids go on counting after clear(), so a late end cannot hit a newer entry.
  e.id = nextId_++;
  e.asset = asset;
  e.channel = channel;
  e.loops = loops;
  e.volume = volume;
  e.startMs = startMs;
  entries_.push_back(e);
  writeLine(toJson("play", e).dump());
  return e.id;
}

void SoundLog::ended(uint64_t id, double stopMs, const std::string& reason) {
  // Searched from the newest entry, as the sound that ends has usually started recently.
  auto it = entries_.rbegin();
  while (it != entries_.rend() && it->id != id) ++it;
  if (it == entries_.rend() || it->stopMs) return;  // cleared meanwhile, or already ended
  auto& e = *it;
  e.stopMs = stopMs;
  e.reason = reason;
  writeLine(toJson("stop", e).dump());
}

bool SoundLog::soundPlayedSince(const std::string& asset, double ms) const {
  for (const auto& e : entries_)
    if (e.asset == asset && e.startMs >= ms) return true;
  return false;
}

bool SoundLog::isPlaying(const std::string& asset) const {
  for (const auto& e : entries_)
    if (e.asset == asset && !e.stopMs) return true;
  return false;
}

}  // namespace rt

#pragma once
// The request log: one JSON object per line, appended as requests arrive.

#include <filesystem>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace stub {

class RequestLog {
 public:
  // Creates the log's folder when missing; an empty path logs nothing.
  explicit RequestLog(std::filesystem::path path);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Appends one line. A line is written whole or not at all: a failed write
  // (full disk, removed folder) is undone, reported once on stderr and the
  // stub keeps serving.
  bool append(const nlohmann::ordered_json& line);

  const std::filesystem::path& path() const { return path_; }

 private:
  bool openLocked();

  std::filesystem::path path_;
  std::mutex mutex_;
  int fd_ = -1;
  bool reported_ = false;
};

// "2026-12-23T13:25:00.123Z" for now.
std::string utcTimestamp();

}  // namespace stub

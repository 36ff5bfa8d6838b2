/*
 * Appends JSON records to a file through one descriptor, opened on demand and kept until
 * destruction. append builds the text before taking the mutex, then opens, measures and writes
 * under it, so threads sharing the object do not interleave records. A failed open is tried again
 * on the next append.
 */
#include "RequestLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace stub {

RequestLog::RequestLog(std::filesystem::path path) : path_(std::move(path)) {
  if (path_.empty()) return;
  std::lock_guard lock(mutex_);
  openLocked();
}

RequestLog::~RequestLog() {
  if (fd_ >= 0) ::close(fd_);
}

// The caller holds mutex_, which guards fd_ and reported_. A folder that could not be created
// shows up as a failed open.
bool RequestLog::openLocked() {
  if (fd_ >= 0) return true;
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0 && !reported_) {
    std::fprintf(stderr, "[publisher-stub] cannot open the request log %s: %s\n", path_.c_str(),
                 std::strerror(errno));
    reported_ = true;
  }
  return fd_ >= 0;
}

bool RequestLog::append(const nlohmann::ordered_json& line) {
  if (path_.empty()) return true;
  // Request texts may hold any bytes; broken UTF-8 is replaced, not fatal.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The compact dump escapes newlines inside strings, so this is the record's only line break.
  text.push_back('\n');
  std::lock_guard lock(mutex_);
  if (!openLocked()) return false;
  // The size before writing is the point to which a partial record is cut back.
  struct stat before {};
  bool sized = ::fstat(fd_, &before) == 0;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // ftruncate may overwrite errno, so the write's own error is kept for the message.
      int err = errno;
      // Take back a partial line so that every line of the log stays whole.
      if (done > 0 && sized && ::ftruncate(fd_, before.st_size) != 0) {
        // Nothing more can be done; the reader skips a broken last line.
      }
      if (!reported_) {
        std::fprintf(stderr, "[publisher-stub] cannot write the request log %s: %s\n",
                     path_.c_str(), std::strerror(n < 0 ? err : ENOSPC));
        reported_ = true;
      }
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // Success rearms the message, so a later failure is reported again.
  reported_ = false;
  return true;
}

std::string utcTimestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  // The part within the current second: 1234567 ms since the epoch leaves 567.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace stub

#pragma once
// The record of every web request the game makes: one "[Web] ..." log line
// each and, when a file is set, one JSON line each with the loop time, so
// headless runs can check what went out ("no ad request before consent").
// Values of form fields whose names look secret are written as "***".
//
//   {"t":1234.0,"method":"POST","url":"http://127.0.0.1:8080/x","fields":{"id":"7"}}
#include <deque>
#include <string>

#include "runtime/net/Url.h"

namespace rt::net {

class RequestLog {
 public:
  static RequestLog& instance();

  // Appends to path from now on; an empty path stops the file. The variable
  // OVRILLA_REQUEST_LOG sets it at first use.
  void setFile(const std::string& path);
  const std::string& file() const { return path_; }

  void record(const std::string& method, const std::string& url, const Fields& fields);

  // One request as recorded (credentials and secret values already removed).
  struct Entry {
    double timeMs = 0;
    std::string method;
    std::string url;
    Fields fields;
  };
  // Whether a request whose address contains urlPart went out at or after
  // sinceMs (loop time). The newest kKeep requests are kept in memory.
  bool webRequestSince(const std::string& urlPart, double sinceMs) const;
  const std::deque<Entry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }
  static constexpr size_t kKeep = 4096;

  // True for names such as "password", "api_key", "secret", "token".
  static bool isSecretName(const std::string& name);

 private:
  RequestLog();
  std::string path_;
  std::deque<Entry> entries_;
  bool fileBroken_ = false;
};

}  // namespace rt::net

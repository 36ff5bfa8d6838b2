#include "runtime/net/RequestLog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/json/Json.h"

namespace rt::net {

RequestLog& RequestLog::instance() {
  static RequestLog log;
  return log;
}

RequestLog::RequestLog() {
  if (const char* p = std::getenv("OVRILLA_REQUEST_LOG"); p && *p) path_ = p;
}

void RequestLog::setFile(const std::string& path) {
  path_ = path;
  fileBroken_ = false;
}

bool RequestLog::isSecretName(const std::string& name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* word : {"secret", "password", "passwd", "token", "apikey", "api_key", "private"})
    if (n.find(word) != std::string::npos) return true;
  return n == "key" || n == "pass" || n == "pwd" ||
         (n.size() > 3 && n.compare(n.size() - 3, 3, "key") == 0 && !std::isalpha((unsigned char)n[n.size() - 4]));
}

void RequestLog::record(const std::string& method, const std::string& url, const Fields& fields) {
  std::string shown = withoutCredentials(url);
  json::Json redacted = json::Json::object();
  std::string line = "[Web] " + method + " " + shown;
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& [name, value] = fields[i];
    std::string v = isSecretName(name) ? "***" : value;
    line += (i == 0 ? " fields: " : "&") + name + "=" + v;
    redacted[name] = v;
  }
  rt::log(line);
  if (path_.empty()) return;
  json::Json entry = {{"t", Loop::current().nowMs()}, {"method", method}, {"url", shown}};
  if (!fields.empty()) entry["fields"] = redacted;
  std::ofstream out(path_, std::ios::app);
  out << json::write(entry) << '\n';
  out.flush();
  if (!out) {
    if (!fileBroken_) rt::log("[Web] cannot write the request log " + path_);
    fileBroken_ = true;
  } else {
    fileBroken_ = false;
  }
}

}  // namespace rt::net

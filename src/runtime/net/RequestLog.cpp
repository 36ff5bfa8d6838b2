/*
 * Records each web request in the log, in a bounded list in memory and, when a path is set, in a
 * file. record cleans the address and the field values once and uses the result for all three. A
 * search through webRequestSince therefore sees the cleaned address, not the one that was
 * requested.
 */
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

bool RequestLog::isSecretName(const std::string& name) { return looksSecret(name); }

bool RequestLog::webRequestSince(const std::string& urlPart, double sinceMs) const {
  // Walks back from the newest entry and stops at the first older one, which relies on record
  // appending in time order.
  for (auto it = entries_.rbegin(); it != entries_.rend() && it->timeMs >= sinceMs; ++it)
    if (it->url.find(urlPart) != std::string::npos) return true;
  return false;
}

void RequestLog::record(const std::string& method, const std::string& url, const Fields& fields) {
  std::string shown = forLog(url);
  double now = Loop::current().nowMs();
  json::Json redacted = json::Json::object();
  Entry kept{now, method, shown, {}};
  std::string line = "[Web] " + method + " " + shown;
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& [name, value] = fields[i];
    std::string v = isSecretName(name) ? "***" : value;
    line += (i == 0 ? " fields: " : "&") + name + "=" + v;
    redacted[name] = v;
    kept.fields.emplace_back(name, v);
  }
  rt::log(line);
  entries_.push_back(std::move(kept));
  // Each call adds one entry, so dropping one is enough to stay at kKeep.
  if (entries_.size() > kKeep) entries_.pop_front();
  if (path_.empty()) return;
  json::Json entry = {{"t", now}, {"method", method}, {"url", shown}};
  if (!fields.empty()) entry["fields"] = redacted;
  std::ofstream out(path_, std::ios::app);
  out << json::write(entry) << '\n';
  out.flush();
  if (!out) {
    if (!fileBroken_) rt::log("[Web] cannot write the request log " + path_);
    // Remembered so that a run of failing writes logs once; a write that succeeds, or setFile,
    // arms the message again.
    fileBroken_ = true;
  } else {
    fileBroken_ = false;
  }
}

}  // namespace rt::net

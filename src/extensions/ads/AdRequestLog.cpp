/*
 * Records what the ad network was asked for, in three places: the runtime log, an in-memory list
 * and, when one is open, a file of JSON lines. The two record methods build an Entry stamped with
 * loop time, log it, pass it to write() and then store it. The file is optional throughout; the
 * list grows with or without it.
 */
#include "extensions/ads/AdRequestLog.h"

#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"

namespace rt::ext {

const char* toText(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    case AdKind::Banner: return "banner";
  }
  // Reached only by a value outside the enumerators. With no default case, compilers can warn when
  // a new enumerator is not handled above.
  return "?";
}

const char* toText(AdEventType type) {
  switch (type) {
    case AdEventType::Loaded: return "loaded";
    case AdEventType::Error: return "error";
    case AdEventType::Opened: return "opened";
    case AdEventType::VideoStarted: return "videoStarted";
    case AdEventType::Rewarded: return "rewarded";
    case AdEventType::Closed: return "closed";
    case AdEventType::LeftApplication: return "leftApplication";
  }
  return "?";
}

AdRequestLog::~AdRequestLog() {
  if (file_) std::fclose(file_);
}

void AdRequestLog::setFile(const std::string& path) {
  if (file_) std::fclose(file_);
  // Cleared before the early return, so an empty path or a failed open leaves a null file, which
  // write() skips. The destructor then has nothing to close twice.
  file_ = nullptr;
  path_ = path;
  if (path.empty()) return;
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) rt::log("[AdNetwork] cannot open the request log " + path + "; requests are not written");
}

void AdRequestLog::recordInitialize(const std::string& applicationId) {
  Entry e;
  e.timeMs = rt::Loop::current().nowMs();
  e.event = "initialize";
  e.unitId = applicationId;
  rt::log("[AdNetwork] initialize application \"" + applicationId + "\"");
  // Must come before the push_back, which moves the entry's strings away.
  write(e);
  entries_.push_back(std::move(e));
}

void AdRequestLog::recordRequest(AdKind kind, const std::string& unitId, const AdRequest& request) {
  // The values follow the order of Entry's fields, so reordering that struct means changing this
  // line.
  Entry e{rt::Loop::current().nowMs(), "request", kind, unitId, request};
  rt::log(std::string("[AdNetwork] request ") + toText(kind) + " unit=" + unitId +
          " maxAdContentRating=" + request.maxAdContentRating +
          " childDirected=" + (request.tagForChildDirectedTreatment ? "true" : "false") +
          " underAgeOfConsent=" + (request.tagForUnderAgeOfConsent ? "true" : "false") +
          " nonPersonalized=" + (request.nonPersonalizedAds ? "true" : "false") +
          " testDevices=" + std::to_string(request.testDeviceIds.size()));
  write(e);
  entries_.push_back(std::move(e));
}

std::string AdRequestLog::toJson(const Entry& entry) {
  nlohmann::json j;
  j["t"] = entry.timeMs;
  j["event"] = entry.event;
  // An initialisation carries the application id in unitId and leaves kind and request at their
  // defaults, so those are kept out of its line.
  if (entry.event == "initialize") {
    j["applicationId"] = entry.unitId;
  } else {
    j["kind"] = toText(entry.kind);
    j["unitId"] = entry.unitId;
    j["maxAdContentRating"] = entry.request.maxAdContentRating;
    j["tagForChildDirectedTreatment"] = entry.request.tagForChildDirectedTreatment;
    j["tagForUnderAgeOfConsent"] = entry.request.tagForUnderAgeOfConsent;
    j["nonPersonalizedAds"] = entry.request.nonPersonalizedAds;
    j["testDeviceIds"] = entry.request.testDeviceIds;
  }
  // Replace, not throw, on text that is not UTF-8: a log line must not fail.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AdRequestLog::write(const Entry& entry) {
  if (!file_) return;
  // Line breaks inside a value are escaped by the JSON writer, so the one added here is the only
  // one and each entry stays on its own line.
  std::string line = toJson(entry) + "\n";
  // Flushed per entry, so lines already written survive if the process ends abruptly. A failure is
  // only logged, and the file stays open for the next entry.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
    rt::log("[AdNetwork] writing the request log " + path_ + " failed");
}

}  // namespace rt::ext

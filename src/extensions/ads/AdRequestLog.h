#pragma once
// A record of everything the game asked of the ad network: the
// initialisation and every ad request with its flags. Each entry is one log
// line ("[AdNetwork] request interstitial ...") and, when a file is set, one
// JSON object per line in that file, so a headless run can prove that no ad
// was requested before consent.
#include <cstdio>
#include <string>
#include <vector>

#include "extensions/ads/AdTypes.h"

namespace rt::ext {

class AdRequestLog {
 public:
  struct Entry {
    double timeMs = 0;
    std::string event;  // "initialize" or "request"
    AdKind kind = AdKind::Interstitial;
    std::string unitId;  // the application id for "initialize"
    AdRequest request;
  };

  AdRequestLog() = default;
  ~AdRequestLog();
  AdRequestLog(const AdRequestLog&) = delete;
  AdRequestLog& operator=(const AdRequestLog&) = delete;

  // Appends to this JSON-lines file from now on; "" stops. A file that cannot
  // be opened is logged and the in-memory record goes on.
  void setFile(const std::string& path);

  void recordInitialize(const std::string& applicationId);
  void recordRequest(AdKind kind, const std::string& unitId, const AdRequest& request);
  const std::vector<Entry>& entries() const { return entries_; }

  // One JSON object, no line break: {"t":..,"event":..,...}.
  static std::string toJson(const Entry& entry);

 private:
  void write(const Entry& entry);
  std::vector<Entry> entries_;
  FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace rt::ext

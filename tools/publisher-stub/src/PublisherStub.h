#pragma once
// A stand-in of the publisher's servers on the local machine: the consent
// endpoints (definitions document, consent reports, privacy page, EU-zone
// answer) and the promotion service (routes after "index.php?r=", pictures
// under "images/uploads/"). Answers come from a data folder, every request is
// appended to a JSON-lines log, and faults can be injected per route.
//
//   stub::PublisherStub server({.port = 0, .dataDir = "tools/publisher-stub/data",
//                               .logPath = "build/publisher-stub.jsonl"});
//   if (server.start()) std::printf("%s\n", server.baseUrl().c_str());
//
// Route names, used by the log and by faults:
//   consent/definitions   GET /consent.php?&application_id=..&os=..
//   consent/report        GET /consent.php?name=value&... (any other query)
//   privacy               GET /privacy.mobile.html
//   cookie                GET /cookie.privacy.php
//   promvista/<r>         GET or POST /index.php?r=<r>&...  answered from
//                         promvista/<r>.json unless a responder is set
//   images/<file>         GET /images/uploads/<file>
//   control               /_stub/faults (GET shows, POST merges, DELETE clears),
//                         /_stub/consent-reports, /_stub/status; never faulted
//   unknown               anything else (404)
// In text answers "${BASE}" becomes the stub's own address, so a catalogue can
// point at pictures whatever port was chosen.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "Faults.h"
#include "Query.h"
#include "RequestLog.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace stub {

struct StubOptions {
  std::string host = "127.0.0.1";
  int port = 8765;  // 0: a free port chosen by the system
  std::filesystem::path dataDir = "tools/publisher-stub/data";
  std::filesystem::path logPath = "build/publisher-stub.jsonl";  // empty: no log
  std::filesystem::path faultsFile;                              // empty: no faults at start
  // A client that plays in virtual time (it sends "X-Virtual-Clock: 1", as
  // headless games do) is answered at once and told the fault's wait:
  // "X-Virtual-Delay-Ms: N" for an answer N ms late, "X-Virtual-Silence-Ms:
  // N" (status 204, no body) for no answer for N ms and then a dropped
  // connection. The client plays the wait on its own clock, so a run with
  // faults takes no real time for them and ends the same however loaded the
  // machine is. Other clients wait in real time.
  bool virtualWaits = false;
};

// One request as the routes see it.
struct Incoming {
  std::string method;
  std::string path;
  std::string route;
  Params query;
  Params form;
  std::string body;  // as received (control routes read JSON from it)
};

struct Answer {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

using Responder = std::function<Answer(const Incoming&)>;

class PublisherStub {
 public:
  explicit PublisherStub(StubOptions options);
  ~PublisherStub();
  PublisherStub(const PublisherStub&) = delete;
  PublisherStub& operator=(const PublisherStub&) = delete;

  // Binds and serves on a thread of its own. False, with a line on stderr,
  // when the address cannot be bound. Faults of the faults file are loaded
  // here; a broken file is reported and the stub starts without them.
  bool start();
  // Ends every held or delayed answer and stops serving. Safe to call twice.
  void stop();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", without a trailing slash.
  std::string baseUrl() const;

  FaultTable& faults() { return faults_; }
  // Every consent report answered so far, oldest first: {time, fields}.
  nlohmann::ordered_json consentReports() const;
  // Connections held without an answer right now.
  int heldConnections() const;

  // Answers the promotion route r ("campaign/view") by code instead of by its
  // data file. Set before start().
  void setPromotionRoute(const std::string& r, Responder responder);
  // One more control route, "/_stub/..." with method "GET", "POST" or
  // "DELETE"; never faulted. Set before start().
  void addControlRoute(const std::string& method, const std::string& path, Responder responder);

 private:
  void installRoutes();
  void serve(const httplib::Request& req, httplib::Response& res, const std::string& route,
             const Responder& answer);
  Answer answerFromFile(const std::filesystem::path& relative, const std::string& contentType,
                        bool textual) const;
  Answer consentAnswer(const Incoming& in);
  Answer promotionAnswer(const Incoming& in);
  Answer pictureAnswer(const Incoming& in, const std::string& name) const;
  void controlRoutes();
  // Waits ms unless the stub stops first; false when it stopped.
  bool waitFor(int ms);
  void holdSilently(const httplib::Request& req, int holdMs);
  void loadFaultsFile();

  StubOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
  RequestLog log_;
  FaultTable faults_;
  std::map<std::string, Responder> promotionRoutes_;
  std::vector<std::tuple<std::string, std::string, Responder>> extraControl_;

  mutable std::mutex mutex_;  // reports_ and stopping_
  std::condition_variable wake_;
  bool stopping_ = false;
  int held_ = 0;
  nlohmann::ordered_json reports_ = nlohmann::ordered_json::array();
};

}  // namespace stub

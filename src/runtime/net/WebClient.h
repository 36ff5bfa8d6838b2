#pragma once
// Web requests on libcurl's multi interface, driven by a poller on the main
// loop: no threads, and every answer or failure arrives as a callback on the
// loop, in whatever order the requests finish. A closed request never calls
// back. Certificates are always verified. Every address, and every redirect
// target, passes one rule (refusalFor): HTTPS anywhere, plain HTTP only to
// this machine, never from HTTPS down to HTTP. A headless run (tests) reaches
// only this machine: other hosts fail at once. It tells a stand-in that it
// plays in virtual time ("X-Virtual-Clock: 1"); a stand-in that answers
// with "X-Virtual-Delay-Ms: N" has its answer arrive N ms of loop time after
// the request, and one that answers "X-Virtual-Silence-Ms: N" stands for a
// server silent for N ms that then drops the connection. Either way the
// request's total time-out holds in loop time, as it would on the wire.
//
//   auto& web = rt::net::WebClient::instance();
//   auto id = web.get(url, [](const Answer& a) { use(a.body); },
//                          [](const Failure& f) { rt::log("[Me] " + f.reason); });
//   web.close(id);  // when the answer is no longer wanted
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "runtime/net/Url.h"

namespace rt::net {

using RequestId = uint64_t;

struct Answer {
  int status = 0;
  std::string body;  // bytes as received (text, or a picture)
  std::string contentType;
  std::string finalUrl;  // after redirects
};

struct Failure {
  std::string reason;
  int status = 0;  // the HTTP status when the server answered with an error
  bool timedOut = false;
  bool tooLarge = false;
};

struct RequestOptions {
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;
  size_t maxAnswerBytes = size_t(8) << 20;  // larger answers fail
  int maxRedirects = 5;
  // A status of 400 or more is a failure (with the status) unless this is off.
  bool httpErrorsFail = true;
};

using OnAnswer = std::function<void(const Answer&)>;
using OnFailure = std::function<void(const Failure&)>;

// One request described in full: "GET" or "POST" (form fields as the body).
struct Request {
  std::string method = "GET";
  std::string url;
  Fields fields;
  RequestOptions options;
};

// What a request() call hands back: closing it drops its callbacks.
class RequestHandle {
 public:
  RequestHandle() = default;
  explicit RequestHandle(RequestId id) : id_(id) {}
  RequestId id() const { return id_; }
  void close();
  bool pending() const;

 private:
  RequestId id_ = 0;
};

class WebClient {
 public:
  static WebClient& instance();
  WebClient();
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  RequestId get(const std::string& url, OnAnswer onAnswer, OnFailure onFailure = {}, RequestOptions options = {});
  // A form post (application/x-www-form-urlencoded).
  RequestId post(const std::string& url, const Fields& fields, OnAnswer onAnswer, OnFailure onFailure = {},
                 RequestOptions options = {});

  RequestHandle request(const Request& request, OnAnswer onAnswer, OnFailure onFailure = {});

  // Stops the request; its callbacks are dropped. Unknown ids are ignored.
  void close(RequestId id);
  void closeAll();
  bool pending(RequestId id) const;
  size_t inFlight() const { return transfers_.size(); }
  // Headless runs in virtual time: waits in real time until every request in
  // flight has finished, so answers arrive in the tick they were asked in and
  // a run does not depend on how fast the machine or the stand-in is. Each
  // request holds frames for at most maxWallMs of real time over all calls;
  // after that a hung request no longer stops the clock, and its answer or
  // time-out arrives in whatever tick it comes. False when requests are
  // still out.
  bool settle(double maxWallMs);
  // Requests in flight that would still hold a settle(maxWallMs). One whose
  // answer a stand-in has sent to arrive later in loop time holds none.
  size_t holding(double maxWallMs) const;

 public:
  struct Transfer;  // one request in flight (internal)

 private:
  RequestId start(const std::string& method, const std::string& url, const Fields& fields, OnAnswer onAnswer,
                  OnFailure onFailure, const RequestOptions& options);
  void poll();
  void ensurePoller();
  void dropPollerIfIdle();
  void finish(RequestId id, int curlCode);
  // For an answer that is to arrive later in loop time: arranges its
  // finish then and returns true.
  bool deferToLoopTime(Transfer& t, int curlCode);
  // A new easy handle for the transfer's current address; false when curl has none.
  bool configure(Transfer& t);
  // The multi handle, made (and libcurl loaded) by the first request that
  // goes out; false when libcurl is missing.
  bool ensureMulti();

  void* multi_ = nullptr;  // CURLM*
  std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
  std::set<RequestId> refused_;  // failing on the next loop iteration
  RequestId nextId_ = 1;
  int pollerId_ = 0;
  const void* pollerLoop_ = nullptr;
};

}  // namespace rt::net

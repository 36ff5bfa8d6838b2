#pragma once
// Faults injected into the answers of chosen routes, so that runs can check how
// the game copes with a slow, failing or silent server.
//
// A fault table is a JSON object from route to fault:
//
//   { "consent/definitions": { "delay_ms": 7000 },
//     "promvista/getAuth/index": { "status": 503, "times": 1 },
//     "cookie": { "garbage": true },
//     "images/*": { "no_answer": true, "hold_ms": 20000 },
//     "privacy": null }
//
// A key ending in "/*" covers every route below it and "*" covers all; the
// most specific key wins. null removes the key. Fields of a fault:
//   delay_ms   wait this long before answering (combines with the others)
//   status     answer with this HTTP status and a short error text instead
//   garbage    answer 200 (or the status above) with a body that is no valid
//              document, picture or JSON
//   no_answer  send nothing; the connection is held until the client gives up,
//              hold_ms passes (60000 by default) or the stub stops, then dropped
//   times      apply to this many requests, then forget the fault

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace stub {

struct Fault {
  int delayMs = 0;
  int status = 0;  // 0: the route's own status
  bool garbage = false;
  bool noAnswer = false;
  int holdMs = 60000;
  int times = 0;  // 0: every request

  // Whether the route's real answer is replaced.
  bool replacesAnswer() const { return status != 0 || garbage || noAnswer; }
  nlohmann::ordered_json toJson() const;
};

// Reads one fault; on a bad field returns nullopt and says why in error.
std::optional<Fault> parseFault(const nlohmann::json& value, std::string& error);

// Routes' faults, shared by the request threads and the control route.
class FaultTable {
 public:
  // Adds, replaces (object) or removes (null) the keys of table. Either the
  // whole table is taken or, on the first bad entry, nothing changes and
  // error says which entry and why.
  bool merge(const nlohmann::json& table, std::string& error);
  void clear();

  // The fault that applies to one request of route, counting it as used.
  std::optional<Fault> take(const std::string& route);

  nlohmann::ordered_json toJson() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Fault> faults_;
};

// A body that no reader of this server's answers accepts.
const std::string& garbageBody();

}  // namespace stub

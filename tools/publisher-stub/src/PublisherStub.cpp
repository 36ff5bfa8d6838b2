/*
 * Runs an HTTP server on a thread of its own and takes requests along one path: a handler names
 * the route, and serve looks up a fault, builds or replaces the answer, logs it, and then waits,
 * holds or sends. start binds the port and launches the loop; stop wakes waiting requests and
 * joins the thread. mutex_ guards the consent reports, the held count and the stop flag, which
 * wake_ announces. The tables of added routes have no lock and are to be filled before start.
 */
#include "PublisherStub.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Connection.h"
#include "SafePath.h"

namespace stub {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
// Every connection gets a thread of its own, up to this many at once; held
// answers are capped below it, so the control routes always find a thread.
constexpr size_t kMaxThreads = 256;
constexpr int kMaxHeld = 192;
constexpr size_t kLargestBody = 1 << 20;

// A thread for each connection as it arrives, never a queue behind held
// answers or slow senders; at the cap, accepting waits for a thread to end.
class ElasticPool : public httplib::TaskQueue {
 public:
  explicit ElasticPool(size_t maxThreads) : max_(maxThreads) {}
  // Detached threads still use the members below, so destruction waits for the count to reach 0.
  ~ElasticPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ < max_ || closing_; });
    if (closing_) return;
    // Counted here, under the lock, and not in the new thread: otherwise shutdown could see 0
    // between the launch and the thread's first step.
    ++running_;
    std::thread([this, fn = std::move(fn)]() mutable {
      fn();
      fn = nullptr;  // nothing of the connection outlives the count below
      // The lock is held through the notification, so shutdown cannot return, and the pool cannot
      // go away, while this thread still touches its members.
      std::lock_guard done(mutex_);
      --running_;
      ended_.notify_all();
    }).detach();
  }

  // Can be called more than once; a later call finds nothing running and returns.
  void shutdown() override {
    std::unique_lock lock(mutex_);
    closing_ = true;
    ended_.notify_all();
    ended_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  const size_t max_;
  std::mutex mutex_;
  std::condition_variable ended_;
  size_t running_ = 0;
  bool closing_ = false;
};

// Gives nullopt for a missing path, a folder or a read error, but an empty string for an empty
// file. The folder test comes first because opening a folder can succeed and fail only on reading.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Goes by the file name's ending in either letter case, without looking at the bytes.
std::string pictureType(const std::filesystem::path& file) {
  auto ext = file.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  return "application/octet-stream";
}

// Cut from the request target as it was sent, still percent-encoded, so that the log can show it
// beside the parsed fields.
std::string rawQueryOf(const httplib::Request& req) {
  auto q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

Params formOf(const httplib::Request& req) {
  Params form;
  auto type = req.get_header_value("Content-Type");
  // Finding the type at position 0 is a starts-with test, so a charset behind it does no harm.
  // Multipart fields come from the library's files list instead.
  if (type.rfind("application/x-www-form-urlencoded", 0) == 0) form = parseQuery(req.body);
  for (const auto& [name, file] : req.files) form.emplace_back(name, file.content);
  return form;
}

// The promotion route names the answer file, so it is held to plain names.
bool isRouteName(const std::string& r) {
  if (!isPlainRelativeName(r)) return false;
  for (char c : r) {
    bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

Answer plain(int status, std::string text) {
  Answer a;
  a.status = status;
  a.body = std::move(text);
  a.body.push_back('\n');
  return a;
}

}  // namespace

PublisherStub::PublisherStub(StubOptions options)
    : options_(std::move(options)),
      server_(std::make_unique<httplib::Server>()),
      log_(options_.logPath) {}

PublisherStub::~PublisherStub() { stop(); }

// Uses the port actually bound, so it is meaningful only once start has succeeded.
std::string PublisherStub::baseUrl() const {
  return "http://" + options_.host + ":" + std::to_string(port_);
}

// Setting a route again replaces its responder. Request threads read this map without a lock.
void PublisherStub::setPromotionRoute(const std::string& r, Responder responder) {
  promotionRoutes_[r] = std::move(responder);
}

// Only collected here; controlRoutes turns the entries into handlers during start, so one added
// later is not served.
void PublisherStub::addControlRoute(const std::string& method, const std::string& path, Responder responder) {
  extraControl_.emplace_back(method, path, std::move(responder));
}

// Returns a copy, so that the caller can write it out without holding the lock.
nlohmann::ordered_json PublisherStub::consentReports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

int PublisherStub::heldConnections() const {
  std::lock_guard lock(mutex_);
  return held_;
}

// Returns true at once when the serving thread already exists, and false when the port cannot be
// bound.
bool PublisherStub::start() {
  if (thread_.joinable()) return true;
  // A client that hangs up must not end the process while an answer is written.
  std::signal(SIGPIPE, SIG_IGN);
  loadFaultsFile();
  // The library calls this when it starts listening and owns the pool it gets.
  server_->new_task_queue = [] { return new ElasticPool(kMaxThreads); };
  // The game sends short forms; anything larger is refused before it is read.
  server_->set_payload_max_length(kLargestBody);
  // An answer's head and body go out as two writes; without this the body
  // waits for the client's delayed acknowledgement of the head (40 ms).
  server_->set_tcp_nodelay(true);
  installRoutes();
  // Binding is kept apart from listening and done on the caller's thread, so that a port already
  // in use becomes start's result.
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.host);
  } else {
    port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  if (port_ < 0) {
    std::fprintf(stderr, "[publisher-stub] cannot listen on %s:%d\n", options_.host.c_str(),
                 options_.port);
    return false;
  }
  // listen_after_bind blocks until the server is stopped, hence the thread. The wait below is
  // bounded at 5000 rounds of at least a millisecond.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop that came before the loop runs would be missed and the join would
  // wait for good: start returns once the server is listening.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// Does no harm when called twice or without a start, as the destructor may do. Waiting requests
// are released first, because the loop cannot end while their threads are still busy.
void PublisherStub::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that waitFor cannot read the old value and then miss the
    // notification.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    server_->stop();
    // The serving loop ends once its connections have: an idle one waiting
    // for the client's next request is dropped, not waited for.
    while (server_->is_running()) {
      // Repeated on each round, since a connection can still turn up after an earlier pass.
      dropConnectionsOn(port_);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread_.join();
  }
}

void PublisherStub::loadFaultsFile() {
  if (options_.faultsFile.empty()) return;
  auto text = readWholeFile(options_.faultsFile);
  std::string error;
  if (!text) {
    error = "cannot be read";
  } else {
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
      error = "is no JSON";
    } else {
      // The result can be ignored: merge fills error whenever it refuses, and then leaves the
      // table as it was.
      faults_.merge(doc, error);
    }
  }
  if (!error.empty()) {
    std::fprintf(stderr, "[publisher-stub] faults file %s %s; starting without injected faults\n",
                 options_.faultsFile.c_str(), error.c_str());
  }
}

// True when the whole time has passed, false as soon as the stub is stopping, even if that was so
// before the call. The predicate keeps a spurious wake-up from ending the wait early.
bool PublisherStub::waitFor(int ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void PublisherStub::holdSilently(const httplib::Request& req, int holdMs) {
  // The request carries both port numbers but no socket, so the socket is looked up by them.
  int fd = findConnection(req.local_port, req.remote_port);
  if (fd < 0) {
    std::fprintf(stderr, "[publisher-stub] the connection of %s was not found; holding only\n",
                 printable(req.path).c_str());
  }
  {
    std::lock_guard lock(mutex_);
    if (held_ >= kMaxHeld) {
      // Still no answer, only not held: the client sees the connection drop.
      std::fprintf(stderr, "[publisher-stub] %d answers held already; dropping %s at once\n", held_,
                   printable(req.path).c_str());
      if (fd >= 0) dropConnection(fd);
      return;
    }
    // Raised under the same lock as the test above, so two requests cannot both take the last
    // place.
    ++held_;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
  while (std::chrono::steady_clock::now() < until) {
    // Looked at about every 20 ms, so a client that gives up soon frees this thread.
    if (fd >= 0 && peerHasGone(fd)) break;
    if (!waitFor(20)) break;
  }
  // Must come before the return to the library, which writes a response once the handler is done;
  // after the shutdown that response no longer reaches the client.
  if (fd >= 0) dropConnection(fd);
  std::lock_guard lock(mutex_);
  --held_;
}

// Every route passes through here, control routes too, so each gets its log line. route is both
// the key for faults and the name in the log.
void PublisherStub::serve(const httplib::Request& req, httplib::Response& res,
                          const std::string& route, const Responder& answer) {
  Incoming in;
  in.method = req.method;
  in.path = req.path;
  in.route = route;
  std::string rawQuery = rawQueryOf(req);
  in.query = parseQuery(rawQuery);
  // Control requests carry JSON, not form fields.
  if (route != "control") in.form = formOf(req);
  if (route == "control") in.body = req.body;

  std::optional<Fault> fault;
  // Called once per request, because take counts a use. Control requests are left out; otherwise a
  // fault on "*" would also hit the route that removes it.
  if (route != "control") fault = faults_.take(route);

  Answer a;
  // A fault that replaces the answer keeps the responder from running, so a consent or promotion
  // report hit by one is logged but not recorded. Status 0 stands for no answer and is logged as
  // null.
  if (fault && fault->noAnswer) {
    a.status = 0;
  } else if (fault && fault->replacesAnswer()) {
    a.status = fault->status ? fault->status : 200;
    if (fault->garbage) {
      a.contentType = "application/octet-stream";
      a.body = garbageBody();
    } else {
      a = plain(a.status, "injected error " + std::to_string(a.status));
    }
  } else {
    a = answer(in);
  }

  nlohmann::ordered_json line;
  line["time"] = utcTimestamp();
  line["method"] = in.method;
  line["path"] = in.path;
  line["query"] = paramsToJson(in.query);
  line["raw_query"] = rawQuery;
  line["form"] = paramsToJson(in.form);
  line["route"] = route;
  line["status"] = a.status ? nlohmann::ordered_json(a.status) : nlohmann::ordered_json();
  line["fault"] = fault ? fault->toJson() : nlohmann::ordered_json();
  // Written before any waiting, so a held request shows in the log while it is still held. The
  // line carries the planned status, even if a stop later turns a delay into 503.
  log_.append(line);

  // A silent fault with a delay of 2000 and a hold of 5000 is told as 7000 ms with status 204. A
  // delay alone only adds its header and goes on to the usual answer at once.
  if (fault && options_.virtualWaits && req.get_header_value("X-Virtual-Clock") == "1" &&
      (fault->delayMs || fault->noAnswer)) {
    if (fault->noAnswer) {
      res.status = 204;
      res.set_header("X-Virtual-Silence-Ms", std::to_string(fault->delayMs + fault->holdMs));
      return;
    }
    res.set_header("X-Virtual-Delay-Ms", std::to_string(fault->delayMs));
  } else if (fault && fault->delayMs && !waitFor(fault->delayMs)) {
    // waitFor returned false: the stub is stopping and the delay was cut short.
    res.status = 503;
    return;
  }
  if (fault && fault->noAnswer) {
    holdSilently(req, fault->holdMs);
    // Reaches a client only when its socket was not found and so could not be dropped.
    res.status = 504;
    return;
  }
  res.status = a.status;
  res.set_content(a.body, a.contentType);
}

Answer PublisherStub::answerFromFile(const std::filesystem::path& relative,
                                     const std::string& contentType, bool textual) const {
  auto path = relative.is_absolute() ? relative : options_.dataDir / relative;
  auto body = readWholeFile(path);
  if (!body) {
    std::fprintf(stderr, "[publisher-stub] no answer file %s\n", printable(path.string()).c_str());
    // Only the file's own name goes to the client; the full path stays in the message on stderr.
    return plain(404, "no answer file " + path.filename().string());
  }
  Answer a;
  a.contentType = contentType;
  a.body = std::move(*body);
  // Lets the answer files link back to the stub on whatever port it got. Pictures are passed as
  // not textual, so their bytes stay untouched.
  if (textual) replaceAll(a.body, "${BASE}", baseUrl());
  return a;
}

// Any route but the definitions counts as a report: its query fields are stored with the time and
// answered with OK.
Answer PublisherStub::consentAnswer(const Incoming& in) {
  if (in.route == "consent/definitions") {
    return answerFromFile("consent/definitions.txt", kText, true);
  }
  nlohmann::ordered_json report;
  report["time"] = utcTimestamp();
  report["fields"] = paramsToJson(in.query);
  {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
  }
  return plain(200, "OK");
}

Answer PublisherStub::promotionAnswer(const Incoming& in) {
  // The prefix was put there by the handler in installRoutes: "promvista/getAuth/index" becomes
  // "getAuth/index". A registered responder wins over an answer file of the same name.
  const std::string r = in.route.substr(std::string("promvista/").size());
  if (auto it = promotionRoutes_.find(r); it != promotionRoutes_.end()) return it->second(in);
  // Held inside its folder by the resolved path, links included.
  auto file = resolveInside(options_.dataDir / "promvista", r + ".json");
  if (!file) {
    std::fprintf(stderr, "[publisher-stub] refused promotion route \"%s\"\n", printable(r).c_str());
    return plain(403, "forbidden route");
  }
  auto answer = answerFromFile(*file, kJson, true);
  // Checked after ${BASE} has been filled in, and only when the file was found, since the 404 text
  // is no JSON.
  if (answer.status == 200 && !nlohmann::json::accept(answer.body)) {
    // Served as written: a broken answer may be what a run wants to see.
    std::fprintf(stderr, "[publisher-stub] promvista/%s.json is no valid JSON\n", r.c_str());
  }
  return answer;
}

Answer PublisherStub::pictureAnswer(const Incoming& in, const std::string& name) const {
  auto file = resolveInside(options_.dataDir / "images" / "uploads", name);
  if (!file) {
    std::fprintf(stderr, "[publisher-stub] refused picture path \"%s\"\n", printable(in.path).c_str());
    return plain(403, "forbidden picture path");
  }
  return answerFromFile(*file, pictureType(*file), false);
}

void PublisherStub::installRoutes() {
  auto& s = *server_;

  s.Get("/consent.php", [this](const httplib::Request& req, httplib::Response& res) {
    // Both consent requests share one path and differ by this parameter. The route has to be
    // settled before serve, which looks up faults by it.
    std::string route = findParam(parseQuery(rawQueryOf(req)), "application_id")
                            ? "consent/definitions"
                            : "consent/report";
    serve(req, res, route, [this](const Incoming& in) { return consentAnswer(in); });
  });
  s.Get("/privacy.mobile.html", [this](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, "privacy",
          [this](const Incoming&) { return answerFromFile("privacy.mobile.html", kHtml, true); });
  });
  s.Get("/cookie.privacy.php", [this](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, "cookie",
          [this](const Incoming&) { return answerFromFile("cookie.privacy.json", kJson, true); });
  });

  auto promotion = [this](const httplib::Request& req, httplib::Response& res) {
    const Params query = parseQuery(rawQueryOf(req));
    // Points into query, which therefore has to stay alive while r is used.
    const std::string* r = findParam(query, "r");
    if (!r || !isRouteName(*r)) {
      std::fprintf(stderr, "[publisher-stub] promotion request without a usable route: %s\n",
                   printable(req.target).c_str());
      // Even a malformed request goes through serve, so that it is logged and can be given a fault
      // under "unknown".
      serve(req, res, "unknown",
            [](const Incoming&) { return plain(400, "missing or malformed route"); });
      return;
    }
    serve(req, res, "promvista/" + *r, [this](const Incoming& in) { return promotionAnswer(in); });
  };
  s.Get("/index.php", promotion);
  s.Post("/index.php", promotion);

  s.Get(R"(/images/uploads/([\s\S]*))", [this](const httplib::Request& req, httplib::Response& res) {
    std::string name = req.matches[1];
    serve(req, res, "images/" + name,
          [this, name](const Incoming& in) { return pictureAnswer(in, name); });
  });

  // Has to come before the catch-all patterns below: the library takes the first handler that
  // matches, and control routes registered after them would answer 404.
  controlRoutes();

  auto unknown = [this](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, "unknown", [](const Incoming&) { return plain(404, "not found"); });
  };
  // [\s\S] and not ".", so that a decoded line break cannot slip past the log.
  const std::string any = R"([\s\S]*)";
  s.Get(any, unknown);
  s.Post(any, unknown);
  s.Put(any, unknown);
  s.Delete(any, unknown);
  s.Patch(any, unknown);
  s.Options(any, unknown);
}

void PublisherStub::controlRoutes() {
  auto& s = *server_;
  for (const auto& [method, path, responder] : extraControl_) {
    auto handler = [this, responder = responder](const httplib::Request& req, httplib::Response& res) {
      serve(req, res, "control", responder);
    };
    // An entry with any other method gets no handler, and its requests end at the catch-all.
    if (method == "GET") s.Get(path, handler);
    if (method == "POST") s.Post(path, handler);
    if (method == "DELETE") s.Delete(path, handler);
  }
  // The three fault routes answer with the table as it stands after the request, so a client sees
  // the effect of its change.
  auto faultTable = [this] {
    Answer a;
    a.contentType = kJson;
    a.body = faults_.toJson().dump() + "\n";
    return a;
  };
  s.Get("/_stub/faults", [this, faultTable](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, "control", [faultTable](const Incoming&) { return faultTable(); });
  });
  s.Post("/_stub/faults", [this, faultTable](const httplib::Request& req, httplib::Response& res) {
    std::string body = req.body;
    serve(req, res, "control", [this, body, faultTable](const Incoming&) {
      auto doc = nlohmann::json::parse(body, nullptr, false);
      std::string error;
      if (doc.is_discarded()) {
        error = "the body is no JSON";
      } else if (!faults_.merge(doc, error)) {
        // error says which entry
      } else {
        // Reached only when the whole table was taken; both kinds of failure go on to the 400
        // below.
        return faultTable();
      }
      std::fprintf(stderr, "[publisher-stub] faults refused: %s\n", printable(error).c_str());
      return plain(400, "faults refused: " + error);
    });
  });
  s.Delete("/_stub/faults", [this, faultTable](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, "control", [this, faultTable](const Incoming&) {
      faults_.clear();
      return faultTable();
    });
  });
  s.Get("/_stub/status", [this](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, "control", [this](const Incoming&) {
      Answer a;
      a.contentType = kJson;
      // The two getters lock mutex_ one after the other, which works because serve calls
      // responders without holding it. Only the number of reports is given here.
      a.body = nlohmann::ordered_json{{"port", port_},
                                      {"held", heldConnections()},
                                      {"consent_reports", consentReports().size()},
                                      {"faults", faults_.toJson()}}
                   .dump() +
               "\n";
      return a;
    });
  });
  s.Get("/_stub/consent-reports", [this](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, "control", [this](const Incoming&) {
      Answer a;
      a.contentType = kJson;
      // Query fields can decode to bytes that are not UTF-8, on which a plain dump would throw.
      a.body = consentReports().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
      return a;
    });
  });
}

}  // namespace stub

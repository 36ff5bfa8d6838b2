/*
 * Runs HTTP requests as libcurl easy handles on one multi handle and reports their outcome through
 * callbacks on the main loop. start() checks the address, builds a Transfer and adds its handle; a
 * loop poller then calls poll(), which moves the bytes and passes finished ids to finish().
 * finish() chooses between a failure, an answer and a further redirect leg, which goes back into
 * transfers_ under the same id. That map owns the requests in flight, while refused_ holds ids
 * whose failure is still queued on the loop. Queued work looks its id up first, so a request
 * closed in the meantime stays silent.
 */
#include "runtime/net/WebClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <strings.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/net/CurlLibrary.h"
#include "runtime/net/RequestLog.h"

namespace rt::net {

// State of one request over all its legs. The easy handle keeps raw pointers to this object, so it
// must stay at one address while the handle lives; the map holds it by unique_ptr, and only that
// pointer moves.
struct WebClient::Transfer {
  RequestId id = 0;
  // Freed by hand in close() and finish(); each leg gets a new one from configure().
  CURL* easy = nullptr;
  std::string method;
  std::string address;  // where this leg goes (after redirects)
  std::string url;      // the first address as logs show it
  Fields fields;
  RequestOptions options;
  int redirects = 0;
  std::string body, contentType;
  bool tooLarge = false;
  bool offMachine = false;  // a headless run tried to connect elsewhere
  // Summed over all settle() calls and kept across redirects, so a chain of legs shares one
  // allowance.
  double heldMs = 0;        // real time headless frames have waited for it
  double startedMs = 0;     // loop time of the request
  // What a stand-in asked the loop's clock to play (headless only).
  std::optional<double> lateMs, silentMs;
  bool deferred = false;  // answered; arriving at a later loop time
  Scheduler::Id arrival = 0;
  char error[CURL_ERROR_SIZE] = {};
  OnAnswer onAnswer;
  OnFailure onFailure;
};

namespace {

// Only once a request has gone out (the library is loaded then).
const CurlApi& curl() { return *curlApi(); }

// Receives the body in decoded pieces. The check comes before the append, so body stays within the
// cap: with a cap of 100 and 90 bytes held, a piece of 20 is refused whole. tooLarge lets finish()
// tell this stop from other write errors.
size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<WebClient::Transfer*>(user);
  size_t n = size * count;
  if (t->body.size() + n > t->options.maxAnswerBytes) {
    t->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  t->body.append(data, n);
  return n;
}

// Counts bytes as they came over the network, where onData counts them after decoding. An answer
// of exactly the cap passes both.
int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* t = static_cast<WebClient::Transfer*>(user);
  if (received > curl_off_t(t->options.maxAnswerBytes)) {
    t->tooLarge = true;
    return 1;  // aborts the transfer
  }
  return 0;
}

// "X-Virtual-Delay-Ms: N" and "X-Virtual-Silence-Ms: N" of a stand-in.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<WebClient::Transfer*>(user);
  const size_t n = size * count;
  // libcurl's header data has no terminating null, so strtod needs this copy.
  std::string line(data, n);
  auto colon = line.find(':');
  // Lines of no interest still return n, because any other count makes libcurl fail the transfer.
  if (colon == std::string::npos) return n;
  const std::string name = line.substr(0, colon);
  char* end = nullptr;
  const double ms = std::strtod(line.c_str() + colon + 1, &end);
  // Text without a number, a negative number and NaN are all ignored. The negated comparison is
  // what catches NaN, which "ms < 0" would let through.
  if (end == line.c_str() + colon + 1 || !(ms >= 0)) return n;
  if (strcasecmp(name.c_str(), "X-Virtual-Delay-Ms") == 0) t->lateMs = ms;
  if (strcasecmp(name.c_str(), "X-Virtual-Silence-Ms") == 0) t->silentMs = ms;
  return n;
}

// Built once and shared by the handles. libcurl does not copy the list, so it has to outlive every
// handle that uses it.
curl_slist* virtualClockHeader() {
  static curl_slist* header = curl().slist_append(nullptr, "X-Virtual-Clock: 1");
  return header;
}

// Other 3xx statuses, such as 304, are not followed and reach finish() as ordinary answers.
bool isRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Headless runs open sockets only to this machine, also after redirects.
curl_socket_t openLoopbackOnly(void* user, curlsocktype, curl_sockaddr* address) {
  auto* t = static_cast<WebClient::Transfer*>(user);
  bool loopback = false;
  if (address->family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
    loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  } else if (address->family == AF_INET6) {
    auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
    loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
  }
  if (!loopback) {
    // libcurl will report a mere connection failure, so the flag carries the real reason to
    // finish().
    t->offMachine = true;
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype, address->protocol);
}

CURLM* multiOf(void* p) { return static_cast<CURLM*>(p); }

}  // namespace

WebClient& WebClient::instance() {
  static WebClient client;
  return client;
}

WebClient::WebClient() = default;

WebClient::~WebClient() {
  closeAll();
  // Easy handles have to leave the multi handle before it is cleaned up, hence closeAll() first. A
  // multi_ that is set also means the library is loaded, so curl() can be used.
  if (multi_) curl().multi_cleanup(multiOf(multi_));
}

bool WebClient::ensureMulti() {
  if (!multi_ && curlApi()) multi_ = curl().multi_init();
  return multi_ != nullptr;
}

RequestId WebClient::get(const std::string& url, OnAnswer onAnswer, OnFailure onFailure, RequestOptions options) {
  return start("GET", url, {}, std::move(onAnswer), std::move(onFailure), options);
}

RequestId WebClient::post(const std::string& url, const Fields& fields, OnAnswer onAnswer, OnFailure onFailure,
                          RequestOptions options) {
  return start("POST", url, fields, std::move(onAnswer), std::move(onFailure), options);
}

RequestHandle WebClient::request(const Request& r, OnAnswer onAnswer, OnFailure onFailure) {
  // The match is exact: "post" in lower case is sent as GET, without its fields.
  std::string method = r.method == "POST" ? "POST" : "GET";
  if (method != r.method) rt::log("[Web] unknown method '" + r.method + "'; sending GET");
  return RequestHandle(start(method, r.url, method == "POST" ? r.fields : Fields{}, std::move(onAnswer),
                             std::move(onFailure), r.options));
}

// id_ is kept after closing. A second close finds no entry and does nothing, as ids are handed out
// in rising order and not reused.
void RequestHandle::close() {
  if (id_) WebClient::instance().close(id_);
}

bool RequestHandle::pending() const { return id_ && WebClient::instance().pending(id_); }

RequestId WebClient::start(const std::string& method, const std::string& url, const Fields& fields,
                           OnAnswer onAnswer, OnFailure onFailure, const RequestOptions& options) {
  // Runs before any check, so refused requests are recorded too.
  RequestLog::instance().record(method, url, fields);
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  t->method = method;
  t->address = url;
  t->url = forLog(url);
  t->fields = fields;
  t->options = options;
  t->onAnswer = std::move(onAnswer);
  t->onFailure = std::move(onFailure);
  t->startedMs = Loop::current().nowMs();
  RequestId id = t->id;
  // Headless runs are tests: they reach the stand-in servers on this machine
  // and never the real ones, whatever the configuration says.
  std::string refusal = refusalFor(url, Loop::current().headless());
  // libcurl is loaded here, by the first request that goes out.
  if (refusal.empty() && !ensureMulti()) refusal = "no network library";
  // configure() fails only when it got no easy handle, so there is nothing to free on this path.
  if (refusal.empty() && !configure(*t)) refusal = "cannot start the request";
  if (!refusal.empty()) {
    // Report on the loop, never from inside get()/post().
    auto fail = t->onFailure;
    // Keeps pending() true until the failure is due, and lets close() cancel it by erasing the id.
    refused_.insert(id);
    // The Transfer dies when start() returns, so the lambda carries its own copies of the callback
    // and the texts.
    Loop::current().post([this, id, fail, refusal, what = "[Web] " + method + " " + t->url] {
      if (!refused_.erase(id)) return;  // closed meanwhile
      rt::log(what + " failed: " + refusal);
      if (fail) guard("web request failure", [&] { fail(Failure{refusal}); });
    });
    return id;
  }
  curl().multi_add_handle(multiOf(multi_), t->easy);
  transfers_[id] = std::move(t);
  ensurePoller();
  return id;
}

bool WebClient::configure(Transfer& t) {
  CURL* easy = curl().easy_init();
  if (!easy) return false;
  t.easy = easy;
  t.body.clear();
  t.tooLarge = t.offMachine = false;
  t.lateMs.reset();
  t.silentMs.reset();
  t.error[0] = 0;
  const RequestOptions& o = t.options;
  curl().easy_setopt(easy, CURLOPT_URL, t.address.c_str());
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by finish(), each target checked against the
  // same rule as the first address.
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
  // Time-outs belong to the handle, so each redirect leg starts with the full time again.
  curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
  // Stops early when the server announces a larger size; without an announced size the callbacks
  // below enforce the cap.
  curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxAnswerBytes));
  curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl().easy_setopt(easy, CURLOPT_USERAGENT, "Ovrilla/1.0");
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  // The cap holds for the bytes on the wire too, so a compressed answer
  // that decodes to little cannot keep the decoder busy for long.
  curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl().easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
  // poll() uses this to get from a finished handle back to its Transfer.
  curl().easy_setopt(easy, CURLOPT_PRIVATE, &t);
  if (Loop::current().headless()) {
    curl().easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openLoopbackOnly);
    curl().easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &t);
    curl().easy_setopt(easy, CURLOPT_HTTPHEADER, virtualClockHeader());
    curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl().easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  }
  // libcurl copies the form during this call, which the temporary string needs; CURLOPT_POSTFIELDS
  // would keep a pointer to freed memory.
  if (t.method == "POST") curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, formEncode(t.fields).c_str());
  return true;
}

void WebClient::close(RequestId id) {
  refused_.erase(id);
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  // The arrival timer is cleared before the transfer goes. The loop is tested first because the
  // destructor also comes through here and may find no loop left.
  if (it->second->deferred && Loop::exists()) Loop::current().clearTimer(it->second->arrival);
  // A deferred handle has already left the multi handle; libcurl accepts removing it again.
  curl().multi_remove_handle(multiOf(multi_), it->second->easy);
  curl().easy_cleanup(it->second->easy);
  transfers_.erase(it);
  dropPollerIfIdle();
}

void WebClient::closeAll() {
  refused_.clear();
  while (!transfers_.empty()) close(transfers_.begin()->first);
}

bool WebClient::pending(RequestId id) const { return transfers_.count(id) > 0 || refused_.count(id) > 0; }

// A poller belongs to the loop it was added to, so a change of current loop needs a new one.
// pollerLoop_ is only compared, not followed, so the old loop may be gone by then.
void WebClient::ensurePoller() {
  Loop& loop = Loop::current();
  if (pollerId_ && pollerLoop_ == &loop) return;
  pollerId_ = loop.addPoller([this] { poll(); });
  pollerLoop_ = &loop;
}

void WebClient::dropPollerIfIdle() {
  if (!transfers_.empty() || !pollerId_) return;
  if (Loop::exists() && pollerLoop_ == &Loop::current()) Loop::current().removePoller(pollerId_);
  pollerId_ = 0;
  pollerLoop_ = nullptr;
}

// Alternates waits of up to 10 ms with poll(). With maxWallMs at 50, a hung request stops holding
// once about 50 ms are charged to it; settle() then returns false, and later calls with that limit
// do not wait for it. With nothing in flight it returns true before touching multi_, which may
// still be null.
bool WebClient::settle(double maxWallMs) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (;;) {
    // Only requests that have not used up their share hold the frame.
    bool holding = false;
    for (auto& [id, t] : transfers_) holding = holding || (!t->deferred && t->heldMs < maxWallMs);
    if (!holding) return transfers_.empty();
    int ready = 0;
    curl().multi_wait(multiOf(multi_), nullptr, 0, 10, &ready);
    const auto now = Clock::now();
    const double spent = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    // Charged before poll(), so a request started by a callback does not pay for a wait that came
    // before it.
    for (auto& [id, t] : transfers_) t->heldMs += spent;
    poll();
  }
}

size_t WebClient::holding(double maxWallMs) const {
  size_t n = 0;
  // The same condition as in settle(); the two must change together, or the count would not match
  // what settle() waits for.
  for (auto& [id, t] : transfers_) n += !t->deferred && t->heldMs < maxWallMs ? 1 : 0;
  return n;
}

void WebClient::poll() {
  int running = 0;
  curl().multi_perform(multiOf(multi_), &running);
  // Collect first: a callback may start or close requests.
  std::vector<std::pair<RequestId, int>> done;
  int left = 0;
  while (CURLMsg* msg = curl().multi_info_read(multiOf(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    // Ids are kept instead of pointers, since a callback may close and free a transfer further
    // down the list. finish() then finds no entry and returns.
    if (t) done.emplace_back(t->id, int(msg->data.result));
  }
  for (auto& [id, code] : done) finish(id, code);
  // finish() takes transfers out of the map without going through close(), so the idle check is
  // repeated here.
  dropPollerIfIdle();
}

bool WebClient::deferToLoopTime(Transfer& t, int curlCode) {
  if (t.deferred || (!t.lateMs && !t.silentMs) || curlCode != CURLE_OK) return false;
  const double timeout = double(t.options.totalTimeoutMs);
  // Silence wins when both headers were sent.
  const double wait = t.silentMs ? *t.silentMs : *t.lateMs;
  const bool timesOut = timeout > 0 && wait >= timeout;
  int code = curlCode;
  if (timesOut) {
    code = CURLE_OPERATION_TIMEDOUT;
    // Written to the buffer libcurl itself uses, so finish() reports it like an error from the
    // network.
    std::snprintf(t.error, sizeof t.error, "Operation timed out after %ld milliseconds with 0 bytes received",
                  long(timeout));
    t.body.clear();
  } else if (t.silentMs) {
    code = CURLE_GOT_NOTHING;
    std::snprintf(t.error, sizeof t.error, "Empty reply from server");
    t.body.clear();
  }
  t.deferred = true;
  // The answer is in; the handle stays for what finish() reads of it.
  curl().multi_remove_handle(multiOf(multi_), t.easy);
  const double due = t.startedMs + (timesOut ? timeout : wait);
  const RequestId id = t.id;
  // If the due time has already passed, the timer gets 0 and fires without further delay. It
  // carries the id, because the transfer may be closed before then.
  t.arrival = Loop::current().setTimeout(std::max(0.0, due - Loop::current().nowMs()), [this, id, code] {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    it->second->arrival = 0;
    finish(id, code);
  });
  return true;
}

void WebClient::finish(RequestId id, int curlCode) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;  // closed by an earlier callback of this pass
  if (deferToLoopTime(*it->second, curlCode)) return;
  // Taken out of the map before any callback runs: inside a callback the id is no longer pending
  // and closing it does nothing, while this local pointer keeps the Transfer alive until the end.
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers_.erase(it);
  CURLcode code = CURLcode(curlCode);
  long status = 0;
  char* type = nullptr;
  char* location = nullptr;
  curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  curl().easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &type);
  curl().easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
  Answer answer;
  answer.status = int(status);
  // type and location point into memory owned by the easy handle, so both are copied before
  // easy_cleanup frees it.
  answer.contentType = type ? type : "";
  answer.finalUrl = withoutCredentials(t->address);
  const std::string redirect = location ? location : "";
  curl().multi_remove_handle(multiOf(multi_), t->easy);
  curl().easy_cleanup(t->easy);
  t->easy = nullptr;

  Failure failure;
  bool failed = true;
  const bool redirected = code == CURLE_OK && isRedirect(status) && !redirect.empty();
  // The two flags are tested before the plain curl code, which would describe these stops only as
  // a write error, an abort or a failed connection.
  if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    failure.tooLarge = true;
    failure.reason = "answer larger than " + std::to_string(t->options.maxAnswerBytes) + " bytes";
  } else if (t->offMachine) {
    failure.reason = "headless runs reach only this machine";
  } else if (code != CURLE_OK) {
    failure.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    failure.reason = t->error[0] ? t->error : curl().easy_strerror(code);
  } else if (redirected && t->redirects >= t->options.maxRedirects) {
    failure.reason = "more than " + std::to_string(t->options.maxRedirects) + " redirects";
  } else if (redirected) {
    // libcurl has already resolved a relative target, so redirect is a full address. It is checked
    // against the current leg, not the first address.
    failure.reason = redirectRefusal(t->address, redirect, Loop::current().headless());
    if (failure.reason.empty()) {
      // The next leg: a 303, or a 301/302 after a form, asks again with GET.
      ++t->redirects;
      t->address = redirect;
      // 307 and 308 keep the method, so a form is posted again with the same fields.
      if (status == 303 || (t->method == "POST" && status != 307 && status != 308)) {
        t->method = "GET";
        t->fields.clear();
      }
      if (configure(*t)) {
        curl().multi_add_handle(multiOf(multi_), t->easy);
        // Back under the same id, so the caller's id still works for close() and pending(). t is
        // empty from here on, hence the return.
        transfers_[id] = std::move(t);
        ensurePoller();
        return;
      }
      failure.reason = "cannot follow the redirect";
    }
  } else if (t->options.httpErrorsFail && status >= 400) {
    failure.status = int(status);
    failure.reason = "HTTP status " + std::to_string(status);
  } else {
    failed = false;
  }
  // After a switch to GET this shows the new method next to the first address.
  std::string what = "[Web] " + t->method + " " + t->url;
  if (failed) {
    rt::log(what + " failed: " + failure.reason);
    if (t->onFailure) guard("web request failure", [&] { t->onFailure(failure); });
    return;
  }
  answer.body = std::move(t->body);
  rt::log(what + " answered " + std::to_string(status) + " (" + std::to_string(answer.body.size()) + " bytes)");
  if (t->onAnswer) guard("web request answer", [&] { t->onAnswer(answer); });
}

}  // namespace rt::net

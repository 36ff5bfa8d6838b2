#include "runtime/net/WebClient.h"

#include <chrono>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/net/RequestLog.h"

namespace rt::net {

struct WebClient::Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  std::string method, url;
  std::string body, contentType;
  size_t maxBytes = 0;
  bool tooLarge = false;
  bool offMachine = false;  // a headless run tried to connect elsewhere
  bool httpErrorsFail = true;
  char error[CURL_ERROR_SIZE] = {};
  OnAnswer onAnswer;
  OnFailure onFailure;
};

namespace {

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<WebClient::Transfer*>(user);
  size_t n = size * count;
  if (t->body.size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  t->body.append(data, n);
  return n;
}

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

WebClient::WebClient() {
  static bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)once;
  multi_ = curl_multi_init();
}

WebClient::~WebClient() {
  closeAll();
  curl_multi_cleanup(multiOf(multi_));
}

RequestId WebClient::get(const std::string& url, OnAnswer onAnswer, OnFailure onFailure, RequestOptions options) {
  return start("GET", url, {}, std::move(onAnswer), std::move(onFailure), options);
}

RequestId WebClient::post(const std::string& url, const Fields& fields, OnAnswer onAnswer, OnFailure onFailure,
                          RequestOptions options) {
  return start("POST", url, fields, std::move(onAnswer), std::move(onFailure), options);
}

RequestHandle WebClient::request(const Request& r, OnAnswer onAnswer, OnFailure onFailure) {
  std::string method = r.method == "POST" ? "POST" : "GET";
  if (method != r.method) rt::log("[Web] unknown method '" + r.method + "'; sending GET");
  return RequestHandle(start(method, r.url, method == "POST" ? r.fields : Fields{}, std::move(onAnswer),
                             std::move(onFailure), r.options));
}

void RequestHandle::close() {
  if (id_) WebClient::instance().close(id_);
}

bool RequestHandle::pending() const { return id_ && WebClient::instance().pending(id_); }

RequestId WebClient::start(const std::string& method, const std::string& url, const Fields& fields,
                           OnAnswer onAnswer, OnFailure onFailure, const RequestOptions& options) {
  RequestLog::instance().record(method, url, fields);
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  t->method = method;
  t->url = forLog(url);
  t->maxBytes = options.maxAnswerBytes;
  t->httpErrorsFail = options.httpErrorsFail;
  t->onAnswer = std::move(onAnswer);
  t->onFailure = std::move(onFailure);
  RequestId id = t->id;
  // Headless runs are tests: they reach the stand-in servers on this machine
  // and never the real ones, whatever the configuration says.
  std::string refusal;
  std::string scheme = schemeOf(url);
  if (scheme != "http" && scheme != "https")
    refusal = "not a web address";
  else if (Loop::current().headless() && !isLoopbackHost(hostOf(url)))
    refusal = "headless runs reach only this machine";
  CURL* easy = refusal.empty() ? curl_easy_init() : nullptr;
  if (!easy || !multi_) {
    if (refusal.empty()) refusal = "cannot start the request";
    // Report on the loop, never from inside get()/post().
    auto fail = t->onFailure;
    refused_.insert(id);
    Loop::current().post([this, id, fail, refusal, what = "[Web] " + method + " " + t->url] {
      if (!refused_.erase(id)) return;  // closed meanwhile
      rt::log(what + " failed: " + refusal);
      if (fail) guard("web request failure", [&] { fail(Failure{refusal}); });
    });
    if (easy) curl_easy_cleanup(easy);
    return id;
  }
  t->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A secure request never follows a redirect down to plain HTTP.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(options.maxRedirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxAnswerBytes));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Ovrilla/1.0");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
  if (Loop::current().headless()) {
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openLoopbackOnly);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, t.get());
  }
  if (method == "POST") curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, formEncode(fields).c_str());
  curl_multi_add_handle(multiOf(multi_), easy);
  transfers_[id] = std::move(t);
  ensurePoller();
  return id;
}

void WebClient::close(RequestId id) {
  refused_.erase(id);
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(multiOf(multi_), it->second->easy);
  curl_easy_cleanup(it->second->easy);
  transfers_.erase(it);
  dropPollerIfIdle();
}

void WebClient::closeAll() {
  refused_.clear();
  while (!transfers_.empty()) close(transfers_.begin()->first);
}

bool WebClient::pending(RequestId id) const { return transfers_.count(id) > 0 || refused_.count(id) > 0; }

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

bool WebClient::settle(double maxWallMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(maxWallMs);
  while (!transfers_.empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    int ready = 0;
    curl_multi_wait(multiOf(multi_), nullptr, 0, 10, &ready);
    poll();
  }
  return true;
}

void WebClient::poll() {
  int running = 0;
  curl_multi_perform(multiOf(multi_), &running);
  // Collect first: a callback may start or close requests.
  std::vector<std::pair<RequestId, int>> done;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multiOf(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    if (t) done.emplace_back(t->id, int(msg->data.result));
  }
  for (auto& [id, code] : done) finish(id, code);
  dropPollerIfIdle();
}

void WebClient::finish(RequestId id, int curlCode) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;  // closed by an earlier callback of this pass
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers_.erase(it);
  CURLcode code = CURLcode(curlCode);
  long status = 0;
  char* type = nullptr;
  char* effective = nullptr;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &type);
  curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
  Answer answer;
  answer.status = int(status);
  answer.contentType = type ? type : "";
  answer.finalUrl = effective ? withoutCredentials(effective) : std::string();
  curl_multi_remove_handle(multiOf(multi_), t->easy);
  curl_easy_cleanup(t->easy);
  t->easy = nullptr;

  Failure failure;
  bool failed = true;
  if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    failure.tooLarge = true;
    failure.reason = "answer larger than " + std::to_string(t->maxBytes) + " bytes";
  } else if (t->offMachine) {
    failure.reason = "headless runs reach only this machine";
  } else if (code != CURLE_OK) {
    failure.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    failure.reason = t->error[0] ? t->error : curl_easy_strerror(code);
  } else if (t->httpErrorsFail && status >= 400) {
    failure.status = int(status);
    failure.reason = "HTTP status " + std::to_string(status);
  } else {
    failed = false;
  }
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

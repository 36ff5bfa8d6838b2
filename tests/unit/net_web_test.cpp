// Web requests and picture loads against a small HTTP server on loopback,
// run by the test itself on an ephemeral port.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/net/PictureLoader.h"
#include "runtime/net/RequestLog.h"
#include "runtime/net/WebClient.h"

namespace {

using namespace rt;
using namespace rt::net;
using namespace std::chrono_literals;

// Makes a real PNG file in memory, a w by h picture of one colour, returned as a string so that it
// can serve as a response body.
std::string pngBytes(int w, int h, uint32_t fill) {
  auto bytes = codec::encodePng(Image(w, h, fill));
  return std::string(bytes->begin(), bytes->end());
}

// A minimal HTTP/1.1 server on 127.0.0.1 and an ephemeral port: one thread
// accepts, one thread per connection answers one request and closes. Enough
// to put real sockets, real timing and real curl behind the client.
struct LoopbackServer {
  struct Request {
    std::string method, path, body, contentType;
    std::map<std::string, std::string> query;
  };
  struct Response {
    int status = 200;
    std::string contentType = "text/plain", body;
    std::string location = "http://192.0.2.1:9/elsewhere";  // sent with a 3xx
  };
  using Handler = std::function<Response(const Request&)>;

  // Worker threads look up handlers here without taking the mutex, so add routes only while no
  // request is under way.
  std::map<std::string, Handler> routes;
  // Read by the acceptor and by slow handlers on their own threads while stop() sets it, hence
  // atomic.
  std::atomic<bool> stopping{false};
  int listener = -1;
  int port = 0;
  std::thread acceptor;
  std::mutex mutex;
  std::vector<std::thread> workers;

  void start() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    acceptor = std::thread([this] {
      while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        // The wait ends after 20 ms without a connection, so the loop looks at stopping again and
        // stop() is not held up by a blocking accept.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(mutex);
        workers.emplace_back([this, fd] { serve(fd); });
      }
    });
  }

  // The order matters: once the acceptor has been joined no worker can be added, so the list can
  // be walked without the mutex, and the listener is closed when nothing polls it any more.
  // Handlers that wait must watch stopping, or joining their worker takes as long as they do.
  void stop() {
    stopping = true;
    if (acceptor.joinable()) acceptor.join();
    for (auto& w : workers) w.join();
    ::close(listener);
  }

  // name=value pairs of a query or a form body, decoded.
  static std::map<std::string, std::string> fields(const std::string& text) {
    std::map<std::string, std::string> out;
    // For "a=1&b=2" the first part ends at 3, the second starts at 4 and ends at the text's size,
    // 7; start then becomes 8 and the loop ends. Empty text gives one empty part, which is
    // skipped.
    for (size_t start = 0; start <= text.size();) {
      size_t amp = std::min(text.find('&', start), text.size());
      std::string part = text.substr(start, amp - start);
      auto eq = part.find('=');
      // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value. A part
      // without "=" is dropped, and a repeated name keeps its last value.
      if (eq != std::string::npos) out[urlDecode(part.substr(0, eq))] = urlDecode(part.substr(eq + 1));
      start = amp + 1;
    }
    return out;
  }

  // Handles one connection from start to end on a worker thread: collects bytes until head and
  // body are complete, takes the request line apart, asks the route for a response, sends it and
  // closes the socket.
  void serve(int fd) {
    std::string data;
    char buf[4096];
    size_t headEnd = std::string::npos;
    size_t length = 0;
    while (true) {
      // The head may arrive in pieces, so the search is repeated after each read until the blank
      // line turns up. After that headEnd is set and the head is not read again.
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        std::string head = data.substr(0, headEnd);
        auto at = head.find("Content-Length: ");
        // 16 is the length of "Content-Length: ". Without that header the length stays 0 and the
        // request ends at the blank line.
        if (at != std::string::npos) length = std::stoul(head.substr(at + 16));
      }
      // The 4 covers the blank line's "\r\n\r\n": a head of 100 bytes with a body of 20 is
      // complete at 124 bytes.
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      // The client closed or the read failed before the request was complete, so it gets no
      // answer.
      if (n <= 0) {
        ::close(fd);
        return;
      }
      data.append(buf, size_t(n));
    }
    Request req;
    std::string line = data.substr(0, data.find("\r\n"));
    req.method = line.substr(0, line.find(' '));
    // Takes the text between the first and the last space. In "GET /echo?q=x HTTP/1.1" the method
    // has 3 characters and the last space is at 13, which gives 9 characters from position 4.
    std::string target = line.substr(req.method.size() + 1, line.rfind(' ') - req.method.size() - 1);
    req.path = target.substr(0, target.find('?'));
    if (auto q = target.find('?'); q != std::string::npos) req.query = fields(target.substr(q + 1));
    // A match has to lie before the blank line, so the same words inside a body are not taken for
    // a header.
    if (auto at = data.find("Content-Type: "); at != std::string::npos && at < headEnd)
      req.contentType = data.substr(at + 14, data.find("\r\n", at) - at - 14);
    req.body = data.substr(headEnd + 4, length);
    // The answer for a path that has no route.
    Response res{404, "text/plain", "no such page"};
    if (auto it = routes.find(req.path); it != routes.end()) res = it->second(req);
    std::string location = res.status / 100 == 3 ? "\r\nLocation: " + res.location : "";
    // "X" fills the place of the reason phrase. Content-Length and "Connection: close" tell the
    // client where the body ends and that the socket will not be used again.
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " X" + location + "\r\nContent-Type: " + res.contentType +
                      "\r\nContent-Length: " + std::to_string(res.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      res.body;
    for (size_t sent = 0; sent < out.size();) {
      // send may take just part of the data, so the loop continues from what was sent.
      // MSG_NOSIGNAL turns a connection closed by the client into an error here instead of a
      // SIGPIPE that would end the test program, as when the client gives up on /huge.
      ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
    ::close(fd);
  }
};

// Headless (tests) or windowed (a player's run): the address rule differs.
template <bool Headless>
struct WebFixtureOn : ::testing::Test {
  Loop loop{Headless};
  LoopbackServer server;
  int port = 0;
  std::vector<std::string> logLines;
  int sink = 0;
  using Req = LoopbackServer::Request;
  using Res = LoopbackServer::Response;

  void SetUp() override {
    // /wait?ms=N answers "waited N" after N ms (or earlier when the test ends).
    server.routes["/wait"] = [this](const Req& req) {
      // Requests to this route must carry a numeric ms: at() and stoi throw otherwise, and an
      // uncaught exception on a worker thread ends the program.
      int ms = std::stoi(req.query.at("ms"));
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (!server.stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
      return Res{200, "text/plain", "waited " + std::to_string(ms)};
    };
    server.routes["/echo"] = [](const Req& req) { return Res{200, "text/plain", req.query.at("q")}; };
    server.routes["/form"] = [](const Req& req) {
      auto f = LoopbackServer::fields(req.body);
      // Joins what the server received into one text, so a test can check method, content type and
      // both fields through the body alone.
      return Res{200, "text/plain", req.method + "|" + req.contentType + "|" + f["name"] + "|" + f["password"]};
    };
    server.routes["/away"] = [](const Req&) { return Res{302, "text/plain", ""}; };
    server.routes["/huge"] = [](const Req&) { return Res{200, "text/plain", std::string(64 * 1024, 'x')}; };
    server.routes["/picture.png"] = [](const Req&) { return Res{200, "image/png", pngBytes(3, 2, 0xFF336699u)}; };
    server.routes["/truncated.png"] = [](const Req&) {
      // Half of a valid file: it starts like a PNG but its data breaks off, so the failure has to
      // come from decoding and not from the download.
      std::string png = pngBytes(40, 40, 0x80402010u);
      return Res{200, "image/png", png.substr(0, png.size() / 2)};
    };
    // The shared routes are in place before the first connection can be accepted.
    server.start();
    port = server.port;
    ASSERT_GT(port, 0);
    sink = addLogSink([this](std::string_view l) { logLines.emplace_back(l); });
  }

  void TearDown() override {
    // Requests are closed first because their callbacks refer to locals of the test body, which is
    // gone by now. The sink goes next, as it writes into this fixture, and stopping the server
    // then cuts short any /wait still running.
    WebClient::instance().closeAll();
    removeLogSink(sink);
    server.stop();
  }

  std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // Runs the loop until done() holds or a few seconds of real time have passed.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    // Measured on the steady clock, because the server answers in real time whatever the loop's
    // own clock says.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      // Callbacks run in here, on the test's own thread, so tests can share plain locals with them
      // without locks.
      loop.runPending();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  bool logged(const std::string& part) const {
    for (auto& l : logLines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

using WebFixture = WebFixtureOn<true>;
using WindowedWebFixture = WebFixtureOn<false>;

// The requests start with the slowest, so the expected order can come about only if answers are
// delivered as they finish and not as they were asked.
TEST_F(WebFixture, AnswersArriveInTheOrderTheyFinish) {
  std::vector<std::string> order;
  auto& web = WebClient::instance();
  auto keep = [&](const Answer& a) { order.push_back(a.body); };
  web.get(url("/wait?ms=400"), keep);
  web.get(url("/wait?ms=150"), keep);
  web.get(url("/wait?ms=0"), keep);
  EXPECT_TRUE(order.empty()) << "an answer must never arrive inside get()";
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"waited 0", "waited 150", "waited 400"}));
  EXPECT_EQ(web.inFlight(), 0u);
}

TEST_F(WebFixture, QueryValuesAndFormFieldsArriveIntact) {
  // Mixes the characters that separate fields, begin escapes or stand for spaces with a two-byte
  // letter; an encoding slip on either side would change or cut the value.
  const std::string tricky = "a&b=c d/é?#%+";
  std::string echoed, posted;
  auto& web = WebClient::instance();
  web.get(withQuery(url("/echo"), {{"q", tricky}}), [&](const Answer& a) { echoed = a.body; });
  web.request({"POST", url("/form"), {{"name", tricky}, {"password", "hunter2"}}, {}},
              [&](const Answer& a) { posted = a.body; });
  ASSERT_TRUE(pumpUntil([&] { return !echoed.empty() && !posted.empty(); }));
  EXPECT_EQ(echoed, tricky);
  EXPECT_EQ(posted, "POST|application/x-www-form-urlencoded|" + tricky + "|hunter2");
  EXPECT_FALSE(logged("hunter2")) << "secret field values stay out of the log";
  EXPECT_TRUE(RequestLog::instance().webRequestSince("/form", loop.nowMs()));
}

TEST_F(WebFixture, FailuresCarryTheirReason) {
  struct Case {
    std::string path;
    RequestOptions options;
    bool timedOut, tooLarge;
    int status;
  };
  RequestOptions shortWait;
  shortWait.totalTimeoutMs = 200;
  RequestOptions small;
  small.maxAnswerBytes = 1024;
  // The limits are far from what the server does: 200 ms against a wait of 3000, and 1024 bytes
  // against a body of 65536. The oversized answer reports status 0 although the server sent 200,
  // while the missing page passes on its 404.
  const Case cases[] = {
      {"/wait?ms=3000", shortWait, true, false, 0},
      {"/huge", small, false, true, 0},
      {"/missing", {}, false, false, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bool answered = false;
    std::optional<Failure> failure;
    WebClient::instance().get(
        url(c.path), [&](const Answer&) { answered = true; }, [&](const Failure& f) { failure = f; }, c.options);
    // Waits for either callback, so a request that wrongly succeeds fails the checks below at once
    // instead of running into the time limit.
    ASSERT_TRUE(pumpUntil([&] { return answered || failure; }));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(answered);
    EXPECT_EQ(failure->timedOut, c.timedOut);
    EXPECT_EQ(failure->tooLarge, c.tooLarge);
    EXPECT_EQ(failure->status, c.status);
    EXPECT_FALSE(failure->reason.empty());
  }
  EXPECT_TRUE(logged("[Web] GET " + url("/missing") + " failed: HTTP status 404"));
}

TEST_F(WebFixture, NothingListeningIsAFailureNotACrash) {
  LoopbackServer other;
  // Starting a second server is how the test obtains a port number that was just free.
  other.start();
  int closedPort = other.port;
  other.stop();  // the port is free again and nobody listens on it
  std::optional<Failure> failure;
  WebClient::instance().get(
      "http://127.0.0.1:" + std::to_string(closedPort) + "/", [](const Answer&) {},
      [&](const Failure& f) { failure = f; });
  ASSERT_TRUE(pumpUntil([&] { return failure.has_value(); }));
  // Status 0 means that no HTTP answer came at all.
  EXPECT_EQ(failure->status, 0);
}

TEST_F(WebFixture, HeadlessRunsReachOnlyThisMachine) {
  auto& web = WebClient::instance();
  std::vector<std::string> reasons;
  auto keep = [&](const Failure& f) { reasons.push_back(f.reason); };
  web.get("https://example.com/consent.php", [](const Answer&) {}, keep);
  web.get("ftp://127.0.0.1/file", [](const Answer&) {}, keep);
  web.get(url("/away"), [](const Answer&) {}, keep);  // redirects off this machine
  // The fourth request is closed while still pending, so just three reasons are expected although
  // all four would be refused.
  auto closed = web.get("https://example.com/closed", [](const Answer&) {}, keep);
  EXPECT_TRUE(web.pending(closed));
  web.close(closed);
  EXPECT_TRUE(reasons.empty()) << "failures arrive on the loop, not inside get()";
  ASSERT_TRUE(pumpUntil([&] { return reasons.size() == 3; }));
  // A condition that stays false makes this a plain 20 ms of pumping, time for an unwanted fourth
  // reason to show up.
  pumpUntil([] { return false; }, 20ms);
  // The first two are refused without a connection and so come before the third, which needs a
  // round trip to the server to learn the redirect.
  EXPECT_EQ(reasons, (std::vector<std::string>{
                         "headless runs reach only this machine", "not a web address",
                         "redirect to http://192.0.2.1:9/elsewhere refused: headless runs reach only this machine"}));
  EXPECT_TRUE(RequestLog::instance().webRequestSince("example.com/consent.php", 0)) << "still recorded as made";
}

// A hung request holds headless frames for its share of real time once, not
// on every frame until it times out.
TEST_F(WebFixture, AHungRequestStopsHoldingFramesAfterItsShare) {
  auto& web = WebClient::instance();
  std::optional<Answer> slow, quick;
  web.get(url("/wait?ms=4000"), [&](const Answer& a) { slow = a; });
  // Waits up to 100 ms of real time for the request. The answer takes 4000 ms, so settle gives up
  // with false and leaves the request in flight.
  EXPECT_FALSE(web.settle(100));
  EXPECT_EQ(web.inFlight(), 1u);
  EXPECT_EQ(web.holding(100), 0u) << "its share is spent";
  // A new request holds frames again, the hung one no longer.
  web.get(url("/echo?q=hi"), [&](const Answer& a) { quick = a; });
  // inFlight counts open requests, holding just those with some of their 100 ms left. The new
  // request counts here, and the hung one does not although it is still open.
  EXPECT_EQ(web.holding(100), 1u);
  ASSERT_TRUE(pumpUntil([&] { return quick.has_value(); }));
  EXPECT_EQ(quick->body, "hi");
  EXPECT_FALSE(slow);
  EXPECT_EQ(web.holding(100), 0u);
}

TEST_F(WebFixture, AClosedRequestsLateAnswerIsDropped) {
  auto& web = WebClient::instance();
  int lateCalls = 0;
  std::string later;
  RequestHandle closed = web.request(
      {"GET", url("/wait?ms=100"), {}, {}}, [&](const Answer&) { ++lateCalls; }, [&](const Failure&) { ++lateCalls; });
  pumpUntil([] { return false; }, 20ms);  // the request is on its way
  EXPECT_TRUE(closed.pending());
  closed.close();
  EXPECT_FALSE(closed.pending());
  closed.close();  // twice is harmless
  // Its answer comes at least 300 ms from now, well after the closed request's 100 ms, so waiting
  // for it gives a late answer every chance to be delivered by mistake.
  web.get(url("/wait?ms=300"), [&](const Answer& a) { later = a.body; });
  ASSERT_TRUE(pumpUntil([&] { return !later.empty(); }));
  EXPECT_EQ(lateCalls, 0);
}

TEST_F(WebFixture, ACallbackMayCloseAnotherFinishedRequest) {
  // Both answers usually come in the same poll; the first one closes the
  // second, whose answer must then never be delivered.
  auto& web = WebClient::instance();
  // Captured by reference and filled in below. That is early enough, because callbacks run when
  // the loop is pumped and not inside get().
  RequestId second = 0;
  std::vector<std::string> calls;
  web.get(url("/wait?ms=0"), [&](const Answer&) {
    calls.push_back("first");
    web.close(second);
  });
  second = web.get(url("/wait?ms=0"), [&](const Answer&) { calls.push_back("second"); });
  // Sleeps without pumping, so both answers are normally ready before the first poll looks at
  // them.
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(pumpUntil([&] { return web.inFlight() == 0; }));
  ASSERT_FALSE(calls.empty());
  // The two requests race, so both orders are accepted. If "first" runs first, the closed second
  // must stay silent; if "second" has already run, closing it changes nothing and both calls are
  // seen.
  if (calls.front() == "first") EXPECT_EQ(calls.size(), 1u);
  else EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
}

TEST_F(WebFixture, PicturesLoadFromAddressesAndBytes) {
  auto& loader = PictureLoader::instance();
  ImagePtr fromUrl, fromBytes;
  std::string why;
  loader.fromUrl(url("/picture.png"), [&](ImagePtr img) { fromUrl = img; });
  // Another size and colour than the served picture, so a mix-up of the two results would show.
  std::string png = pngBytes(5, 4, 0xFF00FF00u);
  loader.fromBytes(std::vector<uint8_t>(png.begin(), png.end()), [&](ImagePtr img) { fromBytes = img; });
  EXPECT_FALSE(fromBytes) << "bytes decode on the loop, not inside the call";
  ASSERT_TRUE(pumpUntil([&] { return fromUrl && fromBytes; }));
  EXPECT_EQ(fromUrl->width, 3);
  // Column 2, row 1 is the last pixel of the 3 by 2 picture, so the whole picture must have been
  // decoded.
  EXPECT_EQ(fromUrl->at(2, 1), 0xFF336699u);
  EXPECT_EQ(fromBytes->width, 5);
  EXPECT_EQ(fromBytes->at(0, 3), 0xFF00FF00u);
}

TEST_F(WebFixture, BrokenPicturesFailWithAReason) {
  auto& loader = PictureLoader::instance();
  std::vector<std::string> reasons;
  bool shown = false;
  auto show = [&](ImagePtr) { shown = true; };
  auto fail = [&](const std::string& why) { reasons.push_back(why); };
  loader.fromUrl(url("/truncated.png"), show, fail);
  loader.fromUrl(url("/missing"), show, fail);
  // Just the six signature bytes of a GIF, with no picture data behind them.
  loader.fromBytes({'G', 'I', 'F', '8', '9', 'a'}, show, fail);
  ASSERT_TRUE(pumpUntil([&] { return reasons.size() == 3; }));
  EXPECT_FALSE(shown);
  EXPECT_TRUE(logged("[Picture] cannot load " + url("/truncated.png")));
}

TEST_F(WebFixture, AClosedPictureLoadNeverCallsBack) {
  auto& loader = PictureLoader::instance();
  int calls = 0;
  auto id = loader.fromUrl(url("/picture.png"), [&](ImagePtr) { ++calls; }, [&](const std::string&) { ++calls; });
  std::string png = pngBytes(1, 1, 0xFFFFFFFFu);
  auto bytesId =
      loader.fromBytes(std::vector<uint8_t>(png.begin(), png.end()), [&](ImagePtr) { ++calls; });
  loader.close(id);
  loader.close(bytesId);
  bool after = false;
  // Started after the closed loads and for the same address: when it has arrived, theirs had time
  // to arrive as well.
  loader.fromUrl(url("/picture.png"), [&](ImagePtr) { after = true; });
  ASSERT_TRUE(pumpUntil([&] { return after; }));
  EXPECT_EQ(calls, 0);
}

}  // namespace

namespace {

// A player's run: plain HTTP is spoken only to this machine, and every
// redirect target is held to the same rule as the first address. 0.0.0.0
// reaches this machine on Linux without being a loopback address, so the
// refused cases never leave the machine even when the rule is broken.
TEST_F(WindowedWebFixture, PlainHttpOnlyToThisMachineAlsoAfterRedirects) {
  const std::string portText = std::to_string(port);
  server.routes["/to-loopback"] = [&](const Req&) {
    return Res{302, "text/plain", "", "http://127.0.0.1:" + portText + "/echo?q=arrived"};
  };
  server.routes["/to-any"] = [&](const Req&) { return Res{302, "text/plain", "", "http://0.0.0.0:" + portText + "/echo?q=x"}; };
  server.routes["/to-file"] = [](const Req&) { return Res{302, "text/plain", "", "file:///etc/passwd"}; };
  // Redirects to itself without end, so the limit on redirects is what stops it.
  server.routes["/loop"] = [&](const Req&) { return Res{307, "text/plain", "", "http://127.0.0.1:" + portText + "/loop"}; };
  // A target without scheme or host, which the client has to resolve against the address it asked.
  server.routes["/see-other"] = [&](const Req&) { return Res{303, "text/plain", "", "/form?after=303"}; };
  struct Case {
    std::string url;
    std::string answer;  // empty: a failure with `reason`
    std::string reason;
  };
  const Case cases[] = {
      {url("/to-loopback"), "arrived", ""},
      {"http://0.0.0.0:" + portText + "/echo?q=x", "", "plain HTTP only to this machine"},
      {url("/to-any"), "", "redirect to http://0.0.0.0:" + portText + "/echo?q=x refused: plain HTTP only to this machine"},
      {url("/to-file"), "", "redirect to file:///etc/passwd refused: not a web address"},
      {url("/loop"), "", "more than 5 redirects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<Answer> answer;
    std::optional<Failure> failure;
    WebClient::instance().get(c.url, [&](const Answer& a) { answer = a; }, [&](const Failure& f) { failure = f; });
    ASSERT_TRUE(pumpUntil([&] { return answer || failure; }));
    // An empty expected answer marks a refusal. The first row alone succeeds, and its final
    // address must be the redirect's target, not the one asked for.
    if (c.answer.empty()) {
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->reason, c.reason);
    } else {
      ASSERT_TRUE(answer) << (failure ? failure->reason : "");
      EXPECT_EQ(answer->body, c.answer);
      EXPECT_EQ(answer->finalUrl, "http://127.0.0.1:" + portText + "/echo?q=arrived");
    }
  }
  // A form sent to a 303 is asked for again with GET, without its fields.
  std::optional<Answer> answer;
  WebClient::instance().post(url("/see-other"), {{"name", "n"}}, [&](const Answer& a) { answer = a; });
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
  // The /form route starts its answer with the method, so four characters show that the POST
  // became a GET.
  EXPECT_EQ(answer->body.substr(0, 4), "GET|");
}

TEST(NetUrlRule, SecureRequestsNeverMoveToPlainHttp) {
  struct Case {
    std::string from, to;
    bool headless;
    std::string reason;
  };
  // The rule for the target itself is applied before the one on leaving https: http to b.example
  // is refused as plain HTTP off this machine, and only the loopback target gets the "secure
  // request" reason. A token in the target is masked in the reason as well.
  const Case cases[] = {
      {"https://a.example/x", "https://b.example/y", false, ""},
      {"http://127.0.0.1:8/x", "https://b.example/y", false, ""},
      {"http://127.0.0.1:8/x", "http://localhost:9/y", true, ""},
      {"https://a.example/x", "http://127.0.0.1/y", false,
       "redirect to http://127.0.0.1/y refused: a secure request never moves to plain HTTP"},
      {"https://a.example/x", "http://b.example/y?token=t", false,
       "redirect to http://b.example/y?token=*** refused: plain HTTP only to this machine"},
      {"http://127.0.0.1/x", "https://b.example/y", true,
       "redirect to https://b.example/y refused: headless runs reach only this machine"},
      {"https://a.example/x", "javascript:alert(1)", false, "redirect to javascript:alert(1) refused: not a web address"},
  };
  for (const Case& c : cases) EXPECT_EQ(redirectRefusal(c.from, c.to, c.headless), c.reason) << c.from << " -> " << c.to;
}

}  // namespace

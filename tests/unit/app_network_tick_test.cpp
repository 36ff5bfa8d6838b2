#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "PublisherStub.h"
#include "runtime/app/Application.h"
#include "runtime/core/Log.h"
#include "runtime/net/WebClient.h"

namespace {

// Headless runs count time in frames. An answer that takes real time (here
// the stand-in holds it for 300 ms) must still arrive in the frame after the
// request, or a run would see a timeout that no player ever sees.
TEST(HeadlessNetwork, AnswerArrivesInTheNextTickWhateverItTakesInRealTime) {
  rt::setLogToStderr(false);
  stub::StubOptions o;
  o.port = 0;
  o.dataDir = std::string(OVRILLA_SOURCE_DIR) + "/tools/publisher-stub/data";
  o.logPath.clear();
  stub::PublisherStub server(o);
  ASSERT_TRUE(server.start());
  std::string error;
  ASSERT_TRUE(server.faults().merge(nlohmann::json::parse(R"({"privacy": {"delay_ms": 300}})"), error)) << error;

  rt::AppOptions ao;
  ao.headless = true;
  rt::Application app(ao);
  ASSERT_TRUE(app.init());
  const double askedAt = app.loop().nowMs();
  double answeredAt = -1;
  rt::net::WebClient::instance().get(server.baseUrl() + "/privacy.mobile.html",
                                     [&](const rt::net::Answer&) { answeredAt = app.loop().nowMs(); });
  app.tick();
  app.tick();
  EXPECT_GE(answeredAt, askedAt);
  EXPECT_LE(answeredAt - askedAt, 2 * app.frameMs() + 1e-6);
  rt::net::WebClient::instance().closeAll();
  rt::setLogToStderr(true);
}

// A stand-in that tells a headless game its fault's wait: the answer or the
// failure comes that much loop time after the request, the request's own
// time-out still holds, and no real time is spent waiting.
TEST(HeadlessNetwork, AStandInsWaitsPassInLoopTime) {
  rt::setLogToStderr(false);
  stub::StubOptions o;
  o.port = 0;
  o.dataDir = std::string(OVRILLA_SOURCE_DIR) + "/tools/publisher-stub/data";
  o.logPath.clear();
  o.virtualWaits = true;
  stub::PublisherStub server(o);
  ASSERT_TRUE(server.start());
  rt::AppOptions ao;
  ao.headless = true;
  rt::Application app(ao);
  ASSERT_TRUE(app.init());

  const struct {
    const char* fault;
    long timeoutMs;
    double afterMs;  // loop time from the request to its callback
    bool answered;
    bool timedOut;
  } cases[] = {
      {R"({"delay_ms": 4000})", 30000, 4000, true, false},
      {R"({"delay_ms": 40000})", 30000, 30000, false, true},
      {R"({"no_answer": true, "hold_ms": 2500})", 30000, 2500, false, false},
      {R"({"no_answer": true, "delay_ms": 500, "hold_ms": 2500})", 30000, 3000, false, false},
      {R"({"no_answer": true})", 20000, 20000, false, true},
  };
  const auto began = std::chrono::steady_clock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    std::string error;
    ASSERT_TRUE(server.faults().merge({{"privacy", nlohmann::json::parse(c.fault)}}, error)) << error;
    const double askedAt = app.loop().nowMs();
    std::optional<double> calledAt;
    bool answered = false;
    rt::net::Failure failure;
    rt::net::RequestOptions options;
    options.totalTimeoutMs = c.timeoutMs;
    rt::net::WebClient::instance().get(
        server.baseUrl() + "/privacy.mobile.html",
        [&](const rt::net::Answer& a) {
          calledAt = app.loop().nowMs();
          answered = a.status == 200 && !a.body.empty();
        },
        [&](const rt::net::Failure& f) {
          calledAt = app.loop().nowMs();
          failure = f;
        },
        options);
    for (int i = 0; i < 2000 && !calledAt; ++i) app.tick();
    ASSERT_TRUE(calledAt);
    EXPECT_GE(*calledAt - askedAt, c.afterMs);
    EXPECT_LT(*calledAt - askedAt, c.afterMs + app.frameMs() + 1e-6);
    EXPECT_EQ(answered, c.answered);
    EXPECT_EQ(failure.timedOut, c.timedOut);
    server.faults().clear();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << "the waits took real time";
  rt::net::WebClient::instance().closeAll();
  server.stop();
  rt::setLogToStderr(true);
}

}  // namespace

#include <gtest/gtest.h>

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

}  // namespace

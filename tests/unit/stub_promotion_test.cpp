// The stand-in's promotion service: its catalogue, the answers a run can
// switch to through the control route, and the reports it records.
#include <gtest/gtest.h>
#include <httplib.h>

#include "PromotionService.h"
#include "PublisherStub.h"

namespace {

using nlohmann::json;

// Gives each test its own server on a free port, with the promotion service installed, and a
// client aimed at it. A fresh service per test also means that the banner position, the settings
// and the reports of one test do not reach another.
struct PromotionStandIn : ::testing::Test {
  stub::PublisherStub server{stub::StubOptions{.port = 0, .dataDir = OVRILLA_STUB_DATA_DIR, .logPath = ""}};
  stub::PromotionService service{OVRILLA_STUB_DATA_DIR};
  std::unique_ptr<httplib::Client> client;
  void SetUp() override {
    // Installed before the start, so that the first request already meets the service's answers.
    service.install(server);
    ASSERT_TRUE(server.start());
    client = std::make_unique<httplib::Client>(server.baseUrl());
  }
  // Without a response the failure is recorded and a null value returned, so the caller's field
  // checks fail rather than read a response that is not there.
  json get(const std::string& target) {
    auto res = client->Get(target);
    EXPECT_TRUE(res);
    return res ? json::parse(res->body) : json();
  }
  // Returns 0 when no response came, which no HTTP status equals.
  int post(const std::string& body) {
    auto res = client->Post("/_stub/promotion", body, "application/json");
    return res ? res->status : 0;
  }
};

TEST_F(PromotionStandIn, AuthenticatesTheGamesKeyOnlyAndServesItsCatalogue) {
  auto ok = get("/index.php?r=getAuth/index&key=5f3a9c2e7b1d4f6a8c0e2b4d6f8a1c3e");
  EXPECT_EQ(ok["success"], true);
  EXPECT_EQ(ok["moreapps"]["total"], 20);
  EXPECT_EQ(ok["moreapps"]["games"].size(), 20u);
  EXPECT_EQ(ok["banners"]["games"].size(), 3u);
  const std::string icon = ok["moreapps"]["games"][0]["icon_url"];
  // The address must carry the base of the running server, whose port differs from run to run.
  EXPECT_EQ(icon, server.baseUrl() + "/images/uploads/game_101.png");
  EXPECT_EQ(client->Get("/images/uploads/game_120.png")->status, 200);
  EXPECT_EQ(get("/index.php?r=getAuth/index&key=00000000000000000000000000000000")["success"], false);
  // Every banner request brings the next three games.
  EXPECT_EQ(get("/index.php?r=campaign/view")["games"][0]["game_id"], 104);
  // The step from 104 to 107 shows that the service keeps its place between requests, so the order
  // of the calls in this test matters.
  EXPECT_EQ(get("/index.php?r=campaign/view")["games"][0]["game_id"], 107);
}

TEST_F(PromotionStandIn, ControlRouteSwitchesTheAnswersAndRefusesWhatItDoesNotKnow) {
  struct Case {
    const char* settings;
    const char* target;
    std::function<void(const json&)> check;
  } cases[] = {
      {R"({"auth": "wrong_key"})", "/index.php?r=getAuth/index&key=5f3a9c2e7b1d4f6a8c0e2b4d6f8a1c3e",
       [](const json& a) { EXPECT_EQ(a["success"], false); }},
      {R"({"moreapps": "overcount"})", "/index.php?r=campaign/viewMoreapps",
       [](const json& a) { EXPECT_GT(a["total"].get<int>(), int(a["games"].size())); }},
      {R"({"moreapps": "hostile"})", "/index.php?r=campaign/viewMoreapps",
       [](const json& a) { EXPECT_EQ(a["games"][0]["market_url"], "file:///etc/passwd"); }},
      {R"({"banners": "hostile"})", "/index.php?r=campaign/view",
       [](const json& a) { EXPECT_EQ(a["games"][0]["icon"], "../../../etc/passwd"); }},
      {R"({"moreapps": "no_games"})", "/index.php?r=campaign/viewMoreapps",
       [](const json& a) { EXPECT_FALSE(a.contains("games")); }},
  };
  // Each round switches one setting, asks the route it affects and then deletes the settings, so
  // that a case starts from the defaults and not from the one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_EQ(post(c.settings), 200);
    c.check(get(c.target));
    client->Delete("/_stub/promotion");
  }
  EXPECT_EQ(post(R"({"moreapps": "sideways"})"), 400);
  // One unknown name refuses the whole table, including the auth entry beside it.
  EXPECT_EQ(post(R"({"auth": "ok", "colour": "red"})"), 400);
  EXPECT_EQ(get("/_stub/promotion")["auth"], "key");  // a refused table changes nothing
}

TEST_F(PromotionStandIn, RecordsEveryReport) {
  get("/index.php?r=sendData/moreappsClick&id_campaign=12&game_id=102&master_id=7&device_id=null");
  // This report carries its fields in a form body, while the one before has them in the address.
  // They are therefore looked up under "form" and "query" below.
  client->Post("/index.php?r=sendData/click", "id_game=101&device_id=null&creative_id=11&master_id=7",
               "application/x-www-form-urlencoded");
  auto reports = get("/_stub/promotion")["reports"];
  ASSERT_EQ(reports.size(), 2u);
  // The recorded route is the r parameter with "promvista/" in front.
  EXPECT_EQ(reports[0]["route"], "promvista/sendData/moreappsClick");
  // Parameters are recorded as text, so the number is compared as a string.
  EXPECT_EQ(reports[0]["query"]["game_id"], "102");
  EXPECT_EQ(reports[1]["form"]["creative_id"], "11");
}

}  // namespace

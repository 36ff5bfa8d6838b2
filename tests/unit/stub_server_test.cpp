// The publisher stand-in served in-process on a free port: its routes, its
// request log, injected faults and refused picture paths.

#include <gtest/gtest.h>

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Connection.h"
#include "PublisherStub.h"
#include "SafePath.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A file that cannot be opened gives empty text, not an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Expects one complete JSON value per line. A line that does not parse throws and so fails the
// test, while a log that does not exist gives an empty list.
std::vector<json> readLog(const fs::path& p) {
  std::vector<json> lines;
  std::istringstream in(readFile(p));
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// Gives each test a folder of its own with a copy of the shipped answers, and a server that runs
// on that copy. Starting is left to the test: whatever the server should find at its start, such
// as another log path, a symlink or a faults file, has to be put in place before start is called.
class StubServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs and neighbouring tests apart.
    dir_ = fs::temp_directory_path() /
           ("stub_server_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A copy of the shipped answers, so that a test may add or break files.
    fs::copy(OVRILLA_STUB_DATA_DIR, dir_ / "data", fs::copy_options::recursive);
    // The logs folder is not created here. Tests that read the log therefore also rely on the
    // server to make it.
    logPath_ = dir_ / "logs" / "requests.jsonl";
  }
  void TearDown() override {
    // The client goes first, which closes its connection before the server stops. The server is
    // checked for null because some tests never fill server_.
    client_.reset();
    if (server_) server_->stop();
    server_.reset();
    fs::remove_all(dir_);
  }

  // Port 0 lets the system choose a free port, which is known only after the start, so the client
  // is built last.
  void start(fs::path faultsFile = {}) {
    stub::StubOptions options;
    options.port = 0;
    options.dataDir = dir_ / "data";
    options.logPath = logPath_;
    options.faultsFile = std::move(faultsFile);
    server_ = std::make_unique<stub::PublisherStub>(options);
    ASSERT_TRUE(server_->start());
    ASSERT_GT(server_->port(), 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_url_encode(false);  // send targets exactly as written
    client_->set_read_timeout(5, 0);
  }

  fs::path dir_;
  fs::path logPath_;
  std::unique_ptr<stub::PublisherStub> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(StubServer, EachRouteAnswersFromItsDataFile) {
  start();
  struct Case {
    std::string target;
    int status;
    std::string type;
    std::string file;  // under data/, compared after ${BASE} is filled in
  };
  // The consent request is told apart by its parameters and the promotion requests by r:
  // "campaign/view" is answered from promvista/campaign/view.json.
  const Case cases[] = {
      {"/consent.php?&application_id=com.ovrilla.game&os=AND", 200, "text/plain",
       "consent/definitions.txt"},
      {"/privacy.mobile.html", 200, "text/html", "privacy.mobile.html"},
      {"/cookie.privacy.php", 200, "application/json", "cookie.privacy.json"},
      {"/index.php?r=getAuth/index&key=k&install=true&udid=null&instantiate=true&installed_games=null",
       200, "application/json", "promvista/getAuth/index.json"},
      {"/index.php?r=campaign/viewMoreapps&key=k&installed_games=null", 200, "application/json",
       "promvista/campaign/viewMoreapps.json"},
      {"/index.php?r=campaign/view&key=k&installed_games=k", 200, "application/json",
       "promvista/campaign/view.json"},
      {"/index.php?r=sendData/moreappsClick&id_campaign=11&game_id=101&master_id=7&device_id=null",
       200, "application/json", "promvista/sendData/moreappsClick.json"},
      {"/index.php?r=sendData/moreappsImpression&id_campaigns=11_101,12_102&master_id=7&device_id=d",
       200, "application/json", "promvista/sendData/moreappsImpression.json"},
      {"/index.php?r=sendData/impression&id_campaign=11&master_id=7&device_id=d&game_id=101", 200,
       "application/json", "promvista/sendData/impression.json"},
      {"/index.php?r=sendData/packageRemove&package_id=com.x", 200, "application/json",
       "promvista/sendData/packageRemove.json"},
      {"/images/uploads/icon_tent.png", 200, "image/png", "images/uploads/icon_tent.png"},
  };
  for (const auto& c : cases) {
    auto res = client_->Get(c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
    // Only the beginning is compared, so a charset after the type is allowed.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.type, 0), 0u) << c.target;
    std::string expected = readFile(dir_ / "data" / c.file);
    // The placeholder is 7 characters long. The loop fills in every occurrence and ends because
    // the base address does not contain the placeholder itself.
    for (size_t at; (at = expected.find("${BASE}")) != std::string::npos;)
      expected.replace(at, 7, server_->baseUrl());
    EXPECT_EQ(res->body, expected) << c.target;
  }

  auto click = client_->Post("/index.php?r=sendData/click",
                             httplib::Params{{"id_game", "101"}, {"device_id", "d"}});
  ASSERT_TRUE(click);
  // Compared with the raw file, which works as long as click.json contains no placeholder.
  EXPECT_EQ(click->body, readFile(dir_ / "data/promvista/sendData/click.json"));

  // An unknown path and a well-formed promotion route without an answer file both give 404.
  // Malformed route names give 400 instead, as the picture path test shows.
  for (const char* target : {"/nothing", "/index.php?r=campaign/none&key=k"}) {
    auto res = client_->Get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << target;
  }
}

TEST_F(StubServer, CatalogueAddressesPointBackAtTheStub) {
  start();
  auto res = client_->Get("/index.php?r=getAuth/index&key=k");
  ASSERT_TRUE(res);
  auto auth = json::parse(res->body);
  std::string icon = auth["moreapps"]["games"][0]["icon_url"];
  std::string prefix = server_->baseUrl() + "/images/uploads/";
  ASSERT_EQ(icon.rfind(prefix, 0), 0u) << icon;
  // Cuts the base off the full address, because the client takes only the target. Fetching it
  // proves that the address in the catalogue leads to a real picture.
  auto picture = client_->Get(icon.substr(server_->baseUrl().size()));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->body.substr(0, 4), "\x89PNG");
}

TEST_F(StubServer, ConsentReportsAreRecordedButDefinitionRequestsAreNot) {
  start();
  // The application_id parameter makes this a request for the definitions, so it must not show up
  // among the reports.
  ASSERT_TRUE(client_->Get("/consent.php?&application_id=a&os=IOS"));
  ASSERT_TRUE(client_->Get("/consent.php?int_agree=1&str_country=DE&int_iba=0&int_callback=1"));
  auto bare = client_->Get("/consent.php");  // a report without any value
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 200);

  auto reports = server_->consentReports();
  // Three requests but two reports: the definitions request is left out, and the one without
  // parameters counts with empty fields.
  ASSERT_EQ(reports.size(), 2u);
  // Compared as text because the order matters: int_iba stands before int_callback, as in the
  // request, and not in alphabetical order.
  EXPECT_EQ(reports[0]["fields"].dump(),
            R"({"int_agree":"1","str_country":"DE","int_iba":"0","int_callback":"1"})");
  EXPECT_TRUE(reports[1]["fields"].empty());

  auto listed = client_->Get("/_stub/consent-reports");
  ASSERT_TRUE(listed);
  // Both sides pass through the plain json type, which sorts its keys, so this comparison does not
  // depend on field order.
  EXPECT_EQ(json::parse(listed->body), json::parse(reports.dump()));
}

TEST_F(StubServer, EveryRequestIsAppendedToTheLog) {
  start();
  // The encoded comma shows both forms in the log: decoded as "a,b" under query, and untouched as
  // a%2Cb in raw_query.
  ASSERT_TRUE(client_->Get("/index.php?r=campaign/view&key=k&installed_games=a%2Cb"));
  ASSERT_TRUE(client_->Post("/index.php?r=sendData/click",
                            httplib::Params{{"id_game", "101"},
                                            {"device_id", "dev 1"},
                                            {"creative_id", "11"},
                                            {"master_id", "7"}}));
  ASSERT_TRUE(client_->Get("/nowhere?x=1"));
  ASSERT_TRUE(client_->Get("/consent.php?str_name=%FF%FE"));  // not UTF-8
  ASSERT_TRUE(client_->Get("/images/uploads/a%0Ab.png"));    // a line break in the path

  auto lines = readLog(logPath_);
  // Five requests must give exactly five lines. The bytes that are not UTF-8 must not cost a line,
  // and the line break in the last path must not split one.
  ASSERT_EQ(lines.size(), 5u);
  const auto& get = lines[0];
  EXPECT_EQ(get["method"], "GET");
  EXPECT_EQ(get["path"], "/index.php");
  EXPECT_EQ(get["route"], "promvista/campaign/view");
  EXPECT_EQ(get["query"]["installed_games"], "a,b");
  EXPECT_EQ(get["raw_query"], "r=campaign/view&key=k&installed_games=a%2Cb");
  EXPECT_EQ(get["status"], 200);
  EXPECT_TRUE(get["fault"].is_null());
  std::string time = get["time"];
  // The date takes 10 characters, the T sits at index 10, the time with milliseconds takes 12 and
  // the Z ends it, which makes 24.
  ASSERT_EQ(time.size(), 24u) << time;  // 2026-12-23T13:25:00.123Z
  EXPECT_EQ(time[10], 'T');
  EXPECT_EQ(time.back(), 'Z');

  const auto& post = lines[1];
  EXPECT_EQ(post["method"], "POST");
  EXPECT_EQ(post["route"], "promvista/sendData/click");
  EXPECT_EQ(post["form"],
            json::parse(R"({"id_game":"101","device_id":"dev 1","creative_id":"11","master_id":"7"})"));

  EXPECT_EQ(lines[2]["route"], "unknown");
  EXPECT_EQ(lines[2]["status"], 404);
  // The undecodable value does not change how the request is classed: without application_id it is
  // still a report.
  EXPECT_EQ(lines[3]["route"], "consent/report");
  EXPECT_EQ(lines[4]["path"], "/images/uploads/a\nb.png");
  EXPECT_EQ(lines[4]["status"], 404);
}

TEST_F(StubServer, AnUnwritableLogDoesNotStopServing) {
  fs::create_directories(dir_ / "logs");
  // A regular file in the place of a folder makes the log path impossible to create whatever
  // rights the test runs with, which a permission bit would not do for root.
  std::ofstream(dir_ / "logs" / "blocker") << "a file where a folder should be";
  // Changed before start, which copies logPath_ into the server's options.
  logPath_ = dir_ / "logs" / "blocker" / "requests.jsonl";
  start();
  auto res = client_->Get("/cookie.privacy.php");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // A path that leads through a regular file counts as not existing, so this gives false without
  // throwing.
  EXPECT_FALSE(fs::exists(logPath_));
}

TEST_F(StubServer, InjectedFaultsChangeTheAnswer) {
  start();
  struct Case {
    const char* fault;
    int status;
    // Whether the body must still be the shipped answer. When false, it must not even parse as
    // JSON.
    bool realBody;
  };
  const Case cases[] = {
      {R"({"status": 503})", 503, false},
      {R"({"garbage": true})", 200, false},
      {R"({"garbage": true, "status": 502})", 502, false},
      {R"({"delay_ms": 300})", 200, true},
  };
  const std::string real = readFile(dir_ / "data/cookie.privacy.json");
  // The cases share one server, and each post replaces the cookie entry as a whole. The delay case
  // relies on this: it expects status 200 and the real body right after a case that set garbage
  // and 502.
  for (const auto& c : cases) {
    // Builds the table around the case's fault, for example {"cookie": {"status": 503}}.
    auto set = client_->Post("/_stub/faults", std::string(R"({"cookie": )") + c.fault + "}",
                             "application/json");
    ASSERT_TRUE(set);
    ASSERT_EQ(set->status, 200) << set->body;
    auto began = std::chrono::steady_clock::now();
    auto res = client_->Get("/cookie.privacy.php");
    auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(res) << c.fault;
    EXPECT_EQ(res->status, c.status) << c.fault;
    std::string withBase = real;
    // Needs the placeholder to be in the file: if find returned npos, replace would throw.
    withBase.replace(withBase.find("${BASE}"), 7, server_->baseUrl());
    EXPECT_EQ(res->body == withBase, c.realBody) << c.fault;
    if (!c.realBody) EXPECT_FALSE(json::accept(res->body)) << c.fault;
    // Only the lower bound is checked, since a busy machine can make the answer later but not
    // earlier.
    if (json::parse(c.fault).contains("delay_ms")) EXPECT_GE(took, std::chrono::milliseconds(300));
  }
  // Other routes are untouched, and clearing brings the real answer back.
  auto other = client_->Get("/privacy.mobile.html");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  ASSERT_TRUE(client_->Delete("/_stub/faults"));
  auto res = client_->Get("/cookie.privacy.php");
  ASSERT_TRUE(res);
  EXPECT_TRUE(json::accept(res->body));

  auto lines = readLog(logPath_);
  // Ends up at the last faulted cookie line, because the loop does not stop at the first. That is
  // the delay case: the request made after the faults were cleared has a null fault and is passed
  // over. The pointer refers into lines, which must not change while it is used.
  const json* faulted = nullptr;
  for (const auto& l : lines)
    if (l["route"] == "cookie" && !l["fault"].is_null()) faulted = &l;
  ASSERT_NE(faulted, nullptr);
  EXPECT_EQ((*faulted)["fault"]["delay_ms"], 300);
}

TEST_F(StubServer, NoAnswerHoldsTheConnectionUntilTheClientGivesUp) {
  start();
  std::string error;
  // Sets the fault directly in the server's table, without a control request that would add to the
  // traffic. With times at 1 the fault is spent on the first request, so the second one is
  // answered normally.
  ASSERT_TRUE(server_->faults().merge(
      json::parse(R"({"consent/definitions": {"no_answer": true, "times": 1}})"), error));
  // The second argument is in microseconds: 400 * 1000 is 400 ms.
  client_->set_read_timeout(0, 400 * 1000);
  auto began = std::chrono::steady_clock::now();
  auto res = client_->Get("/consent.php?&application_id=a&os=AND");
  EXPECT_FALSE(res);
  // A read error means that the connection was made and the request sent, and only the answer did
  // not come.
  EXPECT_EQ(res.error(), httplib::Error::Read);
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(400));

  // The held worker notices the hang-up well before its 60 s hold runs out.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // The server learns of the hang-up on its own thread, so the count is polled, with a limit that
  // keeps a failure from hanging the test.
  while (server_->heldConnections() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(server_->heldConnections(), 0);

  client_->set_read_timeout(5, 0);
  auto again = client_->Get("/consent.php?&application_id=a&os=AND");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  auto lines = readLog(logPath_);
  ASSERT_EQ(lines.size(), 2u);
  // No answer went out, so the logged status is null, while the fault that caused it is still
  // recorded.
  EXPECT_TRUE(lines[0]["status"].is_null());
  EXPECT_EQ(lines[0]["fault"]["no_answer"], true);
}

TEST_F(StubServer, NoAnswerEndsWithADroppedConnection) {
  start();
  std::string error;
  ASSERT_TRUE(server_->faults().merge(
      json::parse(R"({"images/*": {"no_answer": true, "hold_ms": 200}})"), error));
  auto res = client_->Get("/images/uploads/icon_fish.png");
  ASSERT_FALSE(res);  // closed without a single byte of answer
  EXPECT_EQ(res.error(), httplib::Error::Read);
}

// Stopping at once after the start ends the server, however soon.
TEST_F(StubServer, StopRightAfterStartReturns) {
  // Whether a stop overtakes the start depends on thread timing, so the pair is repeated, each
  // time with a new server on a new port.
  for (int i = 0; i < 20; ++i) {
    stub::StubOptions options;
    options.port = 0;
    options.dataDir = dir_ / "data";
    options.logPath = logPath_;
    stub::PublisherStub quick(options);
    ASSERT_TRUE(quick.start());
    quick.stop();
  }
}

TEST_F(StubServer, StoppingReleasesHeldAnswersAtOnce) {
  start();
  std::string error;
  // No hold_ms is given, so the default hold applies, which is much longer than the time allowed
  // for the stop below.
  ASSERT_TRUE(server_->faults().merge(json::parse(R"({"privacy": {"no_answer": true}})"), error));
  std::thread waiting([this] { client_->Get("/privacy.mobile.html"); });
  // Gives the request time to reach the server and be held. Without the pause the stop could come
  // before there is anything to release.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto began = std::chrono::steady_clock::now();
  server_->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  // Joined only after the stop, because the thread sits in its request until the held connection
  // is released.
  waiting.join();
}

// A client that keeps its connection for the next request: the answer goes
// out without waiting for the client's acknowledgement of its head (no
// Nagle delay on the server's side), and a stop does not wait for the
// client's next request.
TEST_F(StubServer, AKeptConnectionNeitherSlowsAnswersNorHoldsTheStop) {
  start();
  // A plain socket leaves the connection under the test's control: HTTP/1.1 keeps it open by
  // default, and nothing here closes it before the stop has been timed.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(server_->port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const std::string ask = "GET /privacy.mobile.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(fd, ask.data(), ask.size(), 0), ssize_t(ask.size()));
  char buf[256];
  // The first bytes are enough: they show that the server has accepted the connection and is
  // answering on it.
  ASSERT_GT(::recv(fd, buf, sizeof buf, 0), 0);
  // The system picked the client's port during connect. It has to be asked for, since it is what
  // tells this connection from others to the same server.
  sockaddr_in mine{};
  socklen_t len = sizeof mine;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &len), 0);
  // The server runs in this process, so its end of the connection is a descriptor the test can
  // inspect directly.
  int served = stub::findConnection(server_->port(), ntohs(mine.sin_port));
  ASSERT_GE(served, 0);
  int noDelay = 0;
  // The length is both input and output of these calls and still holds the address size, so it is
  // set again for the int.
  len = sizeof noDelay;
  ASSERT_EQ(::getsockopt(served, IPPROTO_TCP, TCP_NODELAY, &noDelay, &len), 0);
  EXPECT_NE(noDelay, 0);

  auto began = std::chrono::steady_clock::now();
  // The client's socket is still open and silent here, so the stop has to end the connection from
  // the server's side.
  server_->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
  ::close(fd);
}

// Held answers and senders that never finish their headers each keep a
// connection busy; the control routes still answer beside forty of each.
TEST_F(StubServer, ControlRoutesAnswerBesideManyHeldConnections) {
  start();
  std::string error;
  // The 30 s hold outlasts the 10 s wait below, so no held answer should run out while the count
  // is still climbing to 40.
  ASSERT_TRUE(server_->faults().merge(json::parse(R"({"privacy": {"no_answer": true, "hold_ms": 30000}})"), error));
  std::vector<std::thread> waiting;
  for (int i = 0; i < 40; ++i)
    waiting.emplace_back([port = server_->port()] {
      // Each thread has its own client and therefore its own connection. Its 30 s timeout keeps it
      // from hanging up before the server has counted it.
      httplib::Client c("127.0.0.1", port);
      c.set_read_timeout(30, 0);
      c.Get("/privacy.mobile.html");
    });
  std::vector<int> slow;
  for (int i = 0; i < 40; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The text ends after a header line without the blank line that closes the headers, so the
    // server goes on waiting for more. The size minus 1 leaves out the terminating zero, and
    // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE that would end the
    // test program.
    const char partial[] = "GET /cookie.privacy.php HTTP/1.1\r\nHost: x\r\n";
    ::send(fd, partial, sizeof partial - 1, MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server_->heldConnections() < 40 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Exactly 40 and not 80: the unfinished senders have no complete request, so they do not count
  // as held answers.
  EXPECT_EQ(server_->heldConnections(), 40);

  // Much shorter than the holds, so a control request that had to queue behind them would fail
  // here.
  client_->set_read_timeout(2, 0);
  auto status = client_->Get("/_stub/status");
  ASSERT_TRUE(status);
  EXPECT_EQ(json::parse(status->body)["held"], 40);
  auto cleared = client_->Delete("/_stub/faults");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->status, 200);

  for (int fd : slow) ::close(fd);
  // Has to come before the joins, because the threads are blocked in their requests until the
  // server lets go.
  server_->stop();  // releases the held answers
  for (auto& t : waiting) t.join();
}

TEST(StubText, RequestTextCannotStartALineOfItsOwn) {
  // Quotes, backslashes and control characters become \x and two hex digits, so a line break turns
  // into the four characters \x0a. Escaping the backslash too keeps a literal \x0a in a request
  // distinguishable from an escaped one. Letters beyond ASCII pass unchanged. The third text is
  // given with its length of 6, since it holds a zero character that would otherwise end it.
  struct Case {
    std::string raw, shown;
  } cases[] = {
      {"/images/uploads/a.png", "/images/uploads/a.png"},
      {"/a\n{\"forged\":1}", "/a\\x0a{\\x22forged\\x22:1}"},
      {std::string("x\r\0y\x7f\\", 6), "x\\x0d\\x00y\\x7f\\x5c"},
      {"é", "é"},
  };
  for (const Case& c : cases) EXPECT_EQ(stub::printable(c.raw), c.shown) << c.raw;
}

TEST_F(StubServer, ControlRouteRefusesBadFaultsAndKeepsTheOldOnes) {
  start();
  ASSERT_TRUE(client_->Post("/_stub/faults", R"({"cookie": {"status": 500}})", "application/json"));
  // Three ways to be refused: text that is not JSON, a status out of range, and valid JSON that is
  // an array and not a table of routes.
  for (const char* body : {"{not json", R"({"cookie": {"status": 900}})", R"(["cookie"])"}) {
    auto res = client_->Post("/_stub/faults", body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << body;
    EXPECT_NE(res->body.find("faults refused"), std::string::npos);
  }
  auto table = client_->Get("/_stub/faults");
  ASSERT_TRUE(table);
  // The table still holds exactly the first entry, so a refused post neither clears nor partly
  // changes it.
  EXPECT_EQ(json::parse(table->body), json::parse(R"({"cookie": {"status": 500}})"));
  // The control route itself is never faulted.
  ASSERT_TRUE(client_->Post("/_stub/faults", R"({"*": {"status": 500}})", "application/json"));
  auto stillThere = client_->Get("/_stub/faults");
  ASSERT_TRUE(stillThere);
  EXPECT_EQ(stillThere->status, 200);
}

TEST_F(StubServer, FaultsFileIsReadAtStartAndABrokenOneIsIgnored) {
  {
    // The temporary stream is destroyed at the end of the statement, which writes out and closes
    // the file before start reads it.
    std::ofstream(dir_ / "faults.json") << R"({"promvista/getAuth/index": {"status": 500}})";
    start(dir_ / "faults.json");
    auto res = client_->Get("/index.php?r=getAuth/index&key=k");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    // Run by hand to get a second server within one test. The whole folder is deleted and built
    // anew, so neither the first faults file nor its effect carries over.
    TearDown();
    SetUp();
  }
  // The JSON breaks off after the status key. The route must then answer 200, so nothing of the
  // broken table is applied.
  std::ofstream(dir_ / "faults.json") << R"({"promvista/getAuth/index": {"status": )";
  start(dir_ / "faults.json");
  auto res = client_->Get("/index.php?r=getAuth/index&key=k");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(StubServer, PicturePathsCannotLeaveTheUploadsFolder) {
  // The name is an ordinary one inside uploads, but the link leads out of it, so only a check of
  // the resolved path can refuse it.
  fs::create_symlink(dir_ / "data" / "cookie.privacy.json",
                     dir_ / "data" / "images" / "uploads" / "link.png");
  start();
  // These targets reach the server as written because start turned the client's encoding off. They
  // cover plain and encoded dots, encoded slashes, an absolute path, a detour through a subfolder,
  // backslashes, the link and the bare folder.
  const char* refused[] = {
      "/images/uploads/../../cookie.privacy.json",
      "/images/uploads/%2e%2e/%2e%2e/cookie.privacy.json",
      "/images/uploads/..%2F..%2Fcookie.privacy.json",
      "/images/uploads//etc/passwd",
      "/images/uploads/sub/../../privacy.mobile.html",
      "/images/uploads/..\\..\\cookie.privacy.json",
      "/images/uploads/link.png",
      "/images/uploads/",
  };
  for (const char* target : refused) {
    auto res = client_->Get(target);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->status, 403) << target;
    // The cookie answer contains the key "ans", so its absence shows that the file's text did not
    // slip into the refusal.
    EXPECT_EQ(res->body.find("\"ans\""), std::string::npos) << target;
  }
  auto missing = client_->Get("/images/uploads/none.png");
  ASSERT_TRUE(missing);
  // An acceptable name without a file gives 404, which keeps a picture that does not exist apart
  // from a refused path.
  EXPECT_EQ(missing->status, 404);

  // A route's answer file is held to its folder by the resolved path.
  fs::create_symlink(dir_ / "data" / "cookie.privacy.json", dir_ / "data" / "promvista" / "leak.json");
  auto linked = client_->Get("/index.php?r=leak&key=k");
  ASSERT_TRUE(linked);
  // The link's target is still inside the data folder, so this refusal shows that promotion
  // answers are held to promvista and not merely to the data root.
  EXPECT_EQ(linked->status, 403);
  EXPECT_EQ(linked->body.find("\"ans\""), std::string::npos);

  // Promotion routes name answer files too.
  for (const char* target : {"/index.php?r=../cookie.privacy&key=k", "/index.php?r=/etc/passwd",
                             "/index.php?r=getAuth%2F..%2F..%2Fcookie.privacy", "/index.php?key=k"}) {
    auto res = client_->Get(target);
    ASSERT_TRUE(res) << target;
    // Here the name in r is itself unacceptable, or absent in the last case, which gives 400 and
    // not the 403 of the link above.
    EXPECT_EQ(res->status, 400) << target;
  }
}

TEST_F(StubServer, CodedPromotionRouteTakesOverFromItsFile) {
  stub::StubOptions options;
  options.port = 0;
  options.dataDir = dir_ / "data";
  options.logPath = logPath_;
  // Built here and not through start, which creates and starts the server in one go and leaves no
  // moment to add a route. Keeping it in server_ lets TearDown stop it.
  server_ = std::make_unique<stub::PublisherStub>(options);
  // The coded route has the same name as the shipped campaign/view.json and must win over it.
  server_->setPromotionRoute("campaign/view", [](const stub::Incoming& in) {
    stub::Answer a;
    a.contentType = "application/json";
    // The result of findParam is dereferenced directly, so this handler needs a key parameter in
    // each request it gets.
    a.body = json{{"total", 0}, {"games", json::array()}, {"key", *stub::findParam(in.query, "key")}}
                 .dump();
    return a;
  });
  ASSERT_TRUE(server_->start());
  httplib::Client client("127.0.0.1", server_->port());
  auto res = client.Get("/index.php?r=campaign/view&key=abc");
  ASSERT_TRUE(res);
  // The value abc exists only in the request, so finding it in the body proves that the handler
  // ran and was given the parsed query.
  EXPECT_EQ(json::parse(res->body)["key"], "abc");
}

}  // namespace

// The consent controller against a publisher stand-in on this machine: the
// definitions fetch with its 150-tick wait and the fallback, the start with
// stored consent, the privacy text (cleaning, cache, retries, the
// please-connect notice), the scrolling panel and the EU-zone check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PublisherStub.h"
#include "privacy/ConsentConversions.h"
#include "privacy/PrivacyBottomBar.h"
#include "privacy/PlatformPrivacy.h"
#include "privacy/PrivacyPolicy.h"
#include "privacy/PrivacyText.h"
#include "privacy/script/CtrlEU.h"
#include "privacy/script/MemoryConsentHost.h"
#include "privacy/script/RecordingElements.h"
#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/NativeRegistry.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/files/Files.h"
#include "runtime/net/RequestLog.h"
#include "runtime/net/Url.h"
#include "runtime/net/WebClient.h"
#include "runtime/platform/Folders.h"

namespace {

namespace fs = std::filesystem;
using ovrilla::PrivacyPanel;
using ovrilla::PrivacyPolicy;
using rt::Value;

// A privacy page of n characters that survives cleaning unchanged.
std::string pageOf(size_t n) {
  // n must be at least 20, the length of head and tail together, or the subtraction below wraps
  // round. For n = 4000 the loop stops at 443 repeats, 3987 characters, and resize cuts them to
  // 3980. The text holds no two spaces in a row, which cleaning would remove.
  const std::string head = "<body><p>", tail = "</p></body>";
  std::string words;
  while (words.size() + head.size() + tail.size() < n) words += "Privacy. ";
  words.resize(n - head.size() - tail.size());
  return head + words + tail;
}

// One publisher stand-in for the whole suite; each test starts from a fresh
// copy of its answers.
struct Consent : ::testing::Test {
  // Static, so the server and its folder live from SetUpTestSuite to TearDownTestSuite. Its list
  // of consent reports also carries over from test to test, so a test compares that with a count
  // it took before.
  static inline std::unique_ptr<stub::PublisherStub> server;
  static inline fs::path stubDir;

  static void SetUpTestSuite() {
    stubDir = fs::temp_directory_path() / ("ovrilla-policy-stub-" + std::to_string(::getpid()));
    fs::remove_all(stubDir);
    fs::copy(OVRILLA_STUB_DATA_DIR, stubDir, fs::copy_options::recursive);
    stub::StubOptions options;
    options.port = 0;
    options.dataDir = stubDir;
    options.logPath.clear();
    server = std::make_unique<stub::PublisherStub>(options);
    ASSERT_TRUE(server->start());
  }
  static void TearDownTestSuite() {
    server->stop();
    server.reset();
    fs::remove_all(stubDir);
  }

  fs::path dir = fs::temp_directory_path() /
                 ("ovrilla-policy-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  rt::LocalStore store;
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<rt::Container> root = std::make_shared<rt::Container>();
  rt::Loop& loop = rt::Loop::current();
  int closes = 0;
  int loaded = 0;
  std::vector<std::string> lines;
  int sink = 0;

  // Rebuilds the shared state in a fixed order. The old PrivacyPolicy goes first, then the files,
  // the stub's answers and its faults are restored, and after that the store and the configuration
  // open on the new folders. A test that starts the policy twice must repeat the parts it needs,
  // such as reset() and clearing the request log.
  void SetUp() override {
    PrivacyPolicy::reset();
    fs::remove_all(dir);
    fs::create_directories(dir / "store");
    fs::remove_all(stubDir);
    fs::copy(OVRILLA_STUB_DATA_DIR, stubDir, fs::copy_options::recursive);
    server->faults().clear();
    rt::platform::setDataDir((dir / "app").string());
    ASSERT_TRUE(store.open((dir / "store").string()));
    ::setenv("OVRILLA_PUBLISHER_BASE", server->baseUrl().c_str(), 1);
    // The publisher's address comes from the environment and is picked up when the configuration
    // is reloaded, so this must follow the setenv.
    rt::config::Config::reload();
    rt::net::RequestLog::instance().clear();
    stage->addChild(root);
    sink = rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    rt::removeLogSink(sink);
    // The policy goes before the open requests are closed and the store is shut, since it uses
    // both; the folder is deleted last, after the store has let go of its files.
    PrivacyPolicy::reset();
    rt::net::WebClient::instance().closeAll();
    ::unsetenv("OVRILLA_PUBLISHER_BASE");
    rt::config::Config::reload();
    rt::platform::setDataDir("");
    store.close();
    fs::remove_all(dir);
  }

  void writeStub(const std::string& file, const std::string& text) {
    std::ofstream(stubDir / file, std::ios::binary) << text;
  }
  // Changes how the stub answers one route, for example with a status, a delay in delay_ms or a
  // number of times. Faults add up until they are cleared, which SetUp does.
  void fault(const std::string& route, nlohmann::json f) {
    std::string error;
    ASSERT_TRUE(server->faults().merge({{route, f}}, error)) << error;
  }
  // Prepares the policy without init, for tests that need the privacy text alone or must set
  // something before init. The privacy text is requested even so, which means the stub's page, its
  // faults and the cached file must be in place before this call.
  PrivacyPolicy& make() {
    auto& pp = PrivacyPolicy::INS();
    pp.store = &store;
    pp.allFormsClosedFun = [this] { ++closes; };
    pp.severStringLoaded = [this] { ++loaded; };
    return pp;
  }
  PrivacyPolicy& start() {
    auto& pp = make();
    pp.init(root, 1280, 768);
    return pp;
  }
  // Must run before start(), since init reads the stored record. The map is taken by value, so
  // adding int_agree leaves the caller's table alone; without a document none is stored.
  void agreed(rt::StoredMap values, const char* document = nullptr) {
    values["int_agree"] = 1;
    store.setValue(PrivacyPolicy::RECORD, PrivacyPolicy::KEY_LEVEL, values);
    if (document) store.setValue(PrivacyPolicy::RECORD, PrivacyPolicy::KEY_DEFAULT_SETTINGS, document);
  }
  // The loop runs before the frame event, so an answer that has arrived is handled before the
  // frame handlers of the same tick.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      loop.runPending();
      stage->broadcast(rt::events::ENTER_FRAME);
    }
  }
  // Runs the loop until nothing is in flight (or two seconds pass).
  void settle() {
    // 400 rounds of 5 ms make the two seconds. No frame event is sent here, so waiting this way
    // does not use up ticks of the 150-tick wait or of the 240-tick retry. The last runPending
    // handles what was queued when the count reached zero.
    for (int i = 0; i < 400 && rt::net::WebClient::instance().inFlight() > 0; ++i) {
      loop.runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    loop.runPending();
  }
  int requests(const std::string& part) const {
    int n = 0;
    for (const auto& e : rt::net::RequestLog::instance().entries())
      if (e.url.find(part) != std::string::npos) ++n;
    return n;
  }
  bool logged(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string stubDefinitions() {
    std::ifstream in(stubDir / "consent" / "definitions.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Consent, DefinitionsInTimeRunAndShowTheFirstPopup) {
  auto& pp = start();
  EXPECT_TRUE(pp.waiting());
  settle();
  tick();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(pp.waiting());
  ASSERT_TRUE(pp.controller()->ticking());  // a popup is on show
  EXPECT_GT(pp.controller()->registeredNames().size(), 1u);
  EXPECT_EQ(pp.defaultSettingsData(), stubDefinitions());
  // doc points into this copy of the record, so pub must live as long as doc is read.
  const rt::Record pub = store.get(PrivacyPolicy::RECORD);
  const auto* doc = pub.at(PrivacyPolicy::KEY_DEFAULT_SETTINGS).get<std::string>();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(*doc, stubDefinitions());
  // Matches the address literally, with its ?& and its order of fields, and expects it once: a
  // second request for the definitions would fail here.
  EXPECT_EQ(requests("/consent.php?&application_id=" + rt::net::urlEncode(pp.platform().applicationID) +
                     "&os=" + rt::net::urlEncode(pp.platform().platformOS)),
            1);
  // The controller sits on the root, centred, scaled for a 768-high stage.
  EXPECT_EQ(pp.controller()->parent(), root.get());
  EXPECT_EQ(pp.controller()->x(), 640);
  EXPECT_EQ(pp.controller()->y(), 384);
  EXPECT_DOUBLE_EQ(pp.aspectStageWH(), 1280.0 / 768.0);
}

TEST_F(Consent, NoAnswerWithin150TicksRunsTheFallbackAndIgnoresTheLateOne) {
  // The delay is in real time while the ticks below run without a pause, so the 151 ticks are
  // expected to be over long before the answer comes.
  fault("consent/definitions", {{"delay_ms", 600}});
  auto& pp = start();
  tick(PrivacyPolicy::POPUP_REQUST_DELAY);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(pp.waiting());
  tick();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(pp.waiting());
  EXPECT_TRUE(pp.getGlobalValue("int_agree").isNone());
  EXPECT_EQ(pp.getGlobalValue("int_iba"), Value(1));
  EXPECT_EQ(pp.consentButtonScale(), 0);

  // 800 ms is longer than the 600 ms delay, so the answer has had time to arrive; loaded staying 0
  // shows that it was dropped.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  settle();
  tick(5);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(pp.controller()->ticking());
}

// A request that fails, and answers that are no document, end in the
// fallback: the game starts and the forms are due again next start.
TEST_F(Consent, FailingOrUselessDefinitionsEndInTheFallback) {
  struct Case {
    const char* what;
    nlohmann::json fault;
    int loaded;
    bool reported;  // the values go out unasked after a failed request
  };
  // loaded is 1 where an answer of acceptable size came, even a useless one, and 0 where the
  // request failed or the answer was refused for its size. The fault column does double duty: null
  // means an empty definitions file, the string oversized a file one byte above the limit, and an
  // object is a fault for the stub.
  const Case cases[] = {
      {"server error", {{"status", 500}}, 0, true},
      {"garbage", {{"garbage", true}}, 1, false},
      {"empty answer", nullptr, 1, false},
      {"larger than a document may be", "oversized", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrivacyPolicy::reset();
    rt::net::RequestLog::instance().clear();
    store.remove(PrivacyPolicy::RECORD);
    server->faults().clear();
    closes = loaded = 0;
    // The null test and the string test come first, because neither value is a fault the stub
    // could take. The loop does not put back the files written here, so a case added after these
    // must write its own document.
    if (c.fault.is_null()) writeStub("consent/definitions.txt", "");
    else if (c.fault == "oversized")
      writeStub("consent/definitions.txt", std::string(PrivacyPolicy::MAX_DOCUMENT_BYTES + 1, '#'));
    else fault("consent/definitions", c.fault);
    auto& pp = start();
    settle();
    tick();
    // The tick may run the fallback, whose report is a new request; this second settle lets it
    // finish before the requests are counted.
    settle();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_FALSE(pp.waiting());
    EXPECT_TRUE(pp.getGlobalValue("int_agree").isNone());
    EXPECT_EQ(pp.getGlobalValue("int_coppa_eu"), Value(0));
    // A report puts the int_ values straight after the question mark, while the definitions
    // request has &application_id there, so the two are told apart by this prefix.
    EXPECT_EQ(requests("/consent.php?int_") > 0, c.reported);
    // More ticks never run the fallback twice.
    tick(PrivacyPolicy::POPUP_REQUST_DELAY + 5);
    EXPECT_EQ(closes, 1);
  }
}

TEST_F(Consent, StartWithStoredConsent) {
  const std::string served = stubDefinitions();
  struct Case {
    const char* what;
    rt::StoredMap values;
    const char* document;
    int closes;           // allFormsClosedFun during init
    double button;        // consent button scale
    const char* agreeAfter;
  };
  const Case cases[] = {
      {"stored document, button shown", {{"int_btn_consent", 1.0}}, served.c_str(), 0, 1, "1"},
      {"stored document, button hidden", {}, served.c_str(), 0, 0, "1"},
      // The built-in document ends the flow at once and clears the agreement.
      {"nothing stored", {{"int_btn_consent", 1.0}}, nullptr, 1, 1, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrivacyPolicy::reset();
    rt::net::RequestLog::instance().clear();
    store.remove(PrivacyPolicy::RECORD);
    closes = loaded = 0;
    agreed(c.values, c.document);
    auto& pp = start();
    tick();
    settle();
    // A stored agreement means the definitions are not asked for, whether a document is stored
    // beside it or not.
    EXPECT_EQ(requests("application_id"), 0);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(closes, c.closes);
    EXPECT_FALSE(pp.waiting());
    EXPECT_FALSE(pp.controller()->ticking());  // no popup
    EXPECT_EQ(pp.consentButtonScale(), c.button);
    EXPECT_EQ(ovrilla::consent::toText(pp.getGlobalValue("int_agree")), c.agreeAfter);
  }
}

TEST_F(Consent, AgreementZeroFetchesButShowsNoPopup) {
  // A stored 0 differs from a missing value: the definitions are still fetched, but no popup
  // opens. With nothing stored, the same document shows its first popup.
  store.setValue(PrivacyPolicy::RECORD, PrivacyPolicy::KEY_LEVEL, rt::StoredMap{{"int_agree", rt::StoredValue(0)}});
  auto& pp = start();
  settle();
  tick();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(pp.controller()->ticking());
  EXPECT_EQ(pp.getGlobalValue("int_agree"), Value(0));
  EXPECT_FALSE(logged("built-in defaults"));
}

TEST_F(Consent, DebugDocumentReplacesTheServersAnswer) {
  auto& pp = make();
  // Set between make() and init, so it is there when the answer is handled. loaded still becomes
  // 1, so the server is asked even though its text is not used.
  pp.DEBUG_POPUPS_DATA = "onStart:' int_age=4; goto=game; '";
  pp.init(root, 1280, 768);
  settle();
  tick();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(pp.getGlobalValue("int_age"), Value(4));
  EXPECT_EQ(pp.getGlobalValue("int_callback"), Value(1));  // due for a report
}

// A whole first run on the served document: the forms close from a press,
// the answers are saved and reported, the consent button appears, a later
// start shows nothing, and the settings' consent button opens the forms
// again without its flag ever being reported.
TEST_F(Consent, FormsClosedByAPressAreSavedReportedAndReopenable) {
  auto& pp = start();
  settle();
  tick();
  auto* ctrl = pp.controller();
  ASSERT_TRUE(ctrl->element("agebtns20_age"));
  // Stands in for the presses in between: it writes the answers and goes straight to popup_done,
  // the popup that has btn_play.
  ctrl->parseCmdList("int_age=30; int_parental_check=1; goto=popup_done; ");
  auto play = std::dynamic_pointer_cast<ovrilla::PopupEfElement>(ctrl->element("btn_play"));
  ASSERT_TRUE(play);
  play->press();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(ctrl->ticking());
  EXPECT_EQ(pp.consentButtonScale(), 1);
  EXPECT_EQ(pp.getGlobalValue("int_callback"), Value(1));
  const rt::Record pub = store.get(PrivacyPolicy::RECORD);
  const auto* level = pub.at(PrivacyPolicy::KEY_LEVEL).get<rt::StoredMap>();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->at("int_agree"), rt::StoredValue(1));

  const size_t before = server->consentReports().size();
  pp.makeCallbackToServer();
  settle();
  auto reports = server->consentReports();
  ASSERT_EQ(reports.size(), before + 1);
  EXPECT_EQ(reports.back()["fields"]["int_age"], "30");
  EXPECT_EQ(pp.getGlobalValue("int_callback"), Value(0));

  // From the settings menu: the grown-ups' popup, then back to the game.
  rt::Event down(rt::events::MOUSE_DOWN);
  pp.btnMainConsent()->dispatchEvent(down);
  ASSERT_TRUE(ctrl->element("prtask_menu"));
  EXPECT_EQ(pp.getGlobalValue("int_from_menu"), Value(1));
  std::dynamic_pointer_cast<ovrilla::PopupEfElement>(ctrl->element("btn_back"))->press();
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(pp.reportAddress().find("int_from_menu"), std::string::npos);

  // The next start: stored agreement, nothing fetched, no popup.
  PrivacyPolicy::reset();
  // After reset() the references pp and ctrl must not be used any more. The store stays open, so
  // the next start reads what the first one saved.
  rt::net::RequestLog::instance().clear();
  closes = 0;
  auto& next = start();
  settle();
  tick();
  EXPECT_EQ(requests("application_id"), 0);
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(next.getGlobalValue("int_agree"), Value(1));
  EXPECT_EQ(next.getGlobalValue("int_age"), Value(30));
  EXPECT_EQ(next.getGlobalValue("int_parental_check"), Value(1));  // the stored header keeps the answers
  EXPECT_EQ(next.getGlobalValue("int_callback"), Value(0));
  EXPECT_EQ(next.consentButtonScale(), 1);
  EXPECT_FALSE(next.controller()->ticking());
}

TEST(PrivacyText, Cleaning) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // Spaces and tabs are removed in pairs: the four spaces between a and b go altogether, while a
  // single space is no pair and stays.
  const Case cases[] = {
      {"cut to the body", "<html><head>h</head><body>x</body><p>after</p></html>", "<body>x</body>"},
      {"no <body>: the beginning stays", "<p>a</p></body>tail", "<p>a</p></body>"},
      {"no </body>: to the end", "head<body>rest", "<body>rest"},
      {"spaces and tabs thinned", "a    b\t\tc", "abc"},
      {"line breaks removed", "a<br /><br /><br />b<br />c", "abc"},
      {"single spaces stay", "a b c", "a b c"},
  };
  for (const auto& c : cases) EXPECT_EQ(ovrilla::cleanPrivacyText(c.in), c.out) << c.what;
  // Each pass acts once: more than 500 double spaces leave some behind.
  std::string many(2 * 600, ' ');
  // 1200 spaces are 600 pairs; one pass removes 500 of them, so 1200 - 1000 = 200 characters stay.
  EXPECT_EQ(ovrilla::cleanPrivacyText(many).size(), 2u * 600 - 2 * 500);
}

TEST(PrivacyText, LinksAreBoldInTheLinkColour) {
  // The abbr tag begins with the same letter as a link and must stay as it is. A link without its
  // closing tag, tried next, is left unstyled too.
  EXPECT_EQ(ovrilla::styleLinks("see <a href=\"x\">here</a> and <abbr>no</abbr>", "#FF9715"),
            "see <a href=\"x\"><font color=\"#FF9715\"><b>here</b></font></a> and <abbr>no</abbr>");
  EXPECT_EQ(ovrilla::styleLinks("broken <a href=\"x\">open", "#FF9715"), "broken <a href=\"x\">open");
}

TEST_F(Consent, PrivacyTextIsShownAndCachedFromItsFullLength) {
  struct Case {
    size_t length;
    bool full;
  };
  // The two lengths stand on either side of the limit: one character short gives the notice and no
  // file, the exact minimum gives the text and a cached copy.
  for (const Case& c : {Case{PrivacyPanel::MIN_TEXT_LEN - 1, false}, Case{PrivacyPanel::MIN_TEXT_LEN, true}}) {
    SCOPED_TRACE(c.length);
    PrivacyPolicy::reset();
    fs::remove_all(dir / "app");
    writeStub("privacy.mobile.html", pageOf(c.length));
    auto& pp = make();
    settle();
    // A full text is placed over the frames after its arrival.
    for (int i = 0; i < 1000 && pp.panel().placing(); ++i) tick();
    ASSERT_FALSE(pp.panel().placing());
    auto field = pp.panel().field();
    EXPECT_EQ(pp.panel().showsNotice(), !c.full);
    EXPECT_EQ(rt::files::fileExists(PrivacyPolicy::policyFile()), c.full);
    if (c.full) {
      EXPECT_EQ(field->y(), PrivacyPanel::TEXT_TOP);
      EXPECT_DOUBLE_EQ(field->height(), field->textHeight() + 100);
      EXPECT_DOUBLE_EQ(pp.panel().lowerLimit(), PrivacyPanel::TEXT_AREA_END - field->height());
      // The cached copy is what the field holds after the panel has prepared the text, not the
      // page as it was served.
      EXPECT_EQ(rt::files::readTextRecord(PrivacyPolicy::policyFile()), field->htmlText());
    } else {
      EXPECT_EQ(field->text(), PrivacyPolicy::TXT_PLEASE_CONNECT);
      EXPECT_EQ(field->defaultTextFormat().size, 35.0);
    }
  }
}

// A failed fetch, or a page larger than the panel may take, leaves the
// cached text in the panel and in its file.
TEST_F(Consent, CachedTextShowsUntilTheFetchAnswers) {
  const std::string cached = pageOf(4000);
  for (bool oversized : {false, true}) {
    SCOPED_TRACE(oversized ? "oversized page" : "server error");
    PrivacyPolicy::reset();
    server->faults().clear();
    lines.clear();
    if (oversized) writeStub("privacy.mobile.html", pageOf(PrivacyPolicy::MAX_PRIVACY_BYTES + 1));
    else fault("privacy", {{"status", 503}});
    ASSERT_TRUE(rt::files::writeTextRecord(PrivacyPolicy::policyFile(), cached));
    auto& pp = make();
    EXPECT_FALSE(pp.panel().showsNotice());
    EXPECT_NE(pp.panel().field()->text().find("Privacy. Privacy."), std::string::npos);
    settle();
    EXPECT_FALSE(pp.panel().showsNotice());
    EXPECT_TRUE(logged(oversized ? "privacy text request failed: answer larger than" : "privacy text request failed"));
    EXPECT_EQ(rt::files::readTextRecord(PrivacyPolicy::policyFile()), cached);
  }
}

// The cached text is written without waiting for the disk: a copy that a
// power cut left empty or cut short shows as no text, and the fetched page
// replaces it whole.
TEST_F(Consent, ADamagedCachedTextIsDroppedAndReplaced) {
  const std::string cached = pageOf(8000);
  // The lengths run from an empty file to 8001 bytes, one more than the text itself has. Even that
  // one must be refused, so a length that covers the text does not make the copy whole.
  for (size_t keep : {size_t(0), size_t(1), cached.size() / 2, cached.size() + 1}) {
    SCOPED_TRACE(keep);
    PrivacyPolicy::reset();
    fs::remove_all(dir / "app");
    writeStub("privacy.mobile.html", pageOf(3000));
    ASSERT_TRUE(rt::files::writeTextRecord(PrivacyPolicy::policyFile(), cached));
    fs::resize_file(PrivacyPolicy::policyFile(), keep);
    auto& pp = make();
    EXPECT_TRUE(pp.panel().showsNotice());
    settle();
    EXPECT_FALSE(pp.panel().showsNotice());
    EXPECT_EQ(rt::files::readTextRecord(PrivacyPolicy::policyFile()), pp.panel().field()->htmlText());
  }
}

TEST_F(Consent, MissingPrivacyTextIsRetriedEvery240TicksAtMostFiveTimes) {
  fault("privacy", {{"status", 500}});
  // The stored agreement and a document that opens no popup keep the definitions out of the way,
  // so the frames here serve the privacy retries.
  agreed({}, "onStart:' int_a=1; '");
  auto& pp = start();
  settle();
  ASSERT_TRUE(pp.panel().showsNotice());
  ASSERT_EQ(requests("/privacy.mobile.html"), 1);
  // 239 ticks bring no second request; the next one, the 240th, does.
  tick(PrivacyPolicy::CALL_TRY_EVERY_SEC - 1);
  EXPECT_EQ(requests("/privacy.mobile.html"), 1);
  tick();
  settle();
  EXPECT_EQ(requests("/privacy.mobile.html"), 2);
  // One retry has been made already, so six more rounds would make seven; the count stops at five,
  // which gives six requests with the first.
  for (int i = 0; i < 6; ++i) {
    tick(PrivacyPolicy::CALL_TRY_EVERY_SEC);
    settle();
  }
  EXPECT_EQ(requests("/privacy.mobile.html"), 1 + PrivacyPolicy::CALL_TRY_MAX);
  EXPECT_EQ(pp.privacyRetries(), PrivacyPolicy::CALL_TRY_MAX);
}

TEST_F(Consent, RetriesEndWithTheFirstAnswer) {
  // times 1 makes the fault answer a single request, so the first retry gets the real page.
  fault("privacy", {{"status", 500}, {"times", 1}});
  agreed({}, "onStart:' int_a=1; '");
  auto& pp = start();
  settle();
  ASSERT_TRUE(pp.panel().showsNotice());
  tick(PrivacyPolicy::CALL_TRY_EVERY_SEC);
  settle();
  EXPECT_FALSE(pp.panel().showsNotice());
  // A short answer also ends them.
  PrivacyPolicy::reset();
  rt::net::RequestLog::instance().clear();
  fs::remove_all(dir / "app");
  writeStub("privacy.mobile.html", "<body>tiny</body>");
  auto& again = start();
  settle();
  // Three retry periods pass without a new request: a page that came but was too short shows the
  // notice, yet counts as an answer.
  tick(PrivacyPolicy::CALL_TRY_EVERY_SEC * 3);
  settle();
  EXPECT_TRUE(again.panel().showsNotice());
  EXPECT_EQ(requests("/privacy.mobile.html"), 1);
}

TEST_F(Consent, PanelShowsOnTheStageScrollsAndCloses) {
  auto& pp = start();
  settle();
  auto& panel = pp.panel();
  ASSERT_FALSE(panel.showsNotice());
  // The text is placed over the next few frames; the panel opens after.
  for (int i = 0; i < 1000 && panel.placing(); ++i) tick();
  ASSERT_FALSE(panel.placing());
  pp.controller()->parseCmdList("goto=privacy; ");  // as a popup command asks for it
  ASSERT_TRUE(panel.shown());
  EXPECT_EQ(panel.view()->x(), stage->stageWidth() / 2.0);
  EXPECT_EQ(panel.view()->parent(), stage.get());
  auto field = panel.field();
  EXPECT_EQ(panel.thumb()->y(), PrivacyPanel::THUMB_TOP);
  // Dragging upwards moves the text up, never past its end.
  const double lower = panel.lowerLimit();
  // The lower limit is the smaller number, so the distance is negative and the text moves up. With
  // limits of 100 and -900, for instance, the step is -500, and the thumb stands at half its
  // travel.
  panel.scrollBy((lower - panel.upperLimit()) / 2);
  EXPECT_DOUBLE_EQ(panel.thumb()->y(), PrivacyPanel::THUMB_TOP + PrivacyPanel::THUMB_TRAVEL / 2);
  panel.scrollBy(-100000);
  EXPECT_EQ(field->y(), lower);
  EXPECT_DOUBLE_EQ(panel.thumb()->y(), PrivacyPanel::THUMB_TOP + PrivacyPanel::THUMB_TRAVEL);
  panel.scrollBy(100000);
  EXPECT_EQ(field->y(), panel.upperLimit());

  // Pointer drag: down on the text, move, tick, up.
  rt::Point at = panel.view()->localToGlobal({0, 0});
  stage->pointerDownAt(at);
  EXPECT_TRUE(panel.dragging());
  stage->pointerMoveTo({at.x, at.y - 50});
  tick();
  EXPECT_DOUBLE_EQ(field->y(), panel.upperLimit() - 50);
  stage->pointerUpAt({at.x, at.y - 50});
  EXPECT_FALSE(panel.dragging());

  rt::Point close = panel.closeButton()->localToGlobal({0, 0});
  stage->pointerDownAt(close);
  stage->pointerUpAt(close);
  EXPECT_FALSE(panel.shown());
}

// The EU-zone check answers from the cookie endpoint and the stored
// acknowledgement.
TEST_F(Consent, EuZoneShowsTheBarOnlyWhenDue) {
  struct Case {
    const char* what;
    std::string answer;
    bool agreedBefore;
    int debug;
    bool shown;
  };
  // The stub puts its own address in place of the BASE mark when it answers, which is why the link
  // is later compared with baseUrl().
  const std::string inZone = R"({"ans":true,"text_msg":"We use cookies.","learn_more_msg":"Read more",)"
                             R"("learn_more_link":"${BASE}/privacy.mobile.html","okay_button_msg":"Fine"})";
  const std::string outside = R"({"ans":false,"text_msg":"x"})";
  const Case cases[] = {
      {"in the zone", inZone, false, 0, true},
      {"in the zone, agreed before", inZone, true, 0, false},
      {"outside", outside, false, 0, false},
      {"outside, debugging", outside, false, 1, true},
      {"agreed before, debugging", inZone, true, 1, true},
      {"not an object", "[1,2]", false, 0, false},
      {"garbage", "{ans:", false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrivacyPolicy::reset();
    // Clears the agreement a former case stored, which would keep the bar hidden in a later one.
    fs::remove_all(dir / "app");
    writeStub("cookie.privacy.json", c.answer);
    auto& pp = start();
    // The debug value and the stored agreement are set before EUzone asks the server, because they
    // help decide whether the bar shows: debugging shows it outside the zone and despite an
    // earlier agreement.
    pp.DEBUG = c.debug;
    if (c.agreedBefore) pp.saveAgree();
    pp.EUzone(root);
    settle();
    EXPECT_EQ(pp.bar().shown(), c.shown);
    // show_EUbar stays true even when no bar is shown, so it does not tell whether one is on the
    // stage; pressing Okay, in the next test, turns it off.
    EXPECT_TRUE(pp.show_EUbar);
    if (c.shown && c.answer == inZone && !c.agreedBefore) {
      EXPECT_EQ(pp.bar().learnMoreWords(), "Read more");
      EXPECT_EQ(pp.bar().learnMoreLink(), server->baseUrl() + "/privacy.mobile.html");
      EXPECT_NE(pp.bar().notice()->text().find("We use cookies."), std::string::npos);
    }
  }
}

TEST_F(Consent, OkayOnTheBarRecordsTheAgreement) {
  auto& pp = start();
  pp.EUzone(root, 180);
  settle();
  ASSERT_TRUE(pp.bar().shown());
  EXPECT_EQ(pp.bar().height(), 180);
  // The link words open the privacy panel and call the learn-more address.
  const int pages = requests("/privacy.mobile.html");
  rt::Point link = pp.bar().linkArea()->localToGlobal({5, 5});
  stage->pointerDownAt(link);
  stage->pointerUpAt(link);
  settle();
  EXPECT_TRUE(pp.panel().shown());
  EXPECT_EQ(requests("/privacy.mobile.html"), pages + 1);
  // Closes the panel the link opened, so that it cannot lie over the okay button and take the tap.
  pp.hide();
  rt::Point ok = pp.bar().okButton()->localToGlobal({0, 0});
  stage->pointerDownAt(ok);
  stage->pointerUpAt(ok);
  EXPECT_FALSE(pp.bar().shown());
  EXPECT_FALSE(pp.show_EUbar);
  EXPECT_EQ(rt::files::readTextRecord(PrivacyPolicy::agreeFile()), std::optional<std::string>("1"));
  // The next check shows nothing.
  pp.EUzone(root);
  settle();
  EXPECT_FALSE(pp.bar().shown());
}

TEST_F(Consent, HolderLeavingItsFrameStopsTheRetries) {
  fault("privacy", {{"status", 500}});
  // A clip of two frames is given to EUzone as the holder. Moving it to frame 2 ends the retries,
  // so 480 ticks, enough for two of them, leave the count at the first request.
  auto holder = std::make_shared<rt::MovieClip>(2);
  root->addChild(holder);
  agreed({}, "onStart:' int_a=1; '");
  auto& pp = start();
  settle();
  pp.EUzone(holder);
  settle();
  holder->gotoAndStop(2);
  tick(PrivacyPolicy::CALL_TRY_EVERY_SEC * 2);
  settle();
  EXPECT_EQ(requests("/privacy.mobile.html"), 1);
}

}  // namespace

namespace {

// The definitions document the publisher stand-in serves: every popup that a
// command goes to exists, every element kind is used, and it starts at the
// age question without a failing parameter.
TEST(ConsentDefinitions, ShippedDocumentHangsTogether) {
  std::ifstream in(std::string(OVRILLA_STUB_DATA_DIR) + "/consent/definitions.txt", std::ios::binary);
  const std::string doc(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(doc.empty());

  ovrilla::MemoryConsentHost host;
  ovrilla::RecordingElementFactory factory;
  auto ctrl = std::make_shared<ovrilla::CtrlEU>(host, factory, false);
  std::vector<std::string> lines;
  int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  ctrl->parse(doc);
  rt::removeLogSink(sink);
  for (const auto& l : lines) EXPECT_EQ(l.find("no parameter"), std::string::npos) << l;

  std::vector<std::string> popups;
  for (const auto& [name, body] : ctrl->popupGroup()) popups.push_back(name);
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups.front(), "popup_age");
  EXPECT_NE(std::find(popups.begin(), popups.end(), ovrilla::POPUP_PARENTS_FLAG), popups.end());
  // goto= has five characters, so the name starts at at + 5 and runs to the next semicolon, space,
  // bracket or quote: goto=popup_parents; gives popup_parents. The targets game and privacy are
  // not popups and are passed over.
  for (size_t at = doc.find("goto="); at != std::string::npos; at = doc.find("goto=", at + 5)) {
    size_t end = doc.find_first_of("; ]'", at + 5);
    std::string target = doc.substr(at + 5, end - at - 5);
    if (target == "game" || target == "privacy") continue;
    EXPECT_NE(std::find(popups.begin(), popups.end(), target), popups.end()) << target;
  }
  // Collects kinds over the bodies of the popups; a name that belongs to no kind gives an empty
  // result and is skipped, and the set counts repeats once.
  std::set<ovrilla::ElementKind> kinds;
  for (const auto& [popup, body] : ctrl->popupGroup())
    for (const auto& [element, params] : ovrilla::CtrlEU::parseObj(body))
      if (auto k = ovrilla::kindOfElementName(element)) kinds.insert(*k);
  EXPECT_EQ(kinds.size(), 9u);  // ctrl, pic, vec, txt, btn, scroll, prtask, agebtns9, agebtns20
  EXPECT_EQ(host.getValue("int_callback"), Value(1));
  EXPECT_TRUE(ctrl->ticking());
  EXPECT_TRUE(ctrl->element("agebtns20_age"));
}

}  // namespace

namespace {

using ovrilla::PrivacyBottomBar;

struct CookieBar : ::testing::Test {
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<rt::Container> root = std::make_shared<rt::Container>();
  void SetUp() override { stage->addChild(root); }
};

// The notice shrinks until it fits three lines, and the link words always
// follow a space and keep their orange bold format, however the lines broke.
TEST_F(CookieBar, NoticeFitsAndKeepsItsLinkWords) {
  struct Case {
    const char* what;
    std::string message;
    bool shrinks;
  };
  const Case cases[] = {
      {"short notice", "We use cookies.", false},
      {"long notice",
       "We use cookies and similar technologies to keep our games working, to count visits and, where you "
       "allow it, to show advertising that matches your interests. You can change your choice at any time.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrivacyBottomBar bar;
    bar.show(*root, 150, c.message, "Learn more", "", "Okay");
    ASSERT_TRUE(bar.shown());
    auto txt = bar.notice();
    const std::string shown = txt->text();
    // The link words stand at the very end of the text, so they are found from its length and not
    // by searching: 10 characters back.
    const size_t at = shown.size() - std::string("Learn more").size();
    EXPECT_EQ(shown.substr(at), "Learn more");
    EXPECT_EQ(shown[at - 1], ' ');
    rt::TextFormat link = txt->getTextFormat(long(at), long(shown.size()));
    EXPECT_EQ(link.color, PrivacyBottomBar::LINK_COLOR);
    EXPECT_EQ(link.bold, true);
    rt::TextFormat first = txt->getTextFormat(0, 1);
    ASSERT_TRUE(first.size);
    EXPECT_EQ(*first.size < PrivacyBottomBar::NOTICE_START_SIZE, c.shrinks) << *first.size;
    EXPECT_EQ(link.size, first.size);
    EXPECT_LE(txt->numLines(), PrivacyBottomBar::NOTICE_MAX_LINES);
    // Sitting on the bottom of the stage.
    EXPECT_DOUBLE_EQ(bar.view()->y(), stage->stageHeight() - 150 * stage->stageHeight() / 768.0);
  }
}

TEST_F(CookieBar, FittingStopsAfterAHundredPasses) {
  rt::TextField field;
  field.setWidth(8);
  field.setHeight(8);
  // No size makes the words fit an 8 by 8 field. The size drops by one between passes, so a
  // hundred passes make 99 steps: 200 - 99 = 101.
  EXPECT_EQ(PrivacyBottomBar::writeInArea(field, "far too long for this field", 1, 200, false), 200 - 99);
  // Start sizes: -1 takes the field's own size, anything lower 29.
  rt::TextField roomy;
  roomy.setWidth(2000);
  roomy.setHeight(400);
  rt::TextFormat f;
  f.size = 20;
  roomy.setDefaultTextFormat(f);
  EXPECT_EQ(PrivacyBottomBar::writeInArea(roomy, "Okay", 1, -1), 20);
  EXPECT_EQ(PrivacyBottomBar::writeInArea(roomy, "Okay", 1, -5), 29);
}

}  // namespace

namespace {

TEST(PlatformPrivacy, NamesThePlatformAndTheApplication) {
  // The device data and the registered application are shared by the whole process, so both are
  // put back at the end for the tests that follow.
  const rt::device::DeviceInfo saved = rt::device::DeviceInfo::current();
  auto& registry = rt::device::NativeRegistry::instance();
  const auto app = registry.find(rt::device::NativeRegistry::kApplication);
  struct Case {
    const char* version;
    const char* os;
    bool mobile;
  };
  // The system name is the part before the space in the version text, such as LNX from LNX 6.1.0;
  // of the five, AND and IOS count as mobile.
  for (const Case& c : {Case{"LNX 6.1.0", "LNX", false}, Case{"WIN 10", "WIN", false}, Case{"MAC 14.2", "MAC", false},
                        Case{"AND 14", "AND", true}, Case{"IOS 17.1", "IOS", true}}) {
    SCOPED_TRACE(c.version);
    rt::device::DeviceInfo info = saved;
    info.versionText = c.version;
    rt::device::DeviceInfo::set(info);
    registry.add(rt::device::NativeRegistry::kApplication,
                 std::make_shared<rt::device::NativeApplication>("com.example.camp"));
    ovrilla::PlatformPrivacy p;
    EXPECT_EQ(p.platformOS, c.os);
    EXPECT_EQ(p.mobile, c.mobile);
    EXPECT_TRUE(p.nativeApp);
    EXPECT_EQ(p.applicationID, "com.example.camp");
  }
  registry.remove(rt::device::NativeRegistry::kApplication);
  ovrilla::PlatformPrivacy bare;
  EXPECT_FALSE(bare.nativeApp);
  EXPECT_EQ(bare.applicationID, "none");
  registry.add(rt::device::NativeRegistry::kApplication, app);
  rt::device::DeviceInfo::set(saved);
}

}  // namespace

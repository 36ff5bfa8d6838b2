// The consent values: their conversions, typed storage by name prefix, the
// "pubEU" record, and the two ways the consent library starts (stored
// agreement, or the built-in fallback that closes the forms at once), plus
// the report of the values to the consent endpoint.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "privacy/ConsentConversions.h"
#include "privacy/GlobalValues.h"
#include "privacy/PrivacyPolicy.h"
#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/net/RequestLog.h"
#include "runtime/net/WebClient.h"
#include "runtime/platform/Folders.h"

namespace {

namespace fs = std::filesystem;
using ovrilla::GlobalValues;
using ovrilla::PrivacyPolicy;
using rt::Value;
namespace consent = ovrilla::consent;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One input with the reading expected from each of the four conversions. They are checked
// separately, since they can disagree: the text "false" is 0 as an integer, NaN as a real and true
// as a boolean.
struct ConversionCase {
  const char* what;
  Value in;
  int32_t asInt;
  double asReal;  // NaN where the reading is NaN
  bool asBool;
  const char* asText;  // null: not checked (a long text reads as itself)
};

// Integers come from the real reading: cut toward zero, then wrapped into 32 signed bits, with NaN
// and the infinities giving 0. So "-3.9" becomes -3, 4294967297 (2^32 + 1) becomes 1 and 2^31
// becomes INT32_MIN. A text is true unless it is empty, even when it reads as 0 or NaN; a number
// is false only for zero and NaN. Padding around a number is accepted, trailing characters are
// not: "7px" is NaN.
TEST(ConsentConversions, EveryKindToEveryKind) {
  const ConversionCase cases[] = {
      {"none", Value(), 0, 0, false, "null"},
      {"true", Value(true), 1, 1, true, "true"},
      {"false", Value(false), 0, 0, false, "false"},
      {"integer", Value(-7), -7, -7, true, "-7"},
      {"integer zero", Value(0), 0, 0, false, "0"},
      {"whole real", Value(1.0), 1, 1, true, "1"},
      {"half", Value(0.5), 0, 0.5, true, "0.5"},
      {"negative real truncates toward zero", Value(-2.7), -2, -2.7, true, "-2.7"},
      {"real past 2^32 wraps", Value(4294967297.0), 1, 4294967297.0, true, "4294967297"},
      {"2^31 wraps negative", Value(2147483648.0), INT32_MIN, 2147483648.0, true, "2147483648"},
      {"NaN", Value(kNaN), 0, kNaN, false, "NaN"},
      {"infinity", Value(std::numeric_limits<double>::infinity()), 0,
       std::numeric_limits<double>::infinity(), true, "Infinity"},
      {"negative zero", Value(-0.0), 0, 0, false, "0"},
      {"tenth keeps its short form", Value(0.1), 0, 0.1, true, "0.1"},
      {"empty text", Value(""), 0, 0, false, ""},
      {"padded number", Value(" \t12 "), 12, 12, true, " \t12 "},
      {"hexadecimal", Value("0x1F"), 31, 31, true, "0x1F"},
      {"hexadecimal, capital X", Value("0XfF"), 255, 255, true, "0XfF"},
      {"bad hexadecimal digit", Value("0x1G"), 0, kNaN, true, "0x1G"},
      {"trailing point", Value("5."), 5, 5, true, "5."},
      {"point alone", Value("."), 0, kNaN, true, "."},
      {"two numbers", Value("1 2"), 0, kNaN, true, "1 2"},
      {"double sign", Value("--1"), 0, kNaN, true, "--1"},
      {"text form of infinity", Value("-Infinity"), 0, -std::numeric_limits<double>::infinity(), true,
       "-Infinity"},
      {"bare 0x", Value("0x"), 0, kNaN, true, "0x"},
      {"exponent", Value("1e3"), 1000, 1000, true, "1e3"},
      {"leading point", Value(".5"), 0, 0.5, true, ".5"},
      {"negative text", Value("-3.9"), -3, -3.9, true, "-3.9"},
      {"number with a unit", Value("7px"), 0, kNaN, true, "7px"},
      {"word", Value("abc"), 0, kNaN, true, "abc"},
      {"the text false", Value("false"), 0, kNaN, true, "false"},
      {"the text null", Value("null"), 0, kNaN, true, "null"},
      {"infinity is no decimal", Value("inf"), 0, kNaN, true, "inf"},
      {"too large for a real", Value("1e400"), 0, std::numeric_limits<double>::infinity(), true, "1e400"},
      {"too small for a real", Value("0." + std::string(400, '0') + "1"), 0, 0, true,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(consent::toInt(c.in), c.asInt);
    double r = consent::toReal(c.in);
    // NaN is unequal even to itself, so it needs its own check. Infinities pass through the
    // ordinary comparison.
    if (std::isnan(c.asReal)) EXPECT_TRUE(std::isnan(r)) << r;
    else EXPECT_DOUBLE_EQ(r, c.asReal);
    EXPECT_EQ(consent::toBool(c.in), c.asBool);
    if (c.asText) EXPECT_EQ(consent::toText(c.in), c.asText);
  }
}

// The comparison is exact, with no tolerance, so the text must carry enough digits to name the
// same double. 1/3 needs a long fraction, 5e-324 is the smallest positive double, and infinity has
// to survive as a word.
TEST(ConsentConversions, RealTextReadsBackEqual) {
  for (double d : {1.0 / 3.0, 123456.789, 1e21, 5e-324, -0.000123, 2.5e15, std::numeric_limits<double>::infinity()}) {
    std::string t = consent::realToText(d);
    EXPECT_EQ(consent::textToReal(t), d) << t;
  }
}

// "stored" is expected both from setVal and from has afterwards; "reads" fixes the kind as well as
// the value that getVal gives back.
struct SetCase {
  const char* name;
  Value value;
  bool stored;
  Value reads;
};

// The value is converted when it is set: "7.9" under int_ is kept as 7, "0x10" under num_ as 16.0,
// and "false" under bol_ as true because the text is not empty. None stays none under int_ and
// str_, and the text "null" under int_ becomes none too. The prefix must match in full with its
// underscore, so "int", "integer_a" and "intx_a" are refused and leave nothing behind.
TEST(GlobalValues, PrefixFixesTheStoredType) {
  const SetCase cases[] = {
      {"int_age", Value("7.9"), true, Value(7)},
      {"int_age", Value("null"), true, Value()},
      {"int_iba", Value(true), true, Value(1)},
      {"int_coppa", Value(0.0), true, Value(0)},
      {"str_country", Value(5), true, Value("5")},
      {"str_country", Value(), true, Value()},
      {"str_content_rating", Value(""), true, Value("")},
      {"num_x", Value("0.5"), true, Value(0.5)},
      {"num_x", Value("0x10"), true, Value(16.0)},
      {"bol_ok", Value("false"), true, Value(true)},
      {"bol_ok", Value(0), true, Value(false)},
      {"age", Value(1), false, Value()},
      {"int", Value(1), false, Value()},
      {"integer_a", Value(1), false, Value()},
      {"intx_a", Value(1), false, Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " <- " + consent::toText(c.value));
    GlobalValues v;
    EXPECT_EQ(v.setVal(c.name, c.value), c.stored);
    // A name set to none still counts as present; only a refused name is absent.
    EXPECT_EQ(v.has(c.name), c.stored);
    Value got = v.getVal(c.name);
    // The kind is compared apart from the text, because the integer 5 and the text "5" would both
    // print as 5.
    EXPECT_EQ(got.storage().index(), c.reads.storage().index()) << consent::toText(got);
    EXPECT_EQ(consent::toText(got), consent::toText(c.reads));
  }
}

// setRaw takes names that setVal would refuse, such as "legacy", and converts nothing. The
// conversion happens on reading: 0.75 under an int_ name reads as 0, the text "null" reads as none
// even without a prefix, and 3.5 under a plain name stays as it is.
TEST(GlobalValues, RawValuesReadAsTheirNamesType) {
  GlobalValues v;
  v.setRaw("int_btn_consent", 0.75);
  v.setRaw("legacy", "null");
  v.setRaw("other", 3.5);
  EXPECT_TRUE(v.getVal("int_btn_consent").isInt());
  EXPECT_EQ(consent::toInt(v.getVal("int_btn_consent")), 0);
  EXPECT_TRUE(v.getVal("legacy").isNone());
  EXPECT_EQ(v.getVal("other"), Value(3.5));
  // The raw value is what is kept.
  EXPECT_EQ(*v.toStored().at("int_btn_consent").get<double>(), 0.75);
}

// The list under int_list has no form as a single value, so loading must drop it and go on with
// the rest. int_age is included as none to show that a name without a value survives the trip.
TEST(GlobalValues, StoredFormRoundTripsAndSkipsForeignEntries) {
  GlobalValues v;
  v.setVal("int_agree", 1);
  v.setVal("str_country", "DE");
  v.setVal("int_age", Value());
  v.setVal("num_x", 2.25);
  v.setVal("bol_y", true);
  rt::StoredMap stored = v.toStored();
  stored["int_list"] = rt::StoredList{rt::StoredValue(1)};

  std::vector<std::string> lines;
  // The sink writes into a local vector, so it is removed before the checks; otherwise later log
  // lines would still reach it.
  int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  GlobalValues back;
  // This name is not in the stored map. The names compare equal below only if loading replaces the
  // old values instead of adding to them.
  back.setVal("int_stale", 9);
  back.fromStored(stored);
  rt::removeLogSink(sink);

  EXPECT_EQ(back.names(), v.names());
  for (const auto& name : v.names()) EXPECT_EQ(consent::toText(back.getVal(name)), consent::toText(v.getVal(name)));
  // Exactly one line: the dropped entry is reported once, and the good entries, the none among
  // them, cause no message.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("int_list"), std::string::npos);
}

// A consent library on a store of its own in a temporary folder.
struct ConsentStart : ::testing::Test {
  // Tests of one process share this path, so SetUp also clears what an interrupted run may have
  // left there.
  fs::path dir = fs::temp_directory_path() / ("ovrilla-consent-" + std::to_string(::getpid()));
  // The library is given a bare pointer to this store, so it has to be reset before the store
  // closes.
  rt::LocalStore store;
  // How often the library reported that all forms are closed. The callback holds a pointer to the
  // fixture, one more reason to reset the library in TearDown.
  int closes = 0;

  // The library and the request log are shared by the whole process. Without the reset and the
  // clear, values or requests of an earlier test could satisfy a check in this one.
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(store.open(dir.string()));
    rt::platform::setDataDir((dir / "app").string());
    PrivacyPolicy::reset();
    rt::net::RequestLog::instance().clear();
  }
  // The order matters: the library goes first because it points at the store and the fixture, then
  // open requests are ended, and only then is the store closed and its folder deleted.
  void TearDown() override {
    PrivacyPolicy::reset();
    rt::net::WebClient::instance().closeAll();
    rt::platform::setDataDir("");
    store.close();
    fs::remove_all(dir);
  }
  // Starts the library; the loop then runs once, so that a definitions
  // request to the (unreachable) publisher has failed.
  PrivacyPolicy& start() {
    // INS gives the same object until the next reset, so a test may set a flag on it before
    // calling this. The store and the callback must be in place before init, which reads the
    // stored record; the forms may be closed before this method returns.
    auto& pp = PrivacyPolicy::INS();
    pp.store = &store;
    pp.allFormsClosedFun = [this] { ++closes; };
    pp.init(nullptr, 1280, 768);
    rt::Loop::current().runPending();
    return pp;
  }
  // Writes the values as an earlier start would have left them, so it has to come before start. A
  // second call replaces the first.
  void storeLevel(rt::StoredValue level) { store.setValue(PrivacyPolicy::RECORD, PrivacyPolicy::KEY_LEVEL, level); }
  // A document stored by an earlier start, whose header changes no value.
  void storeDocument() {
    store.setValue(PrivacyPolicy::RECORD, PrivacyPolicy::KEY_DEFAULT_SETTINGS, "btnMainConsent.scaleX:'0'");
  }
  bool requested(const std::string& part) { return rt::net::RequestLog::instance().webRequestSince(part, -1); }
};

// Without init there is nowhere to keep a value: setting one is silently ignored and reading gives
// none.
TEST_F(ConsentStart, BeforeInitThereAreNoValues) {
  auto& pp = PrivacyPolicy::INS();
  pp.setGlobalValue("int_agree", 1);
  EXPECT_TRUE(pp.getGlobalValue("int_agree").isNone());
  EXPECT_FALSE(pp.initialized());
}

// The stored level has no int_agree, so this is treated as a first run. int_coppa is stored as 1
// and must end as 0, while str_content_rating keeps its "G": the fallback writes its own values
// over the loaded ones and does not clear the rest.
TEST_F(ConsentStart, WithoutAgreementAndNoServerTheFallbackClosesTheForms) {
  storeLevel(rt::StoredMap{{"int_coppa", rt::StoredValue(1)}, {"str_content_rating", rt::StoredValue("G")}});
  auto& pp = start();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(pp.getGlobalValue("int_agree").isNone());
  for (auto [name, value] : {std::pair{"int_iba", 1}, {"int_coppa", 0}, {"int_coppa_eu", 0},
                             {"int_parental_check", 0}, {"int_callback", 0}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pp.getGlobalValue(name), Value(value));
    EXPECT_TRUE(pp.getGlobalValue(name).isInt());
  }
  EXPECT_TRUE(pp.getGlobalValue("int_age").isNone());
  EXPECT_TRUE(pp.getGlobalValue("str_country").isNone());
  EXPECT_EQ(pp.getGlobalValue("str_content_rating"), Value("G"));  // not one of the fallback's values
  EXPECT_EQ(pp.consentButtonScale(), 0);
  EXPECT_TRUE(requested("/consent.php?&application_id="));
  // The failed request sends the values unasked although int_callback is 0.
  EXPECT_TRUE(requested("/consent.php?int_"));

  // What closed is on disk: the values and the document a later start runs.
  rt::LocalStore reopened;
  // The store is closed before a second one opens the same folder, so the checks see what reached
  // the disk and not what the first store holds in memory. TearDown then closes the first store
  // again.
  store.close();
  ASSERT_TRUE(reopened.open(dir.string()));
  rt::Record pub = reopened.get(PrivacyPolicy::RECORD);
  ASSERT_TRUE(pub.count(PrivacyPolicy::KEY_LEVEL));
  const auto* level = pub.at(PrivacyPolicy::KEY_LEVEL).get<rt::StoredMap>();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->at("int_iba"), rt::StoredValue(1));
  // The missing agreement is saved as a none under its name, so the next start does not take this
  // record for consent.
  EXPECT_TRUE(level->at("int_agree").isNone());
  EXPECT_EQ(pub.at(PrivacyPolicy::KEY_DEFAULT_SETTINGS), rt::StoredValue(PrivacyPolicy::FALLBACK_DOCUMENT));
}

// int_iba is 0 here, where the fallback would set 1, so the check shows that the fallback did not
// run. With an agreement stored and int_callback 0 there is neither a definitions request nor a
// report. int_btn_consent is stored as a real and still gives the scale 1.
TEST_F(ConsentStart, StoredAgreementKeepsTheAnswersAndShowsNoForm) {
  storeLevel(rt::StoredMap{{"int_agree", rt::StoredValue(1)},
                           {"int_iba", rt::StoredValue(0)},
                           {"int_age", rt::StoredValue(9)},
                           {"int_btn_consent", rt::StoredValue(1.0)},
                           {"int_callback", rt::StoredValue(0)}});
  store.setValue(PrivacyPolicy::RECORD, PrivacyPolicy::KEY_DEFAULT_SETTINGS, "doc from the server");
  auto& pp = start();
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(pp.getGlobalValue("int_agree"), Value(1));
  EXPECT_EQ(pp.getGlobalValue("int_iba"), Value(0));
  EXPECT_EQ(pp.getGlobalValue("int_age"), Value(9));
  EXPECT_EQ(pp.consentButtonScale(), 1);
  EXPECT_EQ(pp.defaultSettingsData(), "doc from the server");
  EXPECT_FALSE(requested("consent.php"));
}

// Only an agreement of 1 counts as stored consent; anything else, or a
// record that is not what it should be, starts like a first run and asks
// the publisher for the definitions.
TEST_F(ConsentStart, WhatCountsAsStoredAgreement) {
  // "fetched" tells whether the start asks for definitions. The text "1" counts as agreement
  // because values are read by their name's type, and int_agree reads as the integer 1. A level
  // that is no map gives no values at all, even if its text looks like an agreement.
  struct Case {
    const char* what;
    rt::StoredValue level;
    bool fetched;
  };
  const Case cases[] = {
      {"agreed", rt::StoredMap{{"int_agree", rt::StoredValue(1)}}, false},
      {"agreed, kept as text", rt::StoredMap{{"int_agree", rt::StoredValue("1")}}, false},
      {"agreement 0", rt::StoredMap{{"int_agree", rt::StoredValue(0)}}, true},
      {"no agreement", rt::StoredMap{{"int_age", rt::StoredValue(5)}}, true},
      {"level is not a map", rt::StoredValue("int_agree=1"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so each needs a new library, an empty log and a freshly written
    // record. Otherwise a request or a save of the case before could decide the result.
    PrivacyPolicy::reset();
    rt::net::RequestLog::instance().clear();
    storeLevel(c.level);
    storeDocument();
    start();
    EXPECT_EQ(requested("application_id="), c.fetched);
  }
}

// The flag is set on the object that start then initializes. The stored 1 is dropped, the start
// takes the path of a first run, and with no server the fallback closes the forms once.
TEST_F(ConsentStart, AskingAgainIgnoresTheStoredAgreement) {
  storeLevel(rt::StoredMap{{"int_agree", rt::StoredValue(1)}});
  auto& pp = PrivacyPolicy::INS();
  pp.DEBUG_POPUP_ALWAYS_ASK_AGE = 1;
  start();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(pp.getGlobalValue("int_agree").isNone());
}

// The names come in alphabetical order, a none is written as "null", and int_from_menu is left out
// though it was set. In "D E&x=1" the space becomes %20, "&" becomes %26 and "=" becomes %3D, so
// the value cannot split into further parameters.
TEST_F(ConsentStart, ReportAddressEncodesEveryValueButTheMenuFlag) {
  auto& pp = start();
  const std::string base = rt::config::Config::current().publisherBase + "/consent.php";
  pp.setGlobalValue("str_country", "D E&x=1");
  pp.setGlobalValue("int_from_menu", 1);
  pp.setGlobalValue("int_age", 7);
  EXPECT_EQ(pp.reportAddress(),
            base + "?int_age=7&int_agree=null&int_callback=0&int_coppa=0&int_coppa_eu=0&int_iba=1"
                   "&int_parental_check=0&str_country=D%20E%26x%3D1");
}

TEST_F(ConsentStart, ReportWithoutValuesDropsTheQuestionMark) {
  // With the agreement stored the fallback adds none of its values, and the stored document
  // changes none, so int_agree is the whole query.
  storeLevel(rt::StoredMap{{"int_agree", rt::StoredValue(1)}});
  storeDocument();
  auto& pp = start();
  EXPECT_EQ(pp.reportAddress(), rt::config::Config::current().publisherBase + "/consent.php?int_agree=1");
  // With no values at all there is no query.
  PrivacyPolicy::reset();
  EXPECT_EQ(PrivacyPolicy::INS().reportAddress(), rt::config::Config::current().publisherBase + "/consent.php");
}

// The report against a consent endpoint on this machine: it goes out only
// when asked for (int_callback 1, or unchecked), success clears the flag and
// saves, failure keeps it for the next call.
TEST_F(ConsentStart, ReportGoesOutWhenDueAndClearsTheFlagOnSuccess) {
  // The handler runs on a thread of the server, so the list it fills has a mutex and the switch
  // the test flips is atomic.
  httplib::Server server;
  std::vector<std::string> seen;
  std::mutex seenMutex;
  std::atomic<bool> fail{false};
  // The country is noted before the status is chosen, so an attempt answered with 500 counts as
  // well.
  server.Get("/consent.php", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(seenMutex);
    seen.push_back(req.get_param_value("str_country"));
    res.status = fail ? 500 : 200;
    res.set_content("ok", "text/plain");
  });
  server.set_keep_alive_max_count(1);  // no idle connection holds up stop()
  // The system picks a free port. It is bound before the thread starts, because the address is
  // needed for the setting below.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  ::setenv("OVRILLA_PUBLISHER_BASE", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
  // The environment is read on reload, so this has to come before start for the reports to reach
  // the local server.
  rt::config::Config::reload();

  auto& loop = rt::Loop::current();
  // Runs the loop until no request is open, for at most 400 rounds of 5 ms, about 2 seconds, so a
  // lost answer cannot hang the test. The last pass handles what arrived as the count fell to
  // zero.
  auto pump = [&] {
    for (int i = 0; i < 400 && rt::net::WebClient::instance().inFlight() > 0; ++i) {
      loop.runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    loop.runPending();
  };

  // The stored agreement also keeps the start from asking for definitions. That request goes to
  // the same path and would add an entry to the list.
  storeLevel(rt::StoredMap{{"int_agree", rt::StoredValue(1)}, {"int_callback", rt::StoredValue(0)},
                           {"str_country", rt::StoredValue("AT")}});
  storeDocument();
  auto& pp = start();
  pp.makeCallbackToServer();  // int_callback 0: not due
  pump();
  EXPECT_TRUE(seen.empty());

  pp.setGlobalValue("int_callback", 1);
  // The switch is set before the call, since the request may be answered at any moment after it.
  fail = true;
  pp.makeCallbackToServer();
  pump();
  EXPECT_EQ(pp.getGlobalValue("int_callback"), Value(1));

  fail = false;
  pp.makeCallbackToServer();
  pump();
  EXPECT_EQ(pp.getGlobalValue("int_callback"), Value(0));
  // Read back from the store without a save by the test: a successful report has to save the
  // cleared flag itself, or the next start would send it again.
  rt::Record pub = store.get(PrivacyPolicy::RECORD);
  const auto* level = pub.at(PrivacyPolicy::KEY_LEVEL).get<rt::StoredMap>();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->at("int_callback"), rt::StoredValue(0));

  pp.makeCallbackToServer(false);  // unchecked: goes out although nothing is due
  pump();

  // The serving thread returns only once the server is stopped, so joining first would wait
  // forever.
  server.stop();
  serving.join();
  ::unsetenv("OVRILLA_PUBLISHER_BASE");
  // Reloaded once the variable is gone, so later tests do not get the address of a server that no
  // longer runs.
  rt::config::Config::reload();
  std::lock_guard lock(seenMutex);
  // Three entries: the failed report, the repeated one and the unchecked one. The first call, made
  // with int_callback 0, sent nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"AT", "AT", "AT"}));
}

}  // namespace

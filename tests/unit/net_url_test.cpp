/*
 * Checks the text side of networking: encoding, joining queries, hiding secrets for the log,
 * reading hosts and schemes, and recording requests. Most tests are tables of input and expected
 * output and touch no network. Address reading is compared with libcurl's own answer instead of a
 * fixed one. The last test uses the shared RequestLog, which it clears before and after, and a
 * virtual clock that it sets by hand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "runtime/core/Loop.h"
#include "runtime/net/RequestLog.h"
#include "runtime/net/Url.h"

namespace {

using namespace rt::net;

TEST(NetUrl, EncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    std::string raw, encoded;
  };
  // Each row is checked in both directions. "é" becomes two escapes because its UTF-8 form has two
  // bytes, and the row with a NUL byte gives its length explicitly, since a plain literal would
  // end at that byte.
  const Case cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"a b", "a%20b"},
      {"a&b=c?d#e/f", "a%26b%3Dc%3Fd%23e%2Ff"},
      {"100%+", "100%25%2B"},
      {"é", "%C3%A9"},
      {std::string("\0\n", 2), "%00%0A"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(urlEncode(c.raw), c.encoded) << c.raw;
    EXPECT_EQ(urlDecode(c.encoded), c.raw) << c.encoded;
  }
  // Form bodies write spaces as "+"; broken escapes stay as written.
  EXPECT_EQ(urlDecode("a+b%2"), "a b%2");
  // Neither part is a complete escape: "zz" are not hex digits, and "%4" has one digit where two
  // are needed.
  EXPECT_EQ(urlDecode("%zz%4"), "%zz%4");
}

TEST(NetUrl, QueriesJoinTheBaseTheRightWay) {
  struct Case {
    std::string base;
    Fields fields;
    std::string expected;
  };
  // The separator depends on the base: "?" when it has none, "&" when a query is already there,
  // and nothing more when the base ends in "?". With no fields the base comes back unchanged,
  // without a trailing "?".
  const Case cases[] = {
      {"https://h/consent.php", {{"os", "AND"}, {"id", "a b"}}, "https://h/consent.php?os=AND&id=a%20b"},
      {"https://h/index.php?r=getAuth/index", {{"key", "k&x"}}, "https://h/index.php?r=getAuth/index&key=k%26x"},
      {"https://h/consent.php?", {{"os", "LNX"}}, "https://h/consent.php?os=LNX"},
      {"https://h/x", {}, "https://h/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(withQuery(c.base, c.fields), c.expected) << c.base;
}

TEST(NetUrl, LogsNeverShowCredentialsOrSecretValues) {
  struct Case {
    std::string url, shown;
  };
  // The user part before the host is dropped, while the "@" in the path of "/a@b" stays. A secret
  // value is replaced by "***" up to the next "&" or "#", so the other fields and the fragment
  // remain readable.
  const Case cases[] = {
      {"https://user:pw@h.com/p?a=1", "https://h.com/p?a=1"},
      {"https://h.com/p?token=abc&name=x", "https://h.com/p?token=***&name=x"},
      {"https://h.com/p?r=auth&api_key=abc#frag", "https://h.com/p?r=auth&api_key=***#frag"},
      {"https://h.com/p?monkey=1&keyboard=2", "https://h.com/p?monkey=1&keyboard=2"},
      {"https://h.com/a@b", "https://h.com/a@b"},
  };
  for (const Case& c : cases) EXPECT_EQ(forLog(c.url), c.shown) << c.url;
  for (const char* secret : {"password", "PassWord", "api_key", "app-key", "key", "access_token", "client_secret",
                             "gameKey", "auth", "sig", "session_id", "SessionId", "signature"})
    EXPECT_TRUE(looksSecret(secret)) << secret;
  // Containing a secret word is not enough: "monkey" and "keyboard" hold "key", "sigma" starts
  // with "sig" and "author" with "auth", yet none of them counts.
  for (const char* plain : {"name", "monkey", "keyboard", "id_campaign", "udid", "sigma", "author", "r"}) EXPECT_FALSE(looksSecret(plain)) << plain;
}

TEST(NetUrl, HostsAndLoopback) {
  struct Case {
    std::string url, host;
    bool loopback;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/x", "127.0.0.1", true},     {"http://LocalHost/x", "localhost", true},
      {"http://[::1]:9000/", "[::1]", true},              {"http://localhost@evil.com/", "evil.com", false},
      {"http://127.0.0.1.evil.com/", "127.0.0.1.evil.com", false}, {"https://h.com?x=1", "h.com", false},
      {"no-scheme/path", "", false},                      {"http://[::1/", "", false},
      {"http://127.9.8.7:1/", "127.9.8.7", true},         {"http://127.0.0.1x/", "127.0.0.1x", false},
      {"http://127.0.0/", "127.0.0", false},              {"http://127.0.0.1.2/", "127.0.0.1.2", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostOf(c.url), c.host) << c.url;
    EXPECT_EQ(isLoopbackHost(hostOf(c.url)), c.loopback) << c.url;
  }
}

// Plain addresses are read without libcurl; the reading must be libcurl's
// own, and whatever libcurl might read differently is left to it.
TEST(NetUrl, PlainAddressesAreReadAsLibcurlReadsThem) {
  // These stay within the plain form but press on its edges: an empty fragment, "?" inside a
  // fragment, a query straight after the host, ports 0 and 65535, and dot segments in the path.
  const char* plain[] = {
      "https://consent.ovrilla-games.com/consent.php?&application_id=com.x&os=LNX",
      "http://127.0.0.1:18860/privacy.mobile.html",
      "HTTP://LocalHost:80",
      "https://h.com?x=1#frag",
      "https://h.com/p?#",
      "https://h.com/p?a=1&b=%20x#top?no",
      "https://h.com#only?fragment",
      "https://sub-1.Example.ORG:65535/a/../b/./c?q=@x&r=~!$'()*+,;=:/[]{}|^`\\\"<>",
      "http://0.0.0.0/",
      "http://255.255.255.255:1/",
      "https://a.b.c.d.e/",
      "https://x1.y2/",
      "https://x.y?a#b#c",
      "http://h.com?a?b",
      "http://h.com:0/",
      "http://-h-.com/",
  };
  for (const char* url : plain) {
    auto mine = parsePlainUrl(url);
    auto theirs = parseUrlByLibcurl(url);
    // Both results must exist before the fields are compared, as reading through an empty optional
    // is undefined. A failure here leaves the whole test, so later addresses are not tried.
    ASSERT_TRUE(mine.has_value()) << url;
    ASSERT_TRUE(theirs.has_value()) << url;
    EXPECT_EQ(mine->scheme, theirs->scheme) << url;
    EXPECT_EQ(mine->host, theirs->host) << url;
    EXPECT_EQ(mine->query, theirs->query) << url;
    EXPECT_EQ(mine->fragment, theirs->fragment) << url;
    EXPECT_EQ(mine->credentials, theirs->credentials) << url;
    EXPECT_EQ(parseUrl(url), theirs) << url;
  }
  // Numbers libcurl reads as other addresses, credentials, IPv6, ports out
  // of range, blanks, other bytes, other schemes: all left to libcurl.
  const char* others[] = {
      "http://127.1/",         "http://0x7f.0.0.1/",     "http://2130706433/",   "http://0177.0.0.1/",
      "http://127.0.0.01/",    "http://256.0.0.1/",      "http://1.2.3.4.5/",    "http://1password.com/",
      "http://[::1]:8080/",    "http://u:p@h.com/",      "http://@h.com/",       "http://h.com:99999/",
      "http://h.com:/",        "http://h.com:08/",       "http://h.com:1a/",     "http://h .com/",
      "http://h.com/a b",      "http://h\u00e9.com/",   "http://h.com./",       "http://.h.com/",
      "http://h..com/",        "http://h_x.com/",        "http:///path",         "http:h.com",
      "https:/h.com",          "ftp://h.com/",           "javascript:alert(1)",  "http://h.com\\@evil.com/",
      "http://h%2ecom/",       "http://h.com\t/",
  };
  for (const char* url : others) {
    EXPECT_FALSE(parsePlainUrl(url).has_value()) << url;
    // Compares the optionals themselves, so an address that libcurl rejects must be rejected by
    // parseUrl too.
    EXPECT_EQ(parseUrl(url), parseUrlByLibcurl(url)) << url;
  }
}

TEST(NetUrl, SchemeIsReadCaseBlind) {
  EXPECT_EQ(schemeOf("HTTPS://h"), "https");
  EXPECT_EQ(schemeOf("market://details?id=x"), "market");
  EXPECT_EQ(schemeOf("/just/a/path"), "");
  // A scheme has to start with a letter, so "1http" is not one.
  EXPECT_EQ(schemeOf("1http://h"), "");
}

TEST(NetRequestLog, RemembersRequestsByTimeAndWritesRedactedLines) {
  rt::Loop loop{true};
  auto& log = RequestLog::instance();
  log.clear();
  std::string file = ::testing::TempDir() + "/requests.jsonl";
  // Removes what an earlier run may have left, so that the two lines read below come from this
  // test.
  std::remove(file.c_str());
  log.setFile(file);
  loop.virtualClock()->set(1000);
  log.record("GET", "https://ads.example/load?unit=1", {});
  loop.virtualClock()->set(2000);
  log.record("POST", "https://consent.example/consent.php", {{"age", "7"}, {"password", "hunter2"}});
  log.setFile("");

  // The start time is included: the request made at 1000 is found from 1000 on and no longer from
  // 1001.
  EXPECT_TRUE(log.webRequestSince("ads.example", 1000));
  EXPECT_FALSE(log.webRequestSince("ads.example", 1001));
  EXPECT_TRUE(log.webRequestSince("consent.php", 1500));
  EXPECT_FALSE(log.webRequestSince("nowhere", 0));

  std::ifstream in(file);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, R"({"method":"GET","t":1000.0,"url":"https://ads.example/load?unit=1"})");
  // The password is masked in the written line while age is kept, and the keys come out in
  // alphabetical order, not in the order they were passed.
  EXPECT_EQ(second,
            R"({"fields":{"age":"7","password":"***"},"method":"POST","t":2000.0,"url":"https://consent.example/consent.php"})");
  log.clear();
}

}  // namespace

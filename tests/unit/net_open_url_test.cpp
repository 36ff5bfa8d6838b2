/*
 * Checks which addresses may be handed to the system and in what form. addressToOpen maps a
 * requested address to the one to open, with an empty string for a refusal. openUrl is then run
 * under a headless loop, where its result shows in four places: the return value, the log lines,
 * the list of opened addresses and the shared request log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/net/RequestLog.h"
#include "runtime/platform/OpenUrl.h"

namespace {

using namespace rt::platform;

TEST(OpenUrl, OnlyWebAddressesAndStoreLinksAreOpened) {
  struct Case {
    std::string url, opened;  // opened empty: refused
  };
  // Store links come out as https pages. A leading "-" or an embedded line break refuses the
  // address even though the rest looks like https.
  const Case cases[] = {
      {"https://example.com/privacy.mobile.html", "https://example.com/privacy.mobile.html"},
      {"http://example.com/a?b=c d", "http://example.com/a?b=c d"},
      {"market://details?id=com.example.game", "https://play.google.com/store/apps/details?id=com.example.game"},
      {"itms-apps://apps.apple.com/app/id123", "https://apps.apple.com/app/id123"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"market://search?q=x", ""},
      {"https://example.com/\n--help", ""},
      {"-https://example.com", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(addressToOpen(c.url), c.opened) << c.url;
}

TEST(OpenUrl, HeadlessRunsLogInsteadOfOpening) {
  rt::Loop loop{true};
  std::vector<std::string> lines;
  // The sink writes to a local vector, so it is removed before the first check that can leave the
  // test early.
  int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  clearOpenedUrls();
  auto& requests = rt::net::RequestLog::instance();
  requests.clear();
  EXPECT_TRUE(openUrl("market://details?id=com.example.game"));
  EXPECT_FALSE(openUrl("file:///etc/passwd"));
  rt::removeLogSink(sink);
  EXPECT_EQ(openedUrls(), (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.game"}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[Web] OPEN open:https://play.google.com/store/apps/details?id=com.example.game");
  EXPECT_EQ(lines[1], "[Platform] open https://play.google.com/store/apps/details?id=com.example.game (headless: not opened)");
  EXPECT_EQ(lines[2], "[Platform] refusing to open 'file:///etc/passwd'");
  // The opened address is a request the scripts can check; the refused one is not.
  EXPECT_TRUE(requests.webRequestSince("open:https://play.google.com/", 0));
  EXPECT_FALSE(requests.webRequestSince("file:", 0));
  requests.clear();
  clearOpenedUrls();
}

}  // namespace

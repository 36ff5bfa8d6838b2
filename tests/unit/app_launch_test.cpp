#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/app/Launcher.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Log.h"
#include "runtime/display/SymbolFactory.h"

namespace {

// The program as a whole: broken art stops it at start with the file and
// line, a bad command line with the usage, and good art runs.
TEST(Launch, ExitCodesAndMessages) {
  const std::string dir = std::string(OVRILLA_TEST_DATA) + "/broken-art/";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string logSays;
  } cases[] = {
      {{"--headless", "--art", dir + "bad-drawing.sym"}, rt::kExitArtBroken, "bad-drawing.sym:2: "},
      {{"--headless", "--art", dir + "bad-line.sym"}, rt::kExitArtBroken, "bad-line.sym:3: "},
      {{"--headless", "--art", dir + "good.sym", "--root", "Nothing"}, rt::kExitArtBroken, "has no symbol Nothing"},
      {{"--headless", "--art", dir + "missing.sym"}, rt::kExitArtBroken, "missing.sym"},
      {{"--headless", "--frames"}, 2, ""},
      {{"--frobnicate"}, 2, ""},
      {{"--headless", "--art", dir + "good.sym", "--frames", "3"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::vector<std::string> lines;
    int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
    std::vector<std::string> argv = {"ovrilla"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<char*> ptrs;
    for (auto& a : argv) ptrs.push_back(a.data());
    rt::GameSetup game;
    game.art = dir + "good.sym";
    game.root = "Root";
    int code = rt::launch(int(ptrs.size()), ptrs.data(), game);
    rt::removeLogSink(sink);
    rt::SymbolFactory::instance().reset();
    rt::NativeApp::instance().resetForTests();
    EXPECT_EQ(code, c.exit);
    if (!c.logSays.empty()) {
      bool found = false;
      for (auto& l : lines) found = found || l.find(c.logSays) != std::string::npos;
      EXPECT_TRUE(found) << "no log line with \"" << c.logSays << "\"";
    }
  }
}

}  // namespace

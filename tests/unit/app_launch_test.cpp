#include <gtest/gtest.h>

#include <cstdio>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/app/Launcher.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Log.h"
#include "runtime/display/SymbolFactory.h"

namespace {

// The program as a whole: a broken library stops it at start with the file
// and line, a bad command line with the usage; good art runs, and so does art
// with a broken drawing, which is logged with its file and line (when first
// shown, or at start when screens are drawn ahead) and draws nothing.
TEST(Launch, ExitCodesAndMessages) {
  const std::string dir = std::string(OVRILLA_TEST_DATA) + "/broken-art/";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string logSays;
  } cases[] = {
      {{"--headless", "--art", dir + "bad-drawing.sym"}, 0, "[art] " + dir + "shapes/bad.svg:1: "},
      {{"--headless", "--draw-every-frame", "--art", dir + "bad-drawing.sym"}, 0, "[art] " + dir + "shapes/bad.svg:1: "},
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

// --frame-log: a header, then a line per frame with its number, the loop's
// time (virtual here, one frame apart) and the time spent, the whole frame
// at least as long as its tick; a file that cannot be written is logged and
// the game runs on.
TEST(Launch, FrameLogHasALinePerFrame) {
  const std::string dir = std::string(OVRILLA_TEST_DATA) + "/broken-art/";
  // A folder of this run's own: other builds run the same test alongside.
  std::string folder = (std::filesystem::temp_directory_path() / "ovrilla-frame-log-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/frames.tsv";
  auto run = [&](const std::string& logPath, std::vector<std::string>& lines) {
    int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
    std::vector<std::string> argv = {"ovrilla", "--headless", "--art", dir + "good.sym", "--root", "Root",
                                     "--frames", "3", "--frame-log", logPath};
    std::vector<char*> ptrs;
    for (auto& a : argv) ptrs.push_back(a.data());
    rt::GameSetup game;
    int code = rt::launch(int(ptrs.size()), ptrs.data(), game);
    rt::removeLogSink(sink);
    rt::SymbolFactory::instance().reset();
    rt::NativeApp::instance().resetForTests();
    return code;
  };
  std::vector<std::string> said;
  ASSERT_EQ(run(path, said), 0);
  std::ifstream in(path);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "frame\tclock_ms\twork_ms\ttick_ms\tdraw_ms\tpresent_ms");
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::vector<double> row;
    for (double v; cells >> v;) row.push_back(v);
    ASSERT_EQ(row.size(), 6u) << line;
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], double(i + 1));
    if (i > 0) EXPECT_NEAR(rows[i][1] - rows[i - 1][1], 1000.0 / 30, 0.11);
    EXPECT_GE(rows[i][2], rows[i][3]);
    EXPECT_GE(rows[i][3], 0);
  }
  std::remove(path.c_str());

  std::vector<std::string> complaints;
  EXPECT_EQ(run(folder, complaints), 0);
  bool logged = false;
  for (auto& l : complaints) logged = logged || l.find("cannot write the frame log") != std::string::npos;
  EXPECT_TRUE(logged);
  std::filesystem::remove_all(folder);
}

// A script plays headless in virtual time, or with --windowed in the window
// in real time; the two modes exclude each other.
TEST(Launch, AScriptPlaysHeadlessUnlessWindowed) {
  const struct {
    std::vector<std::string> args;
    bool ok, headless;
  } cases[] = {
      {{"--script", "a.autopilot"}, true, true},
      {{"--script", "a.autopilot", "--windowed"}, true, false},
      {{"--windowed", "--script", "a.autopilot", "--frame-log", "f.tsv"}, true, false},
      {{"--headless", "--windowed", "--script", "a.autopilot"}, false, true},
  };
  for (const auto& c : cases) {
    std::string error;
    auto o = rt::parseLaunchOptions(c.args, error);
    SCOPED_TRACE(c.args.back());
    ASSERT_EQ(bool(o), c.ok) << error;
    if (o) {
      EXPECT_EQ(o->headless, c.headless);
    } else {
      EXPECT_EQ(error, "--windowed and --headless exclude each other");
    }
  }
}

}  // namespace

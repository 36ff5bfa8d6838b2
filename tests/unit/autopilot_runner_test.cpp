/*
 * Runs short scripts through readScript and the runner against a fake host, then compares what the
 * host recorded (input trace, frame count, properties) and the text of the result. The first
 * fixture calls Runner directly and looks at the RunResult, while the last one goes through
 * runScript and looks at the exit code and the log lines. The host outlives the single runs inside
 * a test, so a test that counts frames or collects traces over several scripts has to reset them
 * in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autopilot_fake_host.h"
#include "runtime/autopilot/Autopilot.h"
#include "runtime/autopilot/Runner.h"
#include "runtime/autopilot/ScriptReader.h"
#include "runtime/core/Log.h"

namespace {
using namespace rt::autopilot;
using aptest::FakeHost;

// The separator goes in front of an entry once there is text before it, so {"a", "b"} gives "a; b"
// and an empty list gives "".
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& e : v) s += (s.empty() ? "" : "; ") + e;
  return s;
}

class AutopilotRunner : public ::testing::Test {
 protected:
  // The positions are chosen so that gestures split into whole steps: itemMc at 0,0 to bagMc at
  // 40,20 in 4 moves is 10,5 a step.
  void SetUp() override {
    host.objects = {{"playBtn", {100, 50}}, {"itemMc", {0, 0}}, {"bagMc", {40, 20}}, {"hookMc", {40, 60}}};
    host.props = {{"root.levelNum", 0},  {"a.name", "Ann"},      {"thingsMc.itemMc2.x", 12.5},
                  {"hit.visible", true}, {"ro.width", 3}};
    host.labels = {{"", "startpage"}, {"arrMc1", "a1"}};
  }
  // Uses EXPECT because gtest's fatal assertions need a function returning void; a script with
  // errors is therefore reported and still handed to the runner. Each call makes a new Runner over
  // the same host.
  RunResult run(const std::string& source) {
    Script s = readScript(source, "t.autopilot");
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.describe(s.errors.front()));
    Runner runner(host);
    return runner.run(s);
  }
  FakeHost host;
};

struct TraceCase {
  const char* script;
  const char* trace;
};

TEST_F(AutopilotRunner, SendsInputAndFramesInOrder) {
  // A tap or press holds the pointer down for one frame before letting go. A drag spends one frame
  // on each move and ends exactly on the target before the up. A stroke applies its move count to
  // each leg: 2 moves from 0,0 to 40,20 go through 20,10, and 2 more to 40,60 go through 40,40. A
  // shake ends with a level reading, so the device is not left tilted.
  const TraceCase cases[] = {
      {"press playBtn", "down 100 50; frame; up 100 50"},
      {"tap 3 4", "down 3 4; frame; up 3 4"},
      {"down itemMc\nmove 5 5\nup bagMc", "down 0 0; move 5 5; up 40 20"},
      {"drag itemMc to bagMc in 4 moves",
       "down 0 0; move 10 5; frame; move 20 10; frame; move 30 15; frame; move 40 20; frame; up 40 20"},
      {"drag itemMc to bagMc in 1 move", "down 0 0; move 40 20; frame; up 40 20"},
      {"stroke itemMc via bagMc to hookMc in 2 moves",
       "down 0 0; move 20 10; frame; move 40 20; frame; move 40 40; frame; move 40 60; frame; up 40 60"},
      {"key back\nkey menu\ndeactivate\nactivate", "key back; key menu; deactivate; activate"},
      {"accel 0.1 -0.2 1", "accel 0.1 -0.2 1"},
      {"shake 2 times",
       "accel 2.5 1.5 1; frame; accel -2.5 -1.5 1; frame; accel 2.5 1.5 1; frame; accel -2.5 -1.5 1; frame; "
       "accel 0 0 1"},
      {"screenshot title", "screenshot title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The host appends to its trace, so the previous case's input has to go first.
    host.trace.clear();
    EXPECT_TRUE(run(c.script).ok());
    EXPECT_EQ(joined(host.trace), c.trace);
  }
}

struct WaitCase {
  const char* script;
  int frames;
};

TEST_F(AutopilotRunner, WaitsWholeFramesUntilTheTimeHasPassed) {
  // The game runs at 30 frames a second, so 3 frames make exactly 100 ms and 101 ms needs a
  // fourth. Two waits of 100 ms take 6 frames: nothing is lost or added by rounding between
  // commands.
  const WaitCase cases[] = {
      {"wait 0 ms", 0},       {"wait 1 ms", 1},     {"wait 100 ms", 3},   {"wait 101 ms", 4},
      {"wait 1 s", 30},       {"wait 0 frames", 0}, {"wait 7 frames", 7}, {"wait 100 ms\nwait 100 ms", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    host.frames = 0;
    EXPECT_TRUE(run(c.script).ok());
    EXPECT_EQ(host.frames, c.frames);
  }
}

TEST_F(AutopilotRunner, WaitUntilStopsAtTheFirstFrameTheConditionHolds) {
  // The callback changes the property during frame 5, and the wait has to see it right after that
  // frame, without running a sixth.
  host.onFrame = [&](int f) {
    if (f == 5) host.props["root.levelNum"] = 1;
  };
  EXPECT_TRUE(run("wait until root.levelNum == 1 within 1 s").ok());
  EXPECT_EQ(host.frames, 5);
  // Already true: no frame at all.
  EXPECT_TRUE(run("wait until root.levelNum == 1 within 1 s").ok());
  EXPECT_EQ(host.frames, 5);
}

TEST_F(AutopilotRunner, WaitUntilFailsWhenTheTimePasses) {
  // The log command puts the wait on the script's second line, which shows that the reported line
  // number is the failing command's.
  RunResult r = run("log start\nwait until root.levelNum == 1 within 100 ms");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(host.frames, 3);
  EXPECT_EQ(r.failure->expected, "root.levelNum == 1");
  EXPECT_EQ(r.describe("t.autopilot"), "t.autopilot:2: wait until root.levelNum == 1 within 100 ms: found 0 after 100 ms");

  host.frames = 0;
  r = run("wait until label menupage1");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(host.frames, 300);  // ten seconds when no time is given
  EXPECT_EQ(r.failure->message, "found \"startpage\" after 10000 ms");
}

// The script may have several lines. The property test stores only the tail of the message in
// failure and builds the rest itself; the sound test stores the whole described result.
struct ExpectCase {
  const char* line;
  const char* failure;  // "" when the expectation holds
};

TEST_F(AutopilotRunner, ExpectationsPassOrSayWhatTheyFound) {
  // Numbers compare by value, so 0 equals 0.0, but the number 0 does not equal the string "0".
  // Ordering a string against a number gets a message of its own, and strings are quoted in
  // messages so that the two can be told apart.
  const ExpectCase cases[] = {
      {"expect root.levelNum == 0", ""},
      {"expect root.levelNum == 0.0", ""},
      {"expect root.levelNum == 1", "found 0"},
      {"expect root.levelNum != 0", "found 0"},
      {"expect root.levelNum == \"0\"", "found 0"},
      {"expect thingsMc.itemMc2.x > 12", ""},
      {"expect thingsMc.itemMc2.x <= 12", "found 12.5"},
      {"expect thingsMc.itemMc2.x >= 12.5", ""},
      {"expect a.name == \"Ann\"", ""},
      {"expect a.name == \"Bob\"", "found \"Ann\""},
      {"expect a.name < \"B\"", ""},
      {"expect a.name < 3", "found \"Ann\", which does not compare with 3"},
      {"expect hit.visible == true", ""},
      {"expect hit.visible == false", "found true"},
      {"expect nope.x == 1", "found nothing at nope.x"},
      {"expect label startpage", ""},
      {"expect label menupage1", "found \"startpage\""},
      {"expect label arrMc1 is a1", ""},
      {"expect label ghost is a1", "found no clip at ghost"},
      {"expect thingsMc.itemMc2.x exists", ""},
      {"expect nope exists", "found nothing at nope"},
      {"expect nope missing", ""},
      {"expect a.name missing", "found a.name present (\"Ann\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult r = run(c.line);
    if (*c.failure == 0) {
      EXPECT_TRUE(r.ok()) << r.describe("t.autopilot");
    } else {
      ASSERT_FALSE(r.ok());
      // Puts the expected text together from script name, line, command and tail, as in
      // "t.autopilot:1: expect root.levelNum == 1: found 0".
      EXPECT_EQ(r.describe("t.autopilot"), std::string("t.autopilot:1: ") + c.line + ": " + c.failure);
    }
  }
}

// Frame 1 plays "click" and asks for consent.php, frame 3 plays "bubble".
TEST_F(AutopilotRunner, SoundsAndRequestsCountSinceTheStartOrTheLastMark) {
  // "played" asks about the past and "playing" about the present. In the case with a mark, click
  // falls in frame 1, before the mark, and bubble in frame 3, after it, so only bubble counts.
  // Requests match on any part of their address.
  const ExpectCase cases[] = {
      {"wait 2 frames\nexpect sound click played\nexpect request consent.php", ""},
      {"expect sound campfire playing\nexpect sound click not playing", ""},
      {"expect sound click played", "t.autopilot:1: expect sound click played: found not played since the start"},
      {"expect sound campfire not playing", "t.autopilot:1: expect sound campfire not playing: found playing"},
      {"wait 2 frames\nmark\nexpect sound click not played\nexpect no request consent\nwait 1 frame\n"
       "expect sound bubble played\nexpect sound click played",
       "t.autopilot:7: expect sound click played: found not played since the mark on line 2"},
      {"wait 2 frames\nexpect no request 127.0.0.1",
       "t.autopilot:2: expect no request 127.0.0.1: found a request containing \"127.0.0.1\" since the start"},
      {"wait until sound bubble played within 10 frames\nexpect request ads",
       "t.autopilot:2: expect request ads: found no request containing \"ads\" since the start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A new host drops the sounds, requests and frame count of the previous case, so that frame 1
    // comes round again. It also drops the objects and properties, which is why SetUp is called by
    // hand.
    host = FakeHost{};
    SetUp();
    host.playing = {"campfire"};
    host.onFrame = [&](int f) {
      if (f == 1) {
        host.soundsPlayed.push_back({"click", host.now});
        host.requests.push_back({"http://127.0.0.1/consent.php?a=1", host.now});
      }
      if (f == 3) host.soundsPlayed.push_back({"bubble", host.now});
    };
    RunResult r = run(c.line);
    // A passing run describes itself as an empty string, so one comparison covers both outcomes.
    EXPECT_EQ(r.describe("t.autopilot"), c.failure);
  }
}

TEST_F(AutopilotRunner, MissingObjectFailsBeforeAnyInputIsSent) {
  RunResult r = run("press ghostBtn");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.describe("t.autopilot"), "t.autopilot:1: press ghostBtn: no object ghostBtn on stage");
  // Both ends of the drag must be looked up before the pointer goes down, since only the second
  // one is missing here.
  r = run("drag itemMc to ghostMc");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->message, "no object ghostMc on stage");
  EXPECT_TRUE(host.trace.empty());  // no half gesture left with the pointer down
}

TEST_F(AutopilotRunner, SetWritesThroughTheHostOrFails) {
  // The second command reads the value back through the host, so a set that reports success
  // without writing would fail.
  EXPECT_TRUE(run("set root.levelNum = 3\nexpect root.levelNum == 3").ok());
  RunResult r = run("set ghost.x = 1");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->message, "cannot set ghost.x (no such property, or read-only)");
}

// A host that throws or whose clock stands still must end the run with a
// message instead of crashing or spinning for ever.
class BrokenHost : public FakeHost {
 public:
  bool stuck = false;
  void advanceFrame() override {
    // Returning without calling the base class leaves the clock where it was.
    if (stuck) return;
    throw std::runtime_error("boom");
  }
};

TEST(AutopilotRunnerHost, GameErrorsAndAStoppedClockFailTheLine) {
  BrokenHost host;
  Script s = readScript("log x\nwait 1 frame", "t");
  // The exception must be caught inside run and turned into a failure of the line that was
  // running, with the exception's text at the end.
  RunResult r = Runner(host).run(s);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.describe("t"), "t:2: wait 1 frame: error in the game: boom");
  host.stuck = true;
  r = Runner(host).run(readScript("wait 1 s", "t"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->message, "virtual time did not advance over a frame");
}

class AutopilotProgram : public ::testing::Test {
 protected:
  // The view is copied into a string, because the test reads the lines after the logging call has
  // returned.
  void SetUp() override { sink = rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); }); }
  // The sink holds a pointer to this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { rt::removeLogSink(sink); }
  int sink = 0;
  std::vector<std::string> lines;
  FakeHost host;
};

TEST_F(AutopilotProgram, ScriptErrorsAreAllLoggedAndNothingRuns) {
  // The first line is valid, yet no frame may run: one bad line stops the whole script. Reading
  // goes on after the first error, so both bad lines are reported.
  int code = runScript(readScript("wait 1 frame\nwiat 2 s\npress\n", "x.autopilot"), host);
  EXPECT_EQ(code, kScriptErrors);
  EXPECT_EQ(host.frames, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[autopilot] x.autopilot:2: unknown command \"wiat\" (did you mean wait?)",
                       "[autopilot] x.autopilot:3: press: missing PATH or X Y",
                       "[autopilot] x.autopilot: 2 errors, not run",
                   }));
}

TEST_F(AutopilotProgram, ExitCodesAndOutcomeLines) {
  host.props = {{"root.levelNum", 0}};
  // Having nowhere to put a screenshot is only logged; the command still counts and the run still
  // passes.
  host.haveScreenshots = false;
  EXPECT_EQ(runScript(readScript("log hello there\nscreenshot s1\nwait 1 s", "ok.autopilot"), host), kPassed);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[autopilot] hello there",
                       "[autopilot] screenshot s1 not written (no screenshots folder)",
                       "[autopilot] passed ok.autopilot (3 commands, 1000 ms of game time)",
                   }));
  // The sink keeps adding to the same list, so the passing run's lines are removed before the
  // failing run is compared.
  lines.clear();
  EXPECT_EQ(runScript(readScript("expect root.levelNum == 1", "f.autopilot"), host), kExpectationFailed);
  EXPECT_EQ(lines, (std::vector<std::string>{"[autopilot] FAILED f.autopilot:1: expect root.levelNum == 1: found 0"}));
}

}  // namespace

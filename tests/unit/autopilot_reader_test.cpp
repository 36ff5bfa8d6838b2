/*
 * Checks how autopilot script text becomes commands, and what is reported when it can't. The show
 * overloads turn each parsed action back into one line of text, so tables can pair a script line
 * with its expected meaning. Good lines are read one at a time, while bad lines are joined into
 * one script to check that reading goes on after an error. The last tests read real files,
 * including ones that must be refused as a whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "runtime/autopilot/ConditionReader.h"
#include "runtime/autopilot/ScriptReader.h"

namespace {
using namespace rt::autopilot;

// A target is either a point or a path; when the point is set, the path is not shown.
std::string show(const Target& t) {
  if (t.point) return rt::Value(t.point->x).toText() + "," + rt::Value(t.point->y).toText();
  return t.path;
}

std::string show(const Condition& c) {
  // Indexed by the operator's enum value, so the order here must match the order of that enum.
  static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
  std::string neg = c.negated ? "not " : "";
  switch (c.kind) {
    case Condition::Kind::Compare: {
      // Numbers and text get a type prefix, because the type the reader picked matters as much as
      // the value: 2 shows as int:2 and -1.5 as real:-1.5. Booleans and null are shown as they
      // are.
      std::string v = c.value.isText() ? "text:" + c.value.toText() : c.value.toText();
      if (c.value.isReal()) v = "real:" + v;
      if (c.value.isInt()) v = "int:" + v;
      return c.subject + " " + ops[int(c.op)] + " " + v;
    }
    case Condition::Kind::Label: return "label[" + c.subject + "]=" + c.label;
    case Condition::Kind::Exists: return c.subject + " exists";
    case Condition::Kind::Missing: return c.subject + " missing";
    case Condition::Kind::SoundPlayed: return "sound " + c.subject + " " + neg + "played";
    case Condition::Kind::SoundPlaying: return "sound " + c.subject + " " + neg + "playing";
    // The negation comes first here, as in "not request r=auth", while for sounds it stands before
    // the state, as in "sound click not played".
    case Condition::Kind::Request: return neg + "request " + c.subject;
  }
  return "?";
}

// One readable line per command, so a table can say what each line means.
std::string show(const Action& a) {
  // One overload for each kind of action. std::visit needs a match for every alternative, so a new
  // action without an overload here stops the build instead of going untested.
  struct V {
    std::string operator()(const Press& p) { return "press " + show(p.at); }
    std::string operator()(const Pointer& p) {
      // Indexed by the phase's enum value, so the names must keep the enum's order.
      const char* n[] = {"down", "move", "up"};
      return std::string(n[int(p.phase)]) + " " + show(p.at);
    }
    std::string operator()(const Gesture& g) {
      std::string s = "gesture";
      for (auto& t : g.points) s += " " + show(t);
      // Drag and stroke both arrive as a gesture. The number after the slash is the move count,
      // which is 10 when the script line gives none.
      return s + " /" + std::to_string(g.moves);
    }
    std::string operator()(const Key& k) { return "key " + k.name; }
    std::string operator()(const SetActive& a) { return a.active ? "activate" : "deactivate"; }
    std::string operator()(const Accel& a) {
      return "accel " + rt::Value(a.x).toText() + " " + rt::Value(a.y).toText() + " " + rt::Value(a.z).toText();
    }
    std::string operator()(const Shake& s) { return "shake " + std::to_string(s.times); }
    std::string operator()(const Wait& w) { return "wait " + rt::Value(w.amount).toText() + (w.frames ? " frames" : " ms"); }
    // The brackets hold the condition as it was written, spacing included but without the "within"
    // part. The time limit is shown in milliseconds whatever unit the script used.
    std::string operator()(const WaitUntil& w) {
      return "until " + show(w.condition) + " within " + rt::Value(w.withinMs).toText() + " [" + w.condition.text + "]";
    }
    std::string operator()(const SetProperty& s) { return "set " + s.path + " = " + s.value.toText(); }
    std::string operator()(const Expect& e) { return "expect " + show(e.condition) + " [" + e.condition.text + "]"; }
    std::string operator()(const Mark&) { return "mark"; }
    std::string operator()(const Screenshot& s) { return "screenshot " + s.name; }
    std::string operator()(const LogLine& l) { return "log <" + l.text + ">"; }
  };
  return std::visit(V{}, a);
}

// A script line and the text show must give for the command read from it.
struct GoodLine {
  const char* line;
  const char* meaning;
};

TEST(AutopilotReader, ReadsEveryCommandForm) {
  // The expected texts also pin down defaults and conversions. Shake alone means 5 times, and a
  // wait without "within" gets 10000 ms. Seconds become milliseconds, so 1.5 s is 1500, and a
  // limit of 3 frames becomes 100 ms at 30 frames a second. A plain wait in frames stays in
  // frames. Tap reads as press, and a label without a clip has an empty subject.
  const GoodLine cases[] = {
      {"press playBtn", "press playBtn"},
      {"tap 100 200.5", "press 100,200.5"},
      {"down -5 10", "down -5,10"},
      {"move thingsMc.itemMc2", "move thingsMc.itemMc2"},
      {"up $root._x1", "up $root._x1"},
      {"drag itemMc1 to bagMc", "gesture itemMc1 bagMc /10"},
      {"drag 0 0 to 100 50 in 4 moves", "gesture 0,0 100,50 /4"},
      {"drag a to b in 1 move", "gesture a b /1"},
      {"stroke a via b c to d", "gesture a b c d /10"},
      {"stroke a via b via 5 6 to d in 3 moves", "gesture a b 5,6 d /3"},
      {"stroke a to b", "gesture a b /10"},
      {"key back", "key back"},
      {"key \"volume up\"", "key volume up"},
      {"activate", "activate"},
      {"deactivate", "deactivate"},
      {"accel 0.5 -1 1e0", "accel 0.5 -1 1"},
      {"shake", "shake 5"},
      {"shake 1 time", "shake 1"},
      {"shake 3 times", "shake 3"},
      {"wait 250 ms", "wait 250 ms"},
      {"wait 1.5 s", "wait 1500 ms"},
      {"wait 2s", "wait 2000 ms"},
      {"wait 7 frames", "wait 7 frames"},
      {"wait 1 frame", "wait 1 frames"},
      {"wait until root.levelNum == 1", "until root.levelNum == int:1 within 10000 [root.levelNum == 1]"},
      {"wait until label menupage1 within 2 s", "until label[]=menupage1 within 2000 [label menupage1]"},
      {"wait until sound click played within 300ms", "until sound click played within 300 [sound click played]"},
      {"wait until a.b>=2 within 3 frames", "until a.b >= int:2 within 100 [a.b>=2]"},
      {"set root.levelNum = 2", "set root.levelNum = 2"},
      {"set a.name=\"Ann Lee\"", "set a.name = Ann Lee"},
      {"expect root.levelNum != 0", "expect root.levelNum != int:0 [root.levelNum != 0]"},
      {"expect a.x<-1.5", "expect a.x < real:-1.5 [a.x<-1.5]"},
      {"expect a.t == \"say \\\"hi\\\"\"", "expect a.t == text:say \"hi\" [a.t == \"say \\\"hi\\\"\"]"},
      {"expect a.visible == false", "expect a.visible == false [a.visible == false]"},
      {"expect a.obj == null", "expect a.obj == null [a.obj == null]"},
      {"expect label startpage", "expect label[]=startpage [label startpage]"},
      {"expect label is startpage", "expect label[]=startpage [label is startpage]"},
      {"expect label arrMc1 is open", "expect label[arrMc1]=open [label arrMc1 is open]"},
      {"expect dragMc exists", "expect dragMc exists [dragMc exists]"},
      {"expect well_Pan missing", "expect well_Pan missing [well_Pan missing]"},
      {"expect sound click played", "expect sound click played [sound click played]"},
      {"expect sound click not played", "expect sound click not played [sound click not played]"},
      {"expect sound campfire playing", "expect sound campfire playing [sound campfire playing]"},
      {"expect sound campfire not playing", "expect sound campfire not playing [sound campfire not playing]"},
      {"expect request consent.php?", "expect request consent.php? [request consent.php?]"},
      {"expect no request \"r=auth\"", "expect not request r=auth [no request \"r=auth\"]"},
      {"mark", "mark"},
      {"screenshot title-1_a", "screenshot title-1_a"},
      {"log  level  one done ", "log <level  one done>"},
      {"log \"# not a comment\"", "log <# not a comment>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Script s = readScript(c.line, "t.autopilot");
    ASSERT_TRUE(s.ok()) << s.describe(s.errors.front());
    // Checked with ASSERT because the next line indexes the first command.
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(show(s.commands[0].action), c.meaning);
  }
}

TEST(AutopilotReader, KeepsLineNumbersAndTextAcrossCommentsBlanksAndCrLf) {
  Script s = readScript("\xEF\xBB\xBF# title flow\r\n\r\n  press playBtn   # start\r\n\t\nlog a # b\nwait 1 frame", "t");
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s.commands.size(), 3u);
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[0].text, "press playBtn");
  EXPECT_EQ(show(s.commands[1].action), "log <a>");
  EXPECT_EQ(s.commands[1].line, 5);
  EXPECT_EQ(s.commands[2].line, 6);
}

// A script line and the message it must cause, without the file and line that describe puts in
// front.
struct BadLine {
  const char* line;
  const char* message;
};

// All bad lines go into one file: each must be reported on its own line,
// with the good lines in between still read.
TEST(AutopilotReader, ReportsEveryBadLineWithFileAndLine) {
  // Several cases sit right at a limit. An hour is 3600000 ms, so 3600001ms is refused, and at 30
  // frames a second it is 108000 frames, so 108001 is refused too. Durations are quoted as written
  // in the message, with or without a space before the unit. The same limit holds for the "within"
  // part of a condition.
  const BadLine cases[] = {
      {"jump playBtn", "unknown command \"jump\""},
      {"pres playBtn", "unknown command \"pres\" (did you mean press?)"},
      {"press", "press: missing PATH or X Y"},
      {"press 10", "press: missing Y after X 10"},
      {"press 10 abc", "press: bad number \"abc\" for Y"},
      {"press a..b", "press: expected PATH or X Y, found \"a..b\""},
      {"press a b", "press: unexpected \"b\" at the end"},
      {"tap \"playBtn\"", "tap: expected PATH or X Y, found \"playBtn\""},
      {"drag a b", "drag: expected \"to\" after the first point, found \"b\""},
      {"drag a to", "drag: missing PATH or X Y"},
      {"drag a to b in 0 moves", "drag: bad move count \"0\" (a whole number from 1 to 10000)"},
      {"drag a to b in 2.5 moves", "drag: bad move count \"2.5\" (a whole number from 1 to 10000)"},
      {"drag a to b in 5", "drag: expected \"moves\" after the move count"},
      {"stroke a via to b", "stroke: expected PATH or X Y, found \"to\""},
      {"stroke a via b", "stroke: missing \"to\" after the first point or via points"},
      {"key", "key: missing key NAME"},
      {"activate now", "activate: unexpected \"now\" at the end"},
      {"accel 1 2", "accel: missing Z"},
      {"accel 1 nan 0", "accel: bad number \"nan\" for Y"},
      {"shake 3", "shake: expected \"times\" after the shake count"},
      {"wait", "wait: missing duration (N ms, N s or N frames)"},
      {"wait 5", "wait: missing unit after 5 (ms, s or frames)"},
      {"wait five ms", "wait: bad number \"five\" for the duration"},
      {"wait 5 min", "wait: unknown unit \"min\" (use ms, s or frames)"},
      {"wait -1 ms", "wait: negative duration -1"},
      {"wait 1.5 frames", "wait: frames must be a whole number, found 1.5"},
      {"wait 1 s later", "wait: unexpected \"later\" at the end"},
      {"wait 1e300 ms", "wait: duration 1e300 ms is over an hour"},
      {"wait 100000000 s", "wait: duration 100000000 s is over an hour"},
      {"wait 3600001ms", "wait: duration 3600001ms is over an hour"},
      {"wait 108001 frames", "wait: duration 108001 frames is over an hour"},
      {"wait until a == 1 within 1000000 s", "wait: duration 1000000 s is over an hour"},
      {"wait until", "wait: missing condition"},
      {"wait until a == 1 within", "wait: missing duration (N ms, N s or N frames)"},
      {"set a.b 1", "set: expected \"=\" after a.b, found \"1\""},
      {"set a.b == 1", "set: expected \"=\" after a.b, found \"==\""},
      {"set a.b =", "set: missing VALUE after ="},
      {"expect", "expect: missing condition"},
      {"expect a.b", "expect: missing operator after a.b (== != < <= > >=, exists or missing)"},
      {"expect a.b ~ 1", "expect: unknown operator \"~\" (use == != < <= > >=, exists or missing)"},
      {"expect a.b == yes", "expect: bad value \"yes\" (use a number, true, false, null or \"text\")"},
      {"expect a.b == 1 2", "expect: unexpected \"2\" at the end"},
      {"expect label", "expect: missing LABEL"},
      {"expect sound click heard", "expect: expected played, not played, playing or not playing after the sound name, found \"heard\""},
      {"expect request", "expect: missing request TEXT"},
      {"screenshot ../../etc/x", "screenshot: bad screenshot name \"../../etc/x\" (letters, digits, - and _ only)"},
      {"screenshot", "screenshot: missing screenshot NAME"},
      {"log", "log: missing TEXT"},
      {"log \"open", "unterminated quoted text"},
  };
  std::string file;
  // Each bad line is followed by a good one, so an error that swallowed the next line would show
  // up as a missing command.
  for (const auto& c : cases) file += std::string(c.line) + "\nmark\n";
  Script s = readScript(file, "tests/autopilot/bad.autopilot");
  // The loop below indexes errors by case, so the counts must match before it runs.
  ASSERT_EQ(s.errors.size(), std::size(cases));
  EXPECT_EQ(s.commands.size(), std::size(cases));  // every "mark" in between
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(s.describe(s.errors[i]),
              "tests/autopilot/bad.autopilot:" + std::to_string(2 * i + 1) + ": " + cases[i].message);
  }
}

// Whatever is not a readable, non-empty script is refused as a whole, so a
// run can never pass having checked nothing.
TEST(AutopilotReader, RefusesWhatIsNotAScript) {
  // The folder serves twice: it holds the written files and is itself one of the cases. Creating
  // it again when it is left from an earlier run is not an error.
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "autopilot-files";
  std::filesystem::create_directories(dir);
  // Returns the full path, so a table entry can create its file and name it in one expression.
  // Binary mode keeps the bytes exact, which matters for the carriage returns and for the size
  // cases.
  auto write = [&](const char* name, const std::string& text) {
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before anything reads it.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  // The files are written while this table is being filled, before the first case runs. /dev/zero
  // never reaches an end, so it has to be refused for what it is and not by reading it through.
  // The huge file is 1048577 bytes, one more than 1024 KiB, and would otherwise be a single long
  // comment.
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {"/nonexistent/dir/x.autopilot", "cannot read the script file"},
      {dir.string(), "not a script file (a folder or a device)"},
      {"/dev/zero", "not a script file (a folder or a device)"},
      {write("empty.autopilot", ""), "no commands: an empty script checks nothing"},
      {write("comments.autopilot", "# only a comment\n\n   \r\n"), "no commands: an empty script checks nothing"},
      {write("huge.autopilot", std::string((1 << 20) + 1, '#')), "larger than 1024 KiB; not a script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Script s = readScriptFile(c.path);
    // Exactly one error is expected: a refused file must not also be reported as having no
    // commands.
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_TRUE(s.commands.empty());
    // These errors concern the whole file, so the path is followed directly by the message, with
    // no line number.
    EXPECT_EQ(s.describe(s.errors[0]), c.path + ": " + c.message);
  }
  // Just under the cap still reads.
  Script fits = readScriptFile(write("big.autopilot", "mark\n" + std::string((1 << 20) - 5, '#')));
  // The command line takes 5 bytes and the comment fills the rest, making 1048576 bytes in all,
  // one less than the file refused above.
  EXPECT_TRUE(fits.ok());
  EXPECT_EQ(fits.commands.size(), 1u);
}

}  // namespace

namespace {
// Reads the example script kept with the test data, so a change to the grammar that breaks the
// example fails here. The path is joined by the compiler, which requires the macro to be a string
// literal.
TEST(AutopilotReader, DocumentedExampleReads) {
  Script s = rt::autopilot::readScriptFile(OVRILLA_TEST_DATA "/autopilot/example.autopilot");
  // front() needs a non-empty list, so the first error is described only when reading failed.
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.describe(s.errors.front()));
  // A lower bound and not an exact count, so the example can grow without a change here, while one
  // that lost most of its commands would fail.
  EXPECT_GT(s.commands.size(), 20u);
}
}  // namespace

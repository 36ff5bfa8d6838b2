/*
 * Turns script text into typed commands and a list of errors. readScriptFile vets the file and
 * passes its text to readScript, which lexes each line, looks its first token up in readers() and
 * lets the reader found there turn the remaining tokens into one Action through a ParseCursor.
 * Readers refuse bad input by throwing ParseError, which readScript catches line by line, so
 * reading goes on after a bad line. The reader table, built on first use, is the only state kept
 * between calls.
 */
#include "runtime/autopilot/ScriptReader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>

#include <sys/stat.h>

#include "runtime/autopilot/ConditionReader.h"
#include "runtime/autopilot/ParseCursor.h"

namespace rt::autopilot {
namespace {

// Per leg, at one frame a move, so 10000 moves play for about 333 s. Both caps fit an int, which
// the casts of whole()'s result rely on.
constexpr long long kMaxMoves = 10000;
constexpr long long kMaxShakes = 1000;
// A script plays minutes of game, never days: a longer wait is a typing
// slip that would hang the run.
constexpr double kMaxDurationMs = 60.0 * 60.0 * 1000.0;
// Scripts are small text files; anything larger is not a script.
constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t(1) << 20;

// An unquoted number starts a stage point, so 120 80 is X and Y; otherwise the token must be an
// object path, which is stored as text without looking the object up.
Target readTarget(ParseCursor& c) {
  const Token* t = c.peek();
  if (!t) throw ParseError("missing PATH or X Y");
  if (!t->quoted && parseNumber(t->text)) {
    double x = c.number("X");
    if (c.atEnd()) throw ParseError("missing Y after X " + t->text);
    double y = c.number("Y");
    return Target{rt::Point{x, y}, {}};
  }
  // "to", "via" and "in" join the parts of a gesture; they are never objects.
  if (t->quoted || !isPath(t->text) || t->is("to") || t->is("via") || t->is("in"))
    throw ParseError("expected PATH or X Y, found " + quoted(t->text));
  return Target{std::nullopt, c.path("PATH")};
}

int readMoves(ParseCursor& c) {
  if (!c.accept("in")) return 10;
  int n = int(c.whole("move count", 1, kMaxMoves));
  if (!c.accept("moves") && !c.accept("move")) throw ParseError("expected \"moves\" after the move count");
  return n;
}

// N ms | N s | N frames, also written together as 500ms or 2s.
struct Duration {
  double amount;
  bool frames;
};
// The amount is in milliseconds unless frames is set: 2s gives {2000, false}, 30 frames gives {30,
// true}. A unit joined to the number is tried first, and only without one is the next token taken.
Duration readDuration(ParseCursor& c) {
  const Token& t = c.take("duration (N ms, N s or N frames)");
  std::string num = t.text, unit;
  for (const char* suffix : {"frames", "frame", "ms", "s"}) {
    std::string_view sv(suffix);
    // What precedes the suffix must itself be a number: 500ms splits into 500 and ms, while a bare
    // ms stays whole and is refused below.
    if (num.size() > sv.size() && num.compare(num.size() - sv.size(), sv.size(), sv) == 0 &&
        parseNumber(num.substr(0, num.size() - sv.size()))) {
      unit = suffix;
      num.resize(num.size() - sv.size());
      break;
    }
  }
  auto v = t.quoted ? std::nullopt : parseNumber(num);
  if (!v) throw ParseError("bad number " + quoted(t.text) + " for the duration");
  if (*v < 0) throw ParseError("negative duration " + t.text);
  std::string written = t.text;
  if (unit.empty()) {
    if (c.atEnd()) throw ParseError("missing unit after " + t.text + " (ms, s or frames)");
    unit = c.take("unit").text;
    written += " " + unit;
  }
  const std::string tooLong = "duration " + written + " is over an hour";
  Duration d;
  if (unit == "ms") {
    d = {*v, false};
  } else if (unit == "s") {
    d = {*v * 1000, false};
  } else if (unit == "frames" || unit == "frame") {
    // The bound of 3600000 / 33.33 = 108000 frames is tested first, because casting a double too
    // large for long long is undefined. The cast drops any fraction, so 2.5 becomes 2, differs and
    // is refused.
    if (*v > kMaxDurationMs / kFrameMs || *v != static_cast<double>(static_cast<long long>(*v)))
      throw ParseError(*v > kMaxDurationMs / kFrameMs ? tooLong : "frames must be a whole number, found " + num);
    d = {*v, true};
  } else {
    throw ParseError("unknown unit " + quoted(unit) + " (use ms, s or frames)");
  }
  if (!d.frames && d.amount > kMaxDurationMs) throw ParseError(tooLong);
  return d;
}

// Points are stored in the order the pointer visits them: drag A to B gives two, stroke A via B C
// to D gives four.
Action readGesture(ParseCursor& c, bool stroke) {
  Gesture g;
  g.points.push_back(readTarget(c));
  if (stroke) {
    while (c.accept("via")) {
      // At least one target must follow each via. If the line ends here, the loop stops and
      // expectWord is left to report the missing "to".
      do g.points.push_back(readTarget(c));
      while (!c.atEnd() && !c.peekIs("to") && !c.peekIs("via"));
    }
  }
  c.expectWord("to", stroke ? "the first point or via points" : "the first point");
  g.points.push_back(readTarget(c));
  g.moves = readMoves(c);
  c.finish();
  return g;
}

Action readWait(ParseCursor& c, const LexedLine& line) {
  if (!c.accept("until")) {
    Duration d = readDuration(c);
    c.finish();
    return Wait{d.amount, d.frames};
  }
  // The condition runs up to an optional trailing "within DURATION".
  std::vector<Token> rest;
  while (!c.atEnd()) rest.push_back(c.take(""));
  WaitUntil w;
  auto within = std::find_if(rest.begin(), rest.end(), [](const Token& t) { return t.is("within"); });
  std::string text = rest.empty() ? "" : line.text.substr(rest.front().offset);
  if (within != rest.end()) {
    ParseCursor dc(std::vector<Token>(within + 1, rest.end()));
    Duration d = readDuration(dc);
    dc.finish();
    // The timeout is kept in milliseconds whichever unit was written: within 30 frames becomes
    // 1000.
    w.withinMs = d.frames ? d.amount * kFrameMs : d.amount;
    // Cut from the line by token offsets, so messages show the condition as typed. This has to
    // precede the erase, which invalidates within and can remove rest.front().
    text = line.text.substr(rest.front().offset, within->offset - rest.front().offset);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    rest.erase(within, rest.end());
  }
  w.condition = readCondition(rest, text);
  return w;
}

using Reader = std::function<Action(ParseCursor&, const LexedLine&)>;

// The phase is captured by value because the returned reader outlives this call.
Reader pointer(PointerPhase phase) {
  return [phase](ParseCursor& c, const LexedLine&) -> Action {
    Target t = readTarget(c);
    c.finish();
    return Pointer{phase, t};
  };
}

template <class A>
Reader bare(A action) {
  return [action](ParseCursor& c, const LexedLine&) -> Action {
    c.finish();
    return action;
  };
}

// Maps each command word to its reader. Iteration is in alphabetical order, which decides the name
// unknownCommand suggests.
const std::map<std::string, Reader>& readers() {
  static const std::map<std::string, Reader> table = [] {
    std::map<std::string, Reader> m;
    Reader press = [](ParseCursor& c, const LexedLine&) -> Action {
      Target t = readTarget(c);
      c.finish();
      return Press{t};
    };
    m["press"] = press;
    m["tap"] = press;
    m["down"] = pointer(PointerPhase::Down);
    m["move"] = pointer(PointerPhase::Move);
    m["up"] = pointer(PointerPhase::Up);
    m["drag"] = [](ParseCursor& c, const LexedLine&) { return readGesture(c, false); };
    m["stroke"] = [](ParseCursor& c, const LexedLine&) { return readGesture(c, true); };
    m["key"] = [](ParseCursor& c, const LexedLine&) -> Action {
      Key k{c.word("key NAME")};
      c.finish();
      return k;
    };
    m["activate"] = bare(SetActive{true});
    m["deactivate"] = bare(SetActive{false});
    m["mark"] = bare(Mark{});
    m["accel"] = [](ParseCursor& c, const LexedLine&) -> Action {
      // Braced initialisers are evaluated left to right, so X, Y and Z are read in that order;
      // plain function arguments would not promise it.
      Accel a{c.number("X"), c.number("Y"), c.number("Z")};
      c.finish();
      return a;
    };
    m["shake"] = [](ParseCursor& c, const LexedLine&) -> Action {
      Shake s;
      if (!c.atEnd()) {
        s.times = int(c.whole("shake count", 1, kMaxShakes));
        if (!c.accept("times") && !c.accept("time")) throw ParseError("expected \"times\" after the shake count");
      }
      c.finish();
      return s;
    };
    m["wait"] = readWait;
    m["set"] = [](ParseCursor& c, const LexedLine&) -> Action {
      std::vector<Token> rest;
      while (!c.atEnd()) rest.push_back(c.take(""));
      // expectWord needs = as a token of its own, so the tokens go through splitOperators before a
      // second cursor reads them.
      ParseCursor sc(splitOperators(rest));
      SetProperty s;
      s.path = sc.path("PATH");
      sc.expectWord("=", s.path);
      s.value = readValue(sc.take("VALUE after ="));
      sc.finish();
      return s;
    };
    m["expect"] = [](ParseCursor& c, const LexedLine& line) -> Action {
      std::vector<Token> rest;
      while (!c.atEnd()) rest.push_back(c.take(""));
      std::string text = rest.empty() ? "" : line.text.substr(rest.front().offset);
      return Expect{readCondition(rest, text)};
    };
    m["screenshot"] = [](ParseCursor& c, const LexedLine&) -> Action {
      std::string name = c.word("screenshot NAME");
      // The name becomes a file name: keep it to one plain path segment.
      bool plain = name.size() <= 100 && std::all_of(name.begin(), name.end(), [](char ch) {
                     // Without the cast a negative char, such as a UTF-8 byte can be, would make
                     // isalnum undefined.
                     return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-';
                   });
      if (!plain) throw ParseError("bad screenshot name " + quoted(name) + " (letters, digits, - and _ only)");
      c.finish();
      return Screenshot{name};
    };
    m["log"] = [](ParseCursor& c, const LexedLine& line) -> Action {
      const Token* t = c.peek();
      if (!t) throw ParseError("missing TEXT");
      // A lone quoted token logs its content; anything else logs the rest of the line as typed,
      // quotes and spacing included.
      if (t->quoted && c.remaining() == 1) return LogLine{t->text};
      return LogLine{line.text.substr(t->offset)};
    };
    return m;
  }();
  return table;
}

// Levenshtein distance in a single row: diag saves the previous row's j - 1 value before it is
// overwritten. Two swapped letters cost 2, as from tpa to tap.
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

std::string unknownCommand(const std::string& word) {
  std::string msg = "unknown command " + quoted(word);
  // The longest command name has 10 letters, so a word this long could never be within two edits;
  // returning early saves the work.
  if (word.size() > 40) return msg;
  for (auto& [name, reader] : readers()) {
    // Takes the first name within two edits, not the closest. The length test leaves out "up",
    // which any two-letter word would match.
    if (editDistance(word, name) <= 2 && name.size() > 2) return msg + " (did you mean " + name + "?)";
  }
  return msg;
}

}  // namespace

std::string Script::describe(const ScriptError& e) const {
  if (e.line <= 0) return file + ": " + e.message;
  return file + ":" + std::to_string(e.line) + ": " + e.message;
}

Script readScript(std::string_view source, const std::string& file) {
  Script script;
  script.file = file;
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  int lineNo = 0;
  size_t pos = 0;
  // The <= lets the text after a final newline, even if empty, pass as a line. When no newline is
  // left, pos becomes size + 1 and the loop ends.
  while (pos <= source.size()) {
    size_t nl = source.find('\n', pos);
    std::string_view raw = source.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? source.size() + 1 : nl + 1;
    ++lineNo;
    LexedLine line = lexLine(raw);
    if (line.error) {
      script.errors.push_back({lineNo, *line.error});
      continue;
    }
    if (line.tokens.empty()) continue;
    const Token& head = line.tokens.front();
    auto it = head.quoted ? readers().end() : readers().find(head.text);
    if (it == readers().end()) {
      script.errors.push_back({lineNo, unknownCommand(head.text)});
      continue;
    }
    try {
      ParseCursor c(line.tokens, 1);
      // The reader runs while the Command is being built, so if it throws, nothing is added to
      // commands.
      script.commands.push_back(Command{lineNo, line.text, it->second(c, line)});
    } catch (const ParseError& e) {
      script.errors.push_back({lineNo, head.text + ": " + e.what()});
    }
  }
  return script;
}

Script readScriptFile(const std::string& path) {
  auto refused = [&](const std::string& why) {
    Script s;
    s.file = path;
    s.errors.push_back({0, why});
    return s;
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return refused("cannot read the script file");
  // A folder or a device (/dev/zero) reads as nothing or as endless bytes.
  if (!S_ISREG(info.st_mode)) return refused("not a script file (a folder or a device)");
  std::ifstream in(path, std::ios::binary);
  if (!in) return refused("cannot read the script file");
  // One byte over the limit is asked for: a file of exactly 1048576 bytes passes, while a longer
  // one fills the extra byte and is refused without reading the rest.
  std::string text(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A short read sets the stream's fail bit, so gcount() is what tells how much arrived.
  text.resize(size_t(in.gcount()));
  if (text.size() > kMaxScriptBytes)
    return refused("larger than " + std::to_string(kMaxScriptBytes >> 10) + " KiB; not a script");
  // Line errors are returned as they are; the check for no commands applies only when there were
  // none, so a file of bad lines keeps its messages.
  Script s = readScript(text, path);
  // A script that runs nothing would pass without checking anything.
  if (s.ok() && s.commands.empty()) return refused("no commands: an empty script checks nothing");
  return s;
}

}  // namespace rt::autopilot

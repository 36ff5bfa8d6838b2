/*
 * Turns command-line arguments into one of two passes over a definitions document. Both passes
 * load the art, put a CtrlEU controller on a Stage with an in-memory host and let it parse the
 * document. The check pass lists what the text holds and builds each popup so that the
 * interpreter's complaints land in the captured log. The run pass plays ticks and scripted steps,
 * then writes the state they leave as JSON. Arguments are parsed and the document is read before
 * the rt::Loop is created, and that loop has to exist while a session ticks.
 */
#include "consent/ConsentTool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "privacy/ConsentConversions.h"
#include "privacy/elements/ElementArt.h"
#include "privacy/elements/GM.h"
#include "privacy/elements/PubAgeKeys.h"
#include "privacy/elements/PubButton.h"
#include "privacy/elements/PubElementFactory.h"
#include "privacy/elements/PubParentsTask.h"
#include "privacy/elements/PubPicBase.h"
#include "privacy/elements/PubPicture.h"
#include "privacy/elements/PubScroll.h"
#include "privacy/elements/PubText.h"
#include "privacy/elements/PubVector.h"
#include "privacy/script/CtrlEU.h"
#include "privacy/script/MemoryConsentHost.h"
#include "privacy/script/PropertyPath.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/json/Json.h"

namespace ovrilla {
namespace {

namespace fs = std::filesystem;
using rt::json::Json;

// Real documents are a few kilobytes; anything this large is a mistake.
constexpr uintmax_t MAX_INPUT_BYTES = 4u << 20;
// An hour of ticks at 30 a second.
constexpr int MAX_TICKS = 30 * 3600;
// Log lines kept for the output; the rest are counted.
constexpr size_t MAX_LOG_LINES = 1000;
// Texts longer than this are not split into formatted runs.
constexpr size_t MAX_RUN_TEXT = 4000;

constexpr const char* kUsage =
    "usage: ovrilla-consent check DOC [--art FILE]\n"
    "       ovrilla-consent run DOC [options] [steps]\n"
    "       ovrilla-consent --help\n";

// The figures in this text are typed by hand: 4 MiB has to follow MAX_INPUT_BYTES, and the
// defaults of 1 tick, factor 1 and 1280x768 have to follow the initialisers in Options.
constexpr const char* kHelp =
    "ovrilla-consent: checks and runs consent definitions documents.\n"
    "\n"
    "  ovrilla-consent check DOC [--art FILE]\n"
    "    Lists the header parameters, every popup, element, kind and parameter,\n"
    "    builds every popup once and prints the interpreter's log lines. Element\n"
    "    names that select no kind are REJECTED and counted as rejected names,\n"
    "    as are the parameters the interpreter refuses (see the log lines); a\n"
    "    brace, quote or \"[\" that is never closed is a PROBLEM; the tail of a\n"
    "    command text after its last terminator, which never runs, is a WARNING.\n"
    "\n"
    "  ovrilla-consent run DOC [options] [steps]\n"
    "    Runs DOC on a 1280 x 768 stage against a fresh store, ticks, then does\n"
    "    the steps in the order given, with the --ticks count of ticks after each.\n"
    "\n"
    "  options:\n"
    "    --values FILE      a JSON object of global values to start from\n"
    "    --ticks N          ticks after the start and after every step (1; 30 a second)\n"
    "    --popup-size F     the factor on the popup container's vertical scale (1)\n"
    "    --screen WxH       the device's full screen size in pixels (1280x768)\n"
    "    --read WORD        after the steps, WORD as a command reads it, such as\n"
    "                       scroll_year.userAge or int_age (repeatable)\n"
    "    --art FILE         the consent art (the game's own by default, or the\n"
    "                       file named by OVRILLA_CONSENT_ART)\n"
    "  steps:\n"
    "    --press PATH       a pointer-down and -up on an element of the shown popup\n"
    "                       or on a child reached from it: btn_ok, agebtns9_age.mc.b5,\n"
    "                       scroll_year.mc.btnUp, txt_info.btn; btnMainConsent and\n"
    "                       btnMainPrivacy are the settings menu's buttons. The\n"
    "                       pointer-down goes to that object (and on to the ones\n"
    "                       holding it), whatever lies over it on the screen\n"
    "    --answer NAME right|wrong\n"
    "                       presses an answer button of the parents' task NAME whose\n"
    "                       label is (right) or is not (wrong) the task's result\n"
    "    --parse FILE       runs a further document in the same controller\n"
    "    --wait N           N more ticks\n"
    "\n"
    "  output of run, one JSON object:\n"
    "    values       every global value by name, read as a command reads it (null\n"
    "                 for none; a real that is no number is the text \"NaN\")\n"
    "    closed, saves, reports, privacyShown\n"
    "                 whether goto=game closed the flow; how often the values were\n"
    "                 saved and reported, and the privacy panel shown\n"
    "    controller   btnMainConsent (scaleX), popup (x, y, scaleX, scaleY of the\n"
    "                 popup container), cover (shown), ticking (the per-tick pass)\n"
    "    elements     the shown popup's elements in registry order: name, kind, x, y,\n"
    "                 width, height, visible, alpha, scaleX, scaleY, clicked,\n"
    "                 onPress, onEf, tint (red, green, blue multipliers) and by kind:\n"
    "                   txt: text, textSize, color, runs (text, size, color,\n"
    "                        underline of each stretch of one look), linkButton\n"
    "                   btn: label (text, size, color, x, y, width, height),\n"
    "                        face (as picture, and tint)\n"
    "                   pic: picture (shown, name of a library picture, width, height)\n"
    "                   vec: art (shown, width, height)\n"
    "                   scroll: yearUser, userAge, yearMoved, shown (the three lines)\n"
    "                   agebtns9, agebtns20: typed, shown, shownColor, correctValue,\n"
    "                        yearUser\n"
    "                   prtask: state, result, errorK, errorMax, task, taskX,\n"
    "                        wrongShown, answers (the six labels)\n"
    "    reads        each --read WORD and its value, or {\"error\": why}\n"
    "    log          the interpreter's log lines\n"
    "\n"
    "  exit codes: 0 done; 1 rejected names, unclosed braces, quotes or \"[\",\n"
    "  no definitions document at all, or a step that could not be done;\n"
    "  2 bad arguments, or input files that cannot be read, are too large\n"
    "  (over 4 MiB) or are broken.\n";

// The text of a file, or why not.
std::optional<std::string> readInput(const std::string& path, std::string& why) {
  // The error_code overloads report filesystem failures through ec or a false result instead of
  // throwing, so they end up in why. A directory or a pipe is refused here, before its size is
  // asked for.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    why = "cannot read " + path;
    return std::nullopt;
  }
  auto size = fs::file_size(path, ec);
  if (ec) {
    why = "cannot read " + path;
    return std::nullopt;
  }
  // The size is tested before the file is opened, so an oversized file is not loaded into memory.
  // A file of exactly 4194304 bytes still passes.
  if (size > MAX_INPUT_BYTES) {
    why = path + " is " + std::to_string(size) + " bytes; input files over 4 MiB are refused";
    return std::nullopt;
  }
  // Binary mode keeps the bytes as they are on platforms that would otherwise translate line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every log line while it lives, the first MAX_LOG_LINES of them kept.
struct LogCapture {
  std::vector<std::string> lines;
  size_t dropped = 0;
  // Members are initialised in declaration order, so lines and dropped have to stay above the
  // sink, which writes to both as soon as it is registered. The lambda holds this, so a capture
  // must not be copied or moved.
  int sink = rt::addLogSink([this](std::string_view l) {
    if (lines.size() < MAX_LOG_LINES) lines.emplace_back(l);
    else ++dropped;
  });
  LogCapture() { rt::setLogToStderr(false); }
  // The sink is removed before the members it writes to are destroyed. Logging to stderr is
  // switched on whatever it was before, so captures are not meant to be nested.
  ~LogCapture() {
    rt::removeLogSink(sink);
    rt::setLogToStderr(true);
  }
  // The marker is an extra last entry: 1003 logged lines give the first 1000 and then "(3 more log
  // lines)".
  Json json() const {
    Json j = lines;
    if (dropped) j.push_back("(" + std::to_string(dropped) + " more log lines)");
    return j;
  }
};

// The consent art for the elements while it lives; the library and the
// picture cache are left empty afterwards.
struct ArtScope {
  // Both singletons outlive a run, so without this reset a second call in the same process would
  // start with the first one's art. check() and run() declare the scope before the Session, so it
  // is destroyed after the elements that use the art.
  ~ArtScope() {
    rt::SymbolFactory::instance().reset();
    PubPicBase::INS().reset();
  }
};

// The element classes the game shows; the interpreter takes any factory.
ElementFactory& elementFactory() {
  // Handed out by reference, so it has static storage: one instance is made on the first call and
  // shared by later sessions.
  static PubElementFactory factory;
  return factory;
}

// None becomes null. NaN and the infinities have no JSON number, so they go out as the text
// realToText() gives. An object is reduced to a fixed placeholder, and whatever is left is written
// as its text.
Json toJson(const rt::Value& v) {
  if (v.isNone()) return nullptr;
  if (v.isBool()) return v.toBool();
  if (v.isInt()) return v.toInt();
  if (v.isReal()) {
    double d = v.toReal();
    if (!std::isfinite(d)) return consent::realToText(d);
    return d;
  }
  if (v.isObject()) return "[object]";
  return v.toText();
}

// Integers are tested before numbers in general, because is_number() also holds for them and would
// turn 12 into a real. Arrays and objects reach the last line and are stored as their serialised
// text.
rt::Value fromJson(const Json& j) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<int64_t>();
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) return j.get<std::string>();
  return j.dump();
}

// Bits above the low 24 are masked off, so the result has six digits: 255 gives "0x0000FF", and
// 0xFF00FF00 gives "0x00FF00".
std::string hexColor(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", c & 0xFFFFFF);
  return buf;
}

// ---- the document before it runs -------------------------------------------

bool hasParameterOrGroup(const std::string& doc) {
  // Either part is enough: a document with header parameters and no popups still counts, and so
  // does a popup group without a header.
  DocumentCut cut = cutDocument(doc);
  return !scanParameters(cut.header).empty() || !cut.group.empty();
}

size_t quotes(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\'')); }

// The name of the first braced body in text that is never closed.
std::optional<std::string> unclosedBody(const std::string& text) {
  // Walks the bodies of the outermost level, jumping from each "{" past its match, so nested
  // bodies are not looked at. In "a{x}b{y" the brace at 1 closes at 3, the search goes on from 4,
  // and the brace at 5 has no match, so scanName() is asked for the name there.
  size_t pos = 0;
  while (true) {
    size_t open = text.find('{', pos);
    if (open == std::string::npos) return std::nullopt;
    auto close = matchingClose(text, open, '{', '}');
    if (!close) return scanName(text, open);
    pos = *close + 1;
  }
}

// The parameters whose value is command text and is therefore checked for brackets and tails. The
// comparison is exact, including case. A new command parameter has to be added here to be checked.
bool isCommandParameter(const std::string& name) { return name == "onStart" || name == "onPress" || name == "onEf"; }

// Also true for the empty string, since all_of holds for an empty range.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// The two lists differ in weight: problems lead to exit code 1 in both commands, while warnings
// are printed by check and leave the exit code alone.
struct Findings {
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
};

// Checks one command text without running it. The where prefix says which header or element
// parameter the finding belongs to.
void checkCommand(const std::string& where, const std::string& text, Findings& f) {
  auto pieces = cutPieces(text);
  if (!pieces) {
    f.problems.push_back(where + ": a \"[\" without its \"]\": the command text runs nothing");
    return;
  }
  // The pieces are taken to cover the text from its start without gaps, so their total length is
  // the offset of the tail. Pieces of 4 and 4 characters in a text of 11 leave the 3 characters
  // from offset 8.
  size_t used = 0;
  for (const auto& p : *pieces) used += p.size();
  // Spaces and line breaks after the last terminator are ordinary layout and give no warning.
  if (used >= text.size() || blank(text.substr(used))) return;
  // A text of one piece runs as one command, which performs only its first
  // assignment (or its block), so the tail does not run either.
  f.warnings.push_back(where + ": '" + text.substr(used) + "' after the last terminator never runs");
}

void checkParameters(const std::string& where, const std::string& body, Findings& f) {
  // Each closed value brings two quotes, so an odd count means that one is left open: a:'1' b:'2
  // has three. The parameters that can still be scanned are checked all the same.
  if (quotes(body) % 2) f.problems.push_back(where + ": a value has no closing quote");
  for (const auto& [name, value] : scanParameters(body))
    if (isCommandParameter(name)) checkCommand(where + "->" + name, value, f);
}

// Works on the text alone, without a controller, so run() can call it before anything is started.
// The header is checked first and counts even if there is no popup group.
Findings findProblems(const std::string& doc) {
  Findings f;
  DocumentCut cut = cutDocument(doc);
  checkParameters("header", cut.header, f);
  if (cut.group.empty()) return f;
  size_t open = cut.group.find('{');
  if (open == std::string::npos) {
    f.problems.push_back("\"popup_group\" has no braced body: no popup can be shown");
    return f;
  }
  // Besides reporting, this return protects the dereference of firstBracedBody() below, which
  // needs a group whose brace is closed.
  if (!matchingClose(cut.group, open, '{', '}')) {
    f.problems.push_back("the \"{\" after \"popup_group\" is never closed: no popup can be shown");
    return f;
  }
  std::string group = *firstBracedBody(cut.group);
  // An unclosed popup does not end the search: the popups that parseObj() does deliver are still
  // checked, so one call can report several problems.
  if (auto name = unclosedBody(group)) f.problems.push_back("popup '" + *name + "' is never closed");
  for (const auto& [popup, body] : parseObj(group)) {
    if (auto name = unclosedBody(body))
      f.problems.push_back("popup '" + popup + "': element '" + *name + "' is never closed");
    for (const auto& [element, params] : parseObj(body)) checkParameters("element '" + element + "'", params, f);
  }
  return f;
}

// ---- running ---------------------------------------------------------------

struct Session {
  // The state shared by the steps of one command. ctrl is declared last, so the Session gives up
  // its hold on the controller before the stage and the host, which the controller was built with,
  // are destroyed.
  MemoryConsentHost host;
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  // Null until check() or run() creates the controller; resolve() and answer() use it without a
  // test.
  std::shared_ptr<CtrlEU> ctrl;

  // Each turn runs the pending loop work before the frame event, and the closing call runs what
  // the last frame queued. With n = 0 no frame is sent, but pending work is still run once.
  void tick(int n) {
    for (int i = 0; i < n; ++i) {
      rt::Loop::current().runPending();
      stage->broadcast(rt::events::ENTER_FRAME);
    }
    rt::Loop::current().runPending();
  }

  // The object a press path names, or why there is none.
  rt::DisplayObjectPtr resolve(const std::string& path, std::string& why) {
    // The first name is one of the two menu buttons or an element of the popup; the others are
    // read as properties, one from the other. For "agebtns9_age.mc.b5" that is the element
    // agebtns9_age, then its mc, then b5 of that. The path must not be empty, which the --press
    // option checks.
    auto names = splitPath(path);
    rt::DisplayObjectPtr obj;
    if (names[0] == "btnMainConsent") obj = ctrl->btnMainConsent;
    else if (names[0] == "btnMainPrivacy") obj = ctrl->btnMainPrivacy;
    else obj = ctrl->element(names[0]);
    // The registry entry "this" is not treated as an element, just as elementsJson() leaves it
    // out.
    if (!obj || names[0] == "this") {
      why = "no element " + names[0] + " on the shown popup";
      return nullptr;
    }
    // Follows one name per turn instead of the whole rest at once, so the message can say which
    // name failed. An exception from readPath() is turned into why, which lets run() still print
    // its result.
    for (size_t k = 1; k < names.size(); ++k) {
      rt::Value v;
      try {
        v = readPath(*obj, {names[k]});
      } catch (const std::exception& e) {
        why = path + ": " + e.what();
        return nullptr;
      }
      // A property can hold an object that is not on the display list; the cast then gives null
      // and the path ends with a reason.
      auto next = std::dynamic_pointer_cast<rt::DisplayObject>(v.toObject());
      if (!next) {
        why = path + ": '" + names[k] + "' is nothing to press";
        return nullptr;
      }
      obj = next;
    }
    return obj;
  }

  // The bounds are taken in stage coordinates, so a nested object is hit at its real place: x 100
  // and width 40 give 120. The pointer is moved first, so the stage already has the press point
  // when the handlers run. The down event goes straight to the object, while the release goes
  // through the stage.
  void press(rt::DisplayObject& obj) {
    rt::Rect b = obj.getBounds(stage.get());
    rt::Point c{b.x + b.width / 2, b.y + b.height / 2};
    stage->pointerMoveTo(c);
    rt::MouseEvent down(rt::events::MOUSE_DOWN, true, c.x, c.y);
    obj.dispatchEvent(down);
    stage->pointerUpAt(c);
  }

  // Goes through the answers from 0 upwards and presses the first one that fits. With result 12
  // and labels "7", "12", a right answer skips 0 and presses b1, while a wrong one presses b0. A
  // name that belongs to another kind of element fails the cast and is reported like a missing
  // one.
  bool answer(const std::string& name, bool right, std::string& why) {
    auto* task = dynamic_cast<PubParentsTask*>(ctrl->element(name).get());
    if (!task) {
      why = "no parents' task " + name + " on the shown popup";
      return false;
    }
    for (int k = 0; k < PubParentsTask::ANSWERS; ++k) {
      std::string label = task->answerLabel(k);
      // Compared as integers, not as text. The empty label is ruled out first, so it does not
      // count as the result whatever toInt() would make of it.
      bool isResult = !label.empty() && consent::toInt(rt::Value(label)) == task->result;
      if (isResult != right) continue;
      // A fitting answer without a key object is passed over and the search goes on with the next
      // one.
      if (auto key = keyOf(task->mc.get(), "b" + std::to_string(k))) {
        press(*key);
        return true;
      }
    }
    why = std::string("the task ") + name + " shows no " + (right ? "right" : "wrong") + " answer";
    return false;
  }
};

// Null means that no filter is set, which keeps an untinted object apart from one whose filter has
// neutral multipliers.
Json tintJson(const rt::DisplayObject& o) {
  if (o.filters().empty()) return nullptr;
  auto m = GM::multipliers(o);
  return Json{{"red", m.red}, {"green", m.green}, {"blue", m.blue}};
}

// The stretches of one look of a text field.
Json runsJson(const rt::TextField& tf) {
  // Compares the format of each character with that of the first one in the current stretch, and
  // cuts the UTF-8 text where they differ.
  Json runs = Json::array();
  std::string utf8 = tf.text();
  long n = static_cast<long>(tf.length());
  // The limit counts bytes, not characters. An empty or overlong text gives an empty array, not
  // null.
  if (n == 0 || utf8.size() > MAX_RUN_TEXT) return runs;
  // Byte offsets of each character, to cut the UTF-8 text.
  std::vector<size_t> at;
  // Bytes of the form 10xxxxxx continue a character and are skipped. "é1" is the bytes C3 A9 31,
  // so the starts are 0 and 2, and the end offset 3 is added below so that the last character can
  // be cut too.
  for (size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) at.push_back(i);
  at.push_back(utf8.size());
  // The field's own length has to agree with the characters counted here. If it counts in other
  // units, format positions and byte offsets would not match, so no runs are given.
  if (static_cast<long>(at.size()) != n + 1) return runs;
  auto look = [&](long i) { return tf.getTextFormat(i, i + 1); };
  long start = 0;
  // i goes up to n inclusive, so the last stretch is written as well. With five characters in
  // looks AABBB, i = 2 writes characters 0 to 1 and i = 5 writes 2 to 4. The test i < n keeps
  // look() from being asked past the end.
  for (long i = 1; i <= n; ++i) {
    if (i < n && look(i) == look(start)) continue;
    rt::TextFormat f = look(start);
    Json r;
    r["text"] = utf8.substr(at[start], at[i] - at[start]);
    // Size and colour are left out when the format does not set them, whereas an unset underline
    // is written as false.
    if (f.size) r["size"] = *f.size;
    if (f.color) r["color"] = hexColor(*f.color);
    r["underline"] = f.underline.value_or(false);
    runs.push_back(r);
    start = i;
  }
  return runs;
}

// The library name of a shared picture, or null for any other.
Json libraryName(const rt::ImagePtr& img) {
  if (!img) return nullptr;
  // Compared as pointers, so a picture counts as a library picture when it is the very one the
  // cache hands out. getPic() may load or log, which is why run() takes the log before the
  // elements.
  for (const char* name : {"BmpBgDark", "BmpBgHoney", "BmpBtnHoney", "BmpFlagUp", "BmpFlagDown"})
    if (PubPicBase::INS().getPic(name) == img) return name;
  return nullptr;
}

Json pictureJson(const rt::Bitmap& bmp) {
  return Json{{"shown", static_cast<bool>(bmp.bitmapData())},
              {"name", libraryName(bmp.bitmapData())},
              {"width", bmp.width()},
              {"height", bmp.height()}};
}

Json boxJson(const rt::DisplayObject& o) {
  return Json{{"x", o.x()}, {"y", o.y()}, {"width", o.width()}, {"height", o.height()}};
}

// Adds to e what depends on the element's class. Parts that may be missing, such as a label or a
// face, are tested first and their key is left out, so a reader of the JSON has to expect absent
// keys.
void kindJson(PopupElement& el, Json& e) {
  // Stands apart from the chain of casts below, because an element with commands gets these fields
  // as well as those of its kind.
  if (auto* ef = dynamic_cast<PopupEfElement*>(&el)) {
    e["clicked"] = ef->clicked;
    e["onPress"] = ef->onPress;
    e["onEf"] = ef->onEf;
  }
  e["tint"] = tintJson(el);
  if (auto* t = dynamic_cast<PubButton*>(&el)) {
    if (t->txt && t->txt->tf) {
      // Position comes from the label object, but width and height are replaced by those of the
      // text field inside it.
      Json label = boxJson(*t->txt);
      label["width"] = t->txt->tf->width();
      label["height"] = t->txt->tf->height();
      label["text"] = t->txt->tf->text();
      if (auto s = t->txt->tf->getTextFormat().size) label["size"] = *s;
      if (auto c = t->txt->tf->getTextFormat().color) label["color"] = hexColor(*c);
      e["label"] = label;
    }
    if (t->bg && t->bg->bmp) {
      Json face = pictureJson(*t->bg->bmp);
      face["tint"] = tintJson(*t->bg);
      e["face"] = face;
    }
  } else if (auto* t = dynamic_cast<PubText*>(&el)) {
    if (t->tf) {
      e["text"] = t->tf->text();
      e["runs"] = runsJson(*t->tf);
    }
    if (auto v = t->readProperty("textSize")) e["textSize"] = toJson(*v);
    if (auto v = t->readProperty("color")) e["color"] = toJson(*v);
    if (t->btn) {
      Json b = boxJson(*t->btn);
      // The link button's size is that of its face picture, or 0 when there is none, and replaces
      // the size boxJson() took from the whole button.
      b["width"] = t->btn->bg && t->btn->bg->bmp ? t->btn->bg->bmp->width() : 0.0;
      b["height"] = t->btn->bg && t->btn->bg->bmp ? t->btn->bg->bmp->height() : 0.0;
      b["onPress"] = t->btn->onPress;
      e["linkButton"] = b;
    }
  } else if (auto* p = dynamic_cast<PubPicture*>(&el)) {
    if (p->bmp) e["picture"] = pictureJson(*p->bmp);
  } else if (auto* v = dynamic_cast<PubVector*>(&el)) {
    Json art{{"shown", static_cast<bool>(v->mc)}};
    if (v->mc) {
      art["width"] = v->mc->width();
      art["height"] = v->mc->height();
    }
    e["art"] = art;
  } else if (auto* s = dynamic_cast<PubScroll*>(&el)) {
    e["yearUser"] = s->yearUser;
    // Derived, not stored: a lastYear of 2020 and a yearUser of 2000 give 20.
    e["userAge"] = s->lastYear - s->yearUser;
    e["yearMoved"] = s->yearMoved;
    e["shown"] = s->shownText();
  } else if (auto* k = dynamic_cast<PubAgeKeys*>(&el)) {
    e["typed"] = k->typed();
    e["correctValue"] = k->correctValue;
    e["yearUser"] = k->yearUser;
    if (auto* tf = fieldOf(k->mc.get(), "txt_age")) {
      e["shown"] = tf->text();
      e["shownColor"] = hexColor(tf->textColor());
    }
  } else if (auto* t = dynamic_cast<PubParentsTask*>(&el)) {
    e["state"] = t->state;
    e["result"] = t->result;
    e["errorK"] = t->errorK;
    e["errorMax"] = t->errorMax;
    e["version"] = t->version;
    if (auto* f = fieldOf(t->mc.get(), "txt_task")) e["task"] = f->text();
    if (auto* f = fieldOf(t->mc.get(), "txt_X")) e["taskX"] = f->text();
    if (auto* f = fieldOf(t->mc.get(), "txt_wrong")) e["wrongShown"] = f->visible();
    // Has one entry for each answer position, so the index in this array is the number in the
    // key's name: entry 3 belongs to b3.
    Json answers = Json::array();
    for (int i = 0; i < PubParentsTask::ANSWERS; ++i) answers.push_back(t->answerLabel(i));
    e["answers"] = answers;
  }
}

Json elementsJson(CtrlEU& ctrl) {
  Json out = Json::array();
  for (const auto& name : ctrl.registeredNames()) {
    if (name == "this") continue;
    auto el = ctrl.element(name);
    if (!el) continue;
    Json e;
    e["name"] = name;
    if (auto kind = kindOfElementName(name)) e["kind"] = kindPrefix(*kind);
    // Each property has its own try, so one that cannot be read does not take the others with it.
    for (const char* p : {"x", "y", "width", "height", "visible", "alpha", "scaleX", "scaleY"}) {
      try {
        if (auto v = el->readProperty(p)) e[p] = toJson(*v);
      } catch (const std::exception&) {
        // a size that cannot be read (vector art without art) is left out
      }
    }
    kindJson(*el, e);
    out.push_back(e);
  }
  return out;
}

// ---- options ---------------------------------------------------------------

struct Step {
  // The kind decides which fields count: arg is the path for Press, the task's name for Answer and
  // the file for Parse; right matters to Answer and n to Wait.
  enum Kind { Press, Answer, Parse, Wait } kind;
  std::string arg;
  bool right = true;
  int n = 0;
};

// values holds the text of the values file, already read while the arguments are parsed. The files
// of Parse steps are kept as paths in steps and read at the start of run().
struct Options {
  std::optional<std::string> values;
  std::vector<Step> steps;
  std::vector<std::string> reads;
  std::string art;
  int ticks = 1;
  double popupSize = 1;
  int screenW = 1280, screenH = 768;
};

// The whole text has to be a number: "12x" fails because parsing stops before the end, "-1" fails
// the range test, and 108000 is the largest count taken. n may have changed even when the result
// is false, so callers must not use it then.
bool parseCount(const std::string& v, int& n) {
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && p == v.data() + v.size() && n >= 0 && n <= MAX_TICKS;
}

// The art in use, loaded; false (with the reason in why) for a broken file.
bool loadArtFile(const std::string& path, std::string& why) {
  // No path means no art, which is not an error: the elements are then built without it.
  if (path.empty()) return true;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    why = "cannot read the art " + path;
    return false;
  }
  try {
    rt::loadArt(path);
  } catch (const std::exception& e) {
    why = "the art " + path + " is broken: " + e.what();
    return false;
  }
  return true;
}

// The order is --art, the environment variable, the file under the working directory, then the
// caller's default. The first two are returned without looking for the file, so a wrong name is
// reported by loadArtFile(); the last two are passed over when absent. An empty variable counts as
// unset.
std::string artPath(const std::string& given, const std::string& defaultArt) {
  if (!given.empty()) return given;
  if (const char* env = std::getenv("OVRILLA_CONSENT_ART"); env && *env) return env;
  std::error_code ec;
  if (fs::exists("assets/art/consent.sym", ec)) return "assets/art/consent.sym";
  if (!defaultArt.empty() && fs::exists(defaultArt, ec)) return defaultArt;
  return {};
}

// Prints its findings as it goes and returns the exit code. A failure to load the art returns 2
// before anything is listed.
int check(const std::string& doc, const std::string& art, std::ostream& out, std::ostream& err) {
  ArtScope scope;
  std::string why;
  if (!loadArtFile(art, why)) {
    err << "ovrilla-consent: " << why << "\n";
    return 2;
  }
  Session s;
  LogCapture logs;
  s.ctrl = std::make_shared<CtrlEU>(s.host, elementFactory(), false);
  s.stage->addChild(s.ctrl);
  for (const auto& [name, value] : scanParameters(cutDocument(doc).header))
    out << "header " << name << " = '" << value << "'\n";
  s.ctrl->parse(doc);
  int rejected = 0;
  for (const auto& [popup, body] : s.ctrl->popupGroup()) {
    out << "popup " << popup << "\n";
    for (const auto& [element, params] : CtrlEU::parseObj(body)) {
      // An element without a kind is counted here from its name, and its parameters are not
      // listed.
      auto kind = kindOfElementName(element);
      if (!kind) {
        ++rejected;
        out << "  element " << element << ": REJECTED, no element kind for its prefix\n";
        continue;
      }
      out << "  element " << element << " kind " << kindPrefix(*kind) << "\n";
      for (const auto& [name, value] : scanParameters(params)) out << "    " << name << " = '" << value << "'\n";
    }
    s.ctrl->gotoPopup(popup);  // building it tells what the interpreter refuses
  }
  // Parameters the interpreter refused, each once (the first popup is built
  // twice here).
  std::set<std::string> refused;
  // Goes by the wording of the interpreter's message, so a change to that text has to be made here
  // too. The set lets a line that was logged twice count once. The search covers the kept lines,
  // not those counted as dropped.
  for (const auto& l : logs.lines)
    if (l.find("no parameter in element '") != std::string::npos && refused.insert(l).second) ++rejected;
  Findings f = findProblems(doc);
  for (const auto& p : f.problems) out << "PROBLEM " << p << "\n";
  for (const auto& w : f.warnings) out << "WARNING " << w << "\n";
  for (const auto& l : logs.json()) out << "log " << l.get<std::string>() << "\n";
  out << rejected << " rejected name" << (rejected == 1 ? "" : "s") << ", " << f.problems.size() << " problem"
      << (f.problems.size() == 1 ? "" : "s") << "\n";
  return rejected || !f.problems.empty() ? 1 : 0;
}

// Everything that can end with code 2 is done before the controller exists. From then on the JSON
// is printed in any case, and the code is 0 or 1.
int run(const std::string& doc, const Options& o, std::ostream& out, std::ostream& err) {
  ArtScope scope;
  std::string why;
  if (!loadArtFile(o.art, why)) {
    err << "ovrilla-consent: " << why << "\n";
    return 2;
  }
  Session s;
  if (o.values) {
    rt::json::ParseError parseError;
    auto values = rt::json::parseObject(*o.values, "[consent]", &parseError);
    if (!values) {
      err << "ovrilla-consent: the values file is not a JSON object: " << parseError.message << "\n";
      return 2;
    }
    // The values are in the store before the controller is created, so the document's first
    // commands already see them.
    for (auto& [k, v] : values->items()) s.host.setValue(k, fromJson(v));
  }
  // Later documents are read before anything runs, so a bad file stops early.
  std::vector<std::string> docs;
  for (const auto& step : o.steps)
    if (step.kind == Step::Parse) {
      auto text = readInput(step.arg, why);
      if (!text) {
        err << "ovrilla-consent: " << why << "\n";
        return 2;
      }
      docs.push_back(*text);
    }
  // Set before the controller is created and parses, so that the first layout already works with
  // the requested sizes.
  s.host.popupFactor = o.popupSize;
  s.stage->fullScreenWidth = o.screenW;
  s.stage->fullScreenHeight = o.screenH;
  // Problems go to err and make the exit code 1, but the document is run all the same.
  Findings findings = findProblems(doc);
  for (const auto& p : findings.problems) err << "ovrilla-consent: problem: " << p << "\n";

  LogCapture logs;
  s.ctrl = std::make_shared<CtrlEU>(s.host, elementFactory(), false);
  s.stage->addChild(s.ctrl);
  s.ctrl->parse(doc);
  s.tick(o.ticks);
  int code = findings.problems.empty() ? 0 : 1;
  // docs has one text for each Parse step, in the order of the steps, so a running index is enough
  // to pair them.
  size_t nextDoc = 0;
  for (const auto& step : o.steps) {
    bool done = true;
    if (step.kind == Step::Press) {
      if (auto obj = s.resolve(step.arg, why)) s.press(*obj);
      else done = false;
    } else if (step.kind == Step::Answer) {
      done = s.answer(step.arg, step.right, why);
    } else if (step.kind == Step::Parse) {
      s.ctrl->parse(docs[nextDoc++]);
    } else {
      s.tick(step.n);
    }
    // The first step that fails ends the steps, since later ones may depend on it. The result
    // below is still printed and shows the state reached so far.
    if (!done) {
      err << "ovrilla-consent: " << why << "\n";
      code = 1;
      break;
    }
    // A wait brings its own ticks and gets no extra ones. With --ticks 5, a press and --wait 10,
    // that makes 5 after the start, 5 after the press and 10 for the wait: 20 in all.
    if (step.kind != Step::Wait) s.tick(o.ticks);
  }

  Json result;
  result["values"] = Json::object();
  // The stored map supplies the names, but each value is fetched through getValue(), so it appears
  // as a command would read it.
  for (const auto& [k, v] : s.host.values) result["values"][k] = toJson(s.host.getValue(k));
  result["closed"] = s.host.closed > 0;
  result["saves"] = s.host.saves;
  result["reports"] = s.host.reports;
  result["privacyShown"] = s.host.privacyShown;
  auto& popup = *s.ctrl->curPopUp;
  result["controller"] = {
      {"btnMainConsent", {{"scaleX", s.ctrl->btnMainConsent->scaleX()}}},
      {"popup", {{"x", popup.x()}, {"y", popup.y()}, {"scaleX", popup.scaleX()}, {"scaleY", popup.scaleY()}}},
      {"cover", s.ctrl->cover->parent() != nullptr},
      {"ticking", s.ctrl->ticking()},
  };
  // A read may log, so the reads come before the log is taken.
  result["reads"] = Json::object();
  // A word that fails gets an error entry instead of ending the output, and does not change the
  // exit code. A word given twice appears once, since it is the key.
  for (const auto& word : o.reads) {
    try {
      result["reads"][word] = toJson(s.ctrl->toValue(word));
    } catch (const std::exception& e) {
      result["reads"][word] = {{"error", e.what()}};
    }
  }
  // Taken before the elements: looking up picture names may log about
  // missing art, which is the tool's doing and not the document's.
  result["log"] = logs.json();
  result["elements"] = elementsJson(*s.ctrl);
  out << rt::json::write(result, 2) << "\n";
  return code;
}

}  // namespace

int runConsentTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::string& defaultArt) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    out << kHelp;
    return 0;
  }
  if (args.size() < 2 || (args[0] != "check" && args[0] != "run")) {
    err << kUsage;
    return 2;
  }
  Options o;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop does not take it for an option. The pointer is into
    // args and stays valid for the whole call. The next argument is taken as it is, even if it
    // starts with dashes.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        err << a << " needs " << what << "\n" << kUsage;
        return nullptr;
      }
      return &args[++i];
    };
    // With check, an unknown option ends here too and gets this message, not the one for unknown
    // options.
    bool runOnly = a != "--art";
    if (runOnly && args[0] == "check") {
      err << "check takes only --art\n" << kUsage;
      return 2;
    }
    if (a == "--values") {
      auto v = value("a file");
      if (!v) return 2;
      std::string why;
      o.values = readInput(*v, why);
      if (!o.values) {
        err << "ovrilla-consent: " << why << "\n";
        return 2;
      }
    } else if (a == "--press") {
      auto v = value("an element");
      if (!v) return 2;
      // resolve() uses the first name of the path without a test, so an empty path is refused
      // here.
      if (v->empty()) {
        err << "--press needs an element\n";
        return 2;
      }
      o.steps.push_back({Step::Press, *v});
    } else if (a == "--answer") {
      auto name = value("a task and right or wrong");
      if (!name) return 2;
      auto which = value("right or wrong");
      if (!which) return 2;
      if (*which != "right" && *which != "wrong") {
        err << "--answer needs right or wrong, not " << *which << "\n";
        return 2;
      }
      o.steps.push_back({Step::Answer, *name, *which == "right"});
    } else if (a == "--parse") {
      auto v = value("a file");
      if (!v) return 2;
      o.steps.push_back({Step::Parse, *v});
    } else if (a == "--wait" || a == "--ticks") {
      auto v = value("a count");
      if (!v) return 2;
      int n = 0;
      if (!parseCount(*v, n)) {
        err << a << " needs a count from 0 to " << MAX_TICKS << ", not " << *v << "\n";
        return 2;
      }
      // --ticks is a setting: the last one given holds for all steps, including those before it on
      // the command line. --wait is a step and keeps its place among the others.
      if (a == "--ticks") o.ticks = n;
      else o.steps.push_back({Step::Wait, {}, true, n});
    } else if (a == "--popup-size") {
      auto v = value("a factor");
      if (!v) return 2;
      o.popupSize = consent::textToReal(*v);
      // The finite test is needed besides the comparison, because NaN <= 0 is false and NaN would
      // otherwise pass.
      if (!std::isfinite(o.popupSize) || o.popupSize <= 0) {
        err << "--popup-size needs a positive factor, not " << *v << "\n";
        return 2;
      }
    } else if (a == "--screen") {
      auto v = value("WIDTHxHEIGHT");
      if (!v) return 2;
      int w = 0, h = 0;
      // Both numbers have to fill their side of the first "x" completely. In "1280x768" it is at
      // 4, so the width must end at 4 and the height run from 5 to the end at 8. "1280x768x2"
      // fails because the height stops at the second "x", and "x768" because the width is empty.
      size_t x = v->find('x');
      bool ok = x != std::string::npos;
      if (ok) {
        auto [p1, e1] = std::from_chars(v->data(), v->data() + x, w);
        auto [p2, e2] = std::from_chars(v->data() + x + 1, v->data() + v->size(), h);
        ok = e1 == std::errc() && e2 == std::errc() && p1 == v->data() + x && p2 == v->data() + v->size() && w > 0 &&
             h > 0;
      }
      if (!ok) {
        err << "--screen needs WIDTHxHEIGHT in pixels, not " << *v << "\n";
        return 2;
      }
      o.screenW = w;
      o.screenH = h;
    } else if (a == "--read") {
      auto v = value("a word");
      if (!v) return 2;
      o.reads.push_back(*v);
    } else if (a == "--art") {
      auto v = value("a file");
      if (!v) return 2;
      o.art = *v;
    } else {
      err << "unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  std::string why;
  auto doc = readInput(args[1], why);
  if (!doc) {
    err << "ovrilla-consent: " << why << "\n";
    return 2;
  }
  // The file could be read but is of the wrong kind, so the code is 1 and not the 2 of an
  // unreadable file.
  if (!hasParameterOrGroup(*doc)) {
    err << "ovrilla-consent: " << args[1]
        << " is no definitions document: it has no name:'value' parameter and no popup_group\n";
    return 1;
  }
  // Resolved after all options are read, so an --art anywhere on the command line comes before the
  // other sources.
  o.art = artPath(o.art, defaultArt);
  // Session::tick() works on rt::Loop::current(), so the loop is created before either command
  // starts. It is destroyed after the command has returned, and so outlives the Session inside.
  rt::Loop loop(true);
  if (args[0] == "check") return check(*doc, o.art, out, err);
  return run(*doc, o, out, err);
}

}  // namespace ovrilla

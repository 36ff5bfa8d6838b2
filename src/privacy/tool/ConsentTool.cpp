/*
 * Runs a consent document against an in-memory host from the command line. runConsentTool reads
 * the arguments and the document, sets up the loop and hands over to check, which lists popups
 * with their elements and parameters, or to run, which plays ticks and presses and prints the
 * final state as JSON. Both drive a CtrlEU and put the log lines caught by a LogCapture into their
 * output. The exit code is 2 for bad arguments or unreadable input, 1 for a rejected element name
 * or a press on a missing element, and 0 otherwise.
 */
#include "privacy/tool/ConsentTool.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <sstream>

#include "privacy/script/CtrlEU.h"
#include "privacy/script/MemoryConsentHost.h"
#include "privacy/elements/PubElementFactory.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Event.h"
#include "runtime/json/Json.h"

namespace ovrilla {
namespace {

constexpr const char* kUsage =
    "usage: ovrilla-consent check DOC\n"
    "       ovrilla-consent run DOC [--values FILE] [--press ELEMENT]... [--ticks N]\n";

// nullopt means the file could not be opened; an empty file gives an empty text.
std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every log line while it lives.
struct LogCapture {
  // Declared before sink, whose callback appends to it, so that the list exists before the first
  // line can arrive.
  std::vector<std::string> lines;
  int sink = rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); });
  LogCapture() { rt::setLogToStderr(false); }
  ~LogCapture() {
    rt::removeLogSink(sink);
    rt::setLogToStderr(true);
  }
};

// The element classes the game shows; the interpreter takes any factory.
ElementFactory& elementFactory() {
  static PubElementFactory factory;
  return factory;
}

rt::json::Json toJson(const rt::Value& v) {
  if (v.isNone()) return nullptr;
  if (v.isBool()) return v.toBool();
  if (v.isInt()) return v.toInt();
  if (v.isReal()) return v.toReal();
  return v.toText();
}

rt::Value fromJson(const rt::json::Json& j) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  // Asked before is_number, which is true for integers too: 3 stays an integer and 3.0 becomes a
  // real.
  if (j.is_number_integer()) return j.get<int64_t>();
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) return j.get<std::string>();
  // Arrays and objects are kept as their JSON text.
  return j.dump();
}

// Pending loop work runs before each frame and once after the last, so n = 2 gives work, frame,
// work, frame, work, and n = 0 still runs the work once.
void tick(CtrlEU& ctrl, int n) {
  for (int i = 0; i < n; ++i) {
    rt::Loop::current().runPending();
    rt::Event e(rt::events::ENTER_FRAME);
    ctrl.dispatchEvent(e);
  }
  rt::Loop::current().runPending();
}

int check(const std::string& doc, std::ostream& out) {
  MemoryConsentHost host;
  // Made before the interpreter, so that lines logged while it is built and parses are caught too.
  LogCapture logs;
  auto ctrl = std::make_shared<CtrlEU>(host, elementFactory(), false);
  ctrl->parse(doc);
  int rejected = 0;
  for (const auto& [popup, body] : ctrl->popupGroup()) {
    out << "popup " << popup << "\n";
    for (const auto& [element, params] : CtrlEU::parseObj(body)) {
      auto kind = kindOfElementName(element);
      if (!kind) {
        ++rejected;
        out << "  element " << element << ": REJECTED, no element kind for its prefix\n";
        continue;
      }
      out << "  element " << element << " kind " << kindPrefix(*kind) << "\n";
      for (const auto& [name, value] : scanParameters(params)) out << "    " << name << " = '" << value << "'\n";
    }
    ctrl->gotoPopup(popup);  // building it tells what the interpreter refuses
  }
  for (const auto& l : logs.lines) out << "log " << l << "\n";
  out << rejected << " rejected name" << (rejected == 1 ? "" : "s") << "\n";
  // Only rejected names count; log lines from building the popups do not change the exit code.
  return rejected ? 1 : 0;
}

int run(const std::string& doc, const std::optional<std::string>& valuesText, const std::vector<std::string>& presses,
        int ticks, std::ostream& out, std::ostream& err) {
  MemoryConsentHost host;
  if (valuesText) {
    rt::json::ParseError why;
    auto values = rt::json::parseObject(*valuesText, "[consent]", &why);
    if (!values) {
      err << "ovrilla-consent: the values file is not a JSON object: " << why.message << "\n";
      return 2;
    }
    // Set before parse, so that the document is parsed with these values in place.
    for (auto& [k, v] : values->items()) host.setValue(k, fromJson(v));
  }
  LogCapture logs;
  auto ctrl = std::make_shared<CtrlEU>(host, elementFactory(), false);
  ctrl->parse(doc);
  // Ticks run once after parsing and again after each press: with --ticks 3 and two presses that
  // makes 9 frames.
  tick(*ctrl, ticks);
  int code = 0;
  for (const auto& name : presses) {
    // Looked up just before its press, because an earlier press may have changed which elements
    // exist. The cast also gives null for an element that is no PopupEfElement.
    auto el = std::dynamic_pointer_cast<PopupEfElement>(ctrl->element(name));
    if (!el) {
      err << "ovrilla-consent: no element " << name << " on the shown popup\n";
      code = 1;
      // Ends the presses but not the run: the state reached so far is still printed.
      break;
    }
    // Called directly, without sending a pointer event through the display objects.
    el->press();
    tick(*ctrl, ticks);
  }
  rt::json::Json result;
  result["values"] = rt::json::Json::object();
  for (const auto& [k, v] : host.values) result["values"][k] = toJson(host.getValue(k));
  result["closed"] = host.closed > 0;
  result["saves"] = host.saves;
  result["reports"] = host.reports;
  result["elements"] = rt::json::Json::array();
  for (const auto& name : ctrl->registeredNames()) {
    if (name == "this") continue;
    auto el = ctrl->element(name);
    if (!el) continue;
    rt::json::Json e;
    e["name"] = name;
    // A name without a known prefix gets no "kind" entry, and likewise a property below that reads
    // as nullopt is left out.
    if (auto kind = kindOfElementName(name)) e["kind"] = kindPrefix(*kind);
    for (const char* p : {"x", "y", "width", "height", "visible", "alpha", "scaleX", "scaleY"})
      if (auto v = el->readProperty(p)) e[p] = toJson(*v);
    result["elements"].push_back(e);
  }
  result["log"] = logs.lines;
  out << rt::json::write(result, 2) << "\n";
  return code;
}

}  // namespace

int runConsentTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2 || (args[0] != "check" && args[0] != "run")) {
    err << kUsage;
    return 2;
  }
  auto doc = readText(args[1]);
  if (!doc) {
    err << "ovrilla-consent: cannot read " << args[1] << "\n";
    return 2;
  }
  // Made ahead of both commands, because tick works on the current loop.
  rt::Loop loop(true);
  if (args[0] == "check") {
    if (args.size() != 2) {
      err << kUsage;
      return 2;
    }
    return check(*doc, out);
  }
  std::optional<std::string> values;
  std::vector<std::string> presses;
  int ticks = 1;
  for (size_t i = 2; i < args.size(); ++i) {
    // Each option takes a value, so one at the end of the line fails here before its name is
    // looked at.
    if (i + 1 >= args.size()) {
      err << args[i] << " needs a value\n" << kUsage;
      return 2;
    }
    const std::string& a = args[i];
    const std::string& v = args[++i];
    if (a == "--values") {
      values = readText(v);
      if (!values) {
        err << "ovrilla-consent: cannot read " << v << "\n";
        return 2;
      }
    } else if (a == "--press") {
      // Repeated presses add up in the order given, while a repeated --values or --ticks replaces
      // the earlier one.
      presses.push_back(v);
    } else if (a == "--ticks") {
      // from_chars stops at the first character that is no digit, so p must have reached the end:
      // "3x" stops at the "x" and is refused. A minus sign does parse, hence the separate test for
      // a negative count.
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), ticks);
      if (ec != std::errc() || p != v.data() + v.size() || ticks < 0) {
        err << "--ticks needs a count, not " << v << "\n";
        return 2;
      }
    } else {
      err << "unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  return run(*doc, values, presses, ticks, out, err);
}

}  // namespace ovrilla

/*
 * Runs the contract's lines one after another through a single Checker. line() settles the syntax,
 * where a fault throws and ends the whole run, then hands over to symbolExpect, label, child or
 * action. Those compare the line with the library and add at most one message, so unmet
 * expectations gather while the run goes on. pos_ and name_ carry the current line's position and
 * symbol, and have to be set before any of the four runs, because failure() builds its message
 * from them.
 */
#include "runtime/art/Contract.h"

#include <algorithm>
#include <optional>

#include "runtime/art/ArtLine.h"
#include "runtime/art/ChildPath.h"

namespace rt::art {
namespace {

// Serves messages and parsing alike: symbolExpect matches kind= against these words, so changing
// one changes what a contract may say.
const char* kindName(SymbolKind k) {
  switch (k) {
    case SymbolKind::Clip:
      return "clip";
    case SymbolKind::Shape:
      return "shape";
    case SymbolKind::Text:
      return "text";
    case SymbolKind::Bitmap:
      return "bitmap";
  }
  return "?";
}

std::string aKind(SymbolKind k) { return k == SymbolKind::Text ? "a text field" : std::string("a ") + kindName(k); }

std::string describe(const FrameAction& a) {
  std::string s = a.verb;
  for (const auto& arg : a.args) s += " " + arg;
  return s;
}

class Checker {
 public:
  Checker(const Library& lib, std::vector<std::string>& out) : lib_(lib), out_(out) {}

  void line(ArtLine& line) {
    const auto w0 = line.tokens().front();
    if (w0.isAttr || w0.value != "expect") line.fail("a contract line starts with expect");
    if (line.tokens().size() < 2 || line.tokens()[1].isAttr)
      line.fail("write: expect SYMBOL [frames=N] | label NAME | child PATH | action FRAME VERB [ARG...]");
    const std::string& name = line.tokens()[1].value;
    // Stays empty when the third token is an attribute, so `expect Fish frames=20` is about the
    // symbol itself.
    std::string form = line.tokens().size() > 2 && !line.tokens()[2].isAttr ? line.tokens()[2].value : "";
    pos_ = line.pos();
    name_ = name;
    // Has to come before expectAttrs, which would take an action argument such as x=3 for an
    // attribute of the contract line.
    if (form == "action") return action(line);  // arguments are taken as written
    if (form.empty())
      line.expectAttrs({"frames", "kind"});
    else
      line.expectAttrs({"frame"});
    auto w = line.words();
    std::optional<int> frame;
    if (auto v = line.attr("frame")) {
      frame = line.toInt(*v, "frame");
      if (*frame < 1) line.fail("frame=" + *v + " is below 1");
    }
    if (form.empty()) return symbolExpect(line);
    if (form != "label" && form != "child")
      line.fail("unknown expectation " + quote(form) + " (use frames=N, kind=, label, child or action)");
    if (w.size() != 4)
      line.fail("write: expect SYMBOL " + form + " " + (form == "child" ? "PATH" : "NAME") + " [frame=N]");
    if (form == "label") return label(w[3], frame);
    if (!isChildPath(w[3])) line.fail("bad child path " + quote(w[3]) + " (names joined by dots)");
    // 0 stands for any frame; it cannot clash with a written frame=, since values below 1 were
    // refused above.
    return child(w[3], frame.value_or(0));
  }

 private:
  void failure(const std::string& what) { out_.push_back(pos_.str() + ": " + name_ + ": " + what); }

  // Reports the failure itself before returning null, so a caller just returns and adds no second
  // message.
  const Symbol* clip() {
    const Symbol* s = lib_.find(name_);
    if (!s)
      failure("no such symbol");
    else if (s->kind != SymbolKind::Clip)
      failure("is " + aKind(s->kind) + ", not a clip");
    else
      return s;
    return nullptr;
  }

  void symbolExpect(ArtLine& line) {
    if (line.words().size() != 2) line.fail("write: expect SYMBOL [frames=N] [kind=clip|shape|text|bitmap]");
    std::optional<int> frames;
    if (auto v = line.attr("frames")) frames = line.toInt(*v, "frames");
    std::optional<SymbolKind> kind;
    if (auto v = line.attr("kind")) {
      for (SymbolKind k : {SymbolKind::Clip, SymbolKind::Shape, SymbolKind::Text, SymbolKind::Bitmap})
        if (*v == kindName(k)) kind = k;
      if (!kind) line.fail("unknown kind " + quote(*v) + " (use clip, shape, text or bitmap)");
    }
    // Lookup waits until the attributes are parsed, so a misspelt kind throws even when the symbol
    // is missing too.
    const Symbol* s = lib_.find(name_);
    if (!s) return failure("no such symbol");
    if (kind && *kind != s->kind) return failure("is " + aKind(s->kind) + ", expected " + aKind(*kind));
    if (!frames) return;
    if (s->kind != SymbolKind::Clip) return failure("is " + aKind(s->kind) + ", not a clip");
    if (s->frameCount != *frames)
      failure("has " + std::to_string(s->frameCount) + " frames, expected " + std::to_string(*frames));
  }

  void label(const std::string& label, std::optional<int> frame) {
    const Symbol* s = clip();
    if (!s) return;
    auto it = s->labels.find(label);
    if (it == s->labels.end()) return failure("no label " + label);
    if (frame && it->second != *frame)
      failure("label " + label + " is on frame " + std::to_string(it->second) + ", expected frame " +
              std::to_string(*frame));
  }

  void child(const std::string& path, int frame) {
    const Symbol* s = clip();
    if (!s) return;
    PathMatch m = findChildPath(lib_, *s, path, frame);
    if (m.found()) return;
    std::string where = frame > 0 ? "on frame " + std::to_string(frame) : "on any frame";
    std::string msg = "no child " + path + " " + where;
    if (!m.reached.empty()) msg += " (" + m.why + ")";
    failure(msg);
  }

  void action(ArtLine& line) {
    std::vector<std::string> w;
    // Puts key=value tokens back together as plain words. `expect Fish action 12 call fishCaught`
    // gives w[3] = "12", w[4] = "call" and the one wanted argument "fishCaught".
    for (const auto& t : line.tokens()) w.push_back(t.isAttr ? t.key + "=" + t.value : t.value);
    if (w.size() < 5) line.fail("write: expect SYMBOL action FRAME VERB [ARG...]");
    const Symbol* s = clip();
    if (!s) return;
    const std::string& at = w[3];
    std::vector<std::string> want(w.begin() + 5, w.end());
    // Used for its verb and by describe(); the frame 0 in it is not compared with anything.
    FrameAction wanted{0, w[4], want, {}};
    int frame = 0;
    if (isAllDigits(at)) {
      frame = line.toInt(at, "frame");
    } else {
      auto it = s->labels.find(at);
      if (it == s->labels.end())
        return failure("no action '" + describe(wanted) + "' on frame " + at + " (no label " + at + ")");
      frame = it->second;
    }
    std::string there;
    for (const FrameAction& a : s->actions) {
      if (a.frame != frame) continue;
      // The wanted arguments need only be the first ones: `call fishCaught` is met by `call
      // fishCaught 3`, and a bare verb by any arguments. The size test comes first to keep
      // std::equal from reading past the end of a.args.
      if (a.verb == wanted.verb && a.args.size() >= want.size() && std::equal(want.begin(), want.end(), a.args.begin()))
        return;
      there += (there.empty() ? "" : "; ") + describe(a);
    }
    failure("no action '" + describe(wanted) + "' on frame " + at +
            (there.empty() ? " (none there)" : " (there: " + there + ")"));
  }

  const Library& lib_;
  std::vector<std::string>& out_;
  SourcePos pos_;
  std::string name_;
};

}  // namespace

std::vector<std::string> checkContract(const Library& lib, std::string_view contract, const std::string& fileName) {
  std::vector<std::string> out;
  Checker c(lib, out);
  forEachLine(contract, fileName, [&](std::string_view raw, const SourcePos& pos) {
    ArtLine line(raw, pos);
    // line() takes the front token without looking whether there is one, so empty lines must stop
    // here.
    if (!line.empty()) c.line(line);
  });
  return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace rt::art

/*
 * Fills a Symbol from the lines of its block and checks it in two stages. line() sends each line
 * to its handler, which checks what that line alone can show and stores labels and children at
 * once, while actions wait in actions_ because they may name a label written further down. A key
 * line changes the child added last, so the order of lines matters. finish() comes after the last
 * line: it resolves the waiting actions, checks jumps, tweens and overlaps, and sorts the results.
 */
#include "runtime/art/ClipReader.h"

#include <algorithm>
#include <map>

#include "runtime/art/ActionVerbs.h"

namespace rt::art {
namespace {

// Shared by child and key lines, since a child line also describes its first keyframe.
const std::vector<std::string_view> kTransformKeys = {"x", "y", "sx", "sy", "scale", "r", "a", "tween"};
const std::vector<std::string_view> kTransformFlags = {"hidden", "visible"};

// Leaves e and tween untouched when the name is unknown. The name "none" is valid and turns
// tweening off.
bool parseEase(std::string_view s, Ease& e, bool& tween) {
  static const std::pair<std::string_view, Ease> names[] = {
      {"linear", Ease::Linear},   {"quintOut", Ease::QuintOut},   {"quadIn", Ease::QuadIn},
      {"quadOut", Ease::QuadOut}, {"quadInOut", Ease::QuadInOut}, {"sineInOut", Ease::SineInOut},
  };
  if (s == "none") {
    tween = false;
    e = Ease::Linear;
    return true;
  }
  for (auto& [n, v] : names)
    if (n == s) {
      tween = true;
      e = v;
      return true;
    }
  return false;
}

std::string frames(const Placement& p) {
  return p.firstFrame == p.lastFrame ? "frame " + std::to_string(p.firstFrame)
                                     : "frames " + std::to_string(p.firstFrame) + "-" + std::to_string(p.lastFrame);
}

// Gives messages something to call a child without an instance name, such as "the unnamed Fish".
std::string childName(const Placement& p) { return p.name.empty() ? "the unnamed " + p.symbol : p.name; }

}  // namespace

ClipReader::ClipReader(Symbol& sym, int first, int last) : sym_(sym), first_(first), last_(last) {
  // Starts above the deepest-numbered child already there, so added children without a depth end
  // up in front.
  for (const Placement& p : sym_.children) nextDepth_ = std::max(nextDepth_, p.depth + 1);
}

bool ClipReader::handles(std::string_view d) { return d == "label" || d == "child" || d == "key" || d == "action"; }

// The line must have a token, and handles() must have accepted the first one: any other word would
// fall through to action().
void ClipReader::line(ArtLine& line) {
  const std::string d = line.tokens().front().value;
  if (d == "label")
    label(line);
  else if (d == "child")
    child(line);
  else if (d == "key")
    key(line);
  else
    action(line);
}

int ClipReader::frameNumber(const ArtLine& line, const std::string& text, std::string_view what) const {
  // Tested before toInt so that a label or a signed number gets this message instead of a range
  // error.
  if (!isAllDigits(text)) line.fail("bad frame number " + quote(text) + " for " + std::string(what));
  int f = line.toInt(text, what);
  if (f < 1 || f > sym_.frameCount)
    line.fail(std::string(what) + " frame " + text + " is outside " + sym_.name + "'s frames 1-" +
              std::to_string(sym_.frameCount));
  return f;
}

// label FRAME NAME
void ClipReader::label(ArtLine& line) {
  // Takes no attributes at all, so any key=value on a label line is an error.
  line.expectAttrs({});
  auto w = line.words();
  if (w.size() != 3) line.fail("write a label as: label FRAME NAME");
  int f = frameNumber(line, w[1], "label");
  const std::string& name = w[2];
  // An identifier cannot start with a digit, which is what lets resolveFrame tell a label from a
  // frame number.
  if (!isIdentifier(name))
    line.fail("bad label name " + quote(name) + " (letters, digits and _, not starting with a digit)");
  if (auto it = sym_.labels.find(name); it != sym_.labels.end())
    line.fail("label " + name + " is already on frame " + std::to_string(it->second) + " of " + sym_.name);
  // Labels are one to one with frames: a name is used once, and a frame carries at most one.
  for (auto& [other, of] : sym_.labels)
    if (of == f) line.fail("frame " + std::to_string(f) + " of " + sym_.name + " already has label " + other);
  sym_.labels[name] = f;
}

// Overwrites only the values the line gives and keeps the rest of k.transform, so the caller
// chooses the starting values: defaults for a child, the previous key for a later key.
void ClipReader::readTransform(ArtLine& line, Keyframe& k) const {
  Transform& t = k.transform;
  if (auto v = line.attrValue("x")) t.x = line.toNumber(*v, "x");
  if (auto v = line.attrValue("y")) t.y = line.toNumber(*v, "y");
  if (auto v = line.attrValue("scale")) {
    // Without this check sx or sy would silently win, because they are applied after scale.
    if (line.has("sx") || line.has("sy")) line.fail("give either scale or sx/sy, not both");
    t.scaleX = t.scaleY = line.toNumber(*v, "scale");
  }
  if (auto v = line.attrValue("sx")) t.scaleX = line.toNumber(*v, "sx");
  if (auto v = line.attrValue("sy")) t.scaleY = line.toNumber(*v, "sy");
  if (auto v = line.attrValue("r")) t.rotation = line.toNumber(*v, "r");
  if (auto v = line.attrValue("a")) {
    t.alpha = line.toNumber(*v, "a");
    if (t.alpha < 0 || t.alpha > 1) line.fail("alpha " + *v + " is outside 0-1");
  }
  if (line.flag("hidden") && line.flag("visible")) line.fail("a key cannot be both hidden and visible");
  if (line.flag("hidden")) t.visible = false;
  // Needed because hidden carries over from the key before; a later key has to be able to show the
  // child again.
  if (line.flag("visible")) t.visible = true;
  // Tweening does not carry over like the transform: each line that wants it must say so.
  k.tween = false;
  if (auto v = line.attrValue("tween"))
    if (!parseEase(*v, k.ease, k.tween))
      line.fail("unknown tween " + quote(*v) +
                " (use none, linear, quintOut, quadIn, quadOut, quadInOut or sineInOut)");
}

// child SYMBOL [name=N] [depth=D] [frames=A-B] [transform of the first key]
void ClipReader::child(ArtLine& line) {
  // Built once, on the first child line: the child's own keys plus the transform keys.
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> k = {"name", "depth", "frames"};
    k.insert(k.end(), kTransformKeys.begin(), kTransformKeys.end());
    return k;
  }();
  line.expectAttrs(keys, kTransformFlags);
  auto w = line.words();
  if (w.size() != 2) line.fail("write a child as: child SYMBOL name=NAME frames=A-B ...");
  if (!isIdentifier(w[1])) line.fail("bad symbol name " + quote(w[1]));
  Placement p;
  p.symbol = w[1];
  p.pos = line.pos();
  if (auto v = line.attrValue("name")) {
    if (!isIdentifier(*v))
      line.fail("bad instance name " + quote(*v) + " (letters, digits and _, not starting with a digit)");
    p.name = *v;
  }
  if (auto v = line.attrValue("depth")) {
    p.depth = line.toInt(*v, "depth");
    if (p.depth < 0) line.fail("depth " + *v + " is below 0");
  } else {
    // With no depth given, the child goes in front of those so far. Starting from an empty clip,
    // children written with no depth, depth=5 and no depth get 1, 5 and 6.
    p.depth = nextDepth_;
  }
  // The max keeps a low explicit depth from pulling the counter back: depth=2 after 5 leaves the
  // next one at 6.
  nextDepth_ = std::max(nextDepth_, p.depth + 1);
  p.firstFrame = first_;
  p.lastFrame = last_;
  if (auto v = line.attrValue("frames")) {
    auto [a, b] = line.toRange(*v, "frames");
    // Checked before the narrower range so that a frame the clip does not have gets its own
    // message.
    if (b > sym_.frameCount)
      line.fail("child frames " + *v + " go past " + sym_.name + "'s " + std::to_string(sym_.frameCount) + " frames");
    if (a < first_ || b > last_)
      line.fail("child frames " + *v + " are outside the extended frames " + std::to_string(first_) + "-" +
                std::to_string(last_) + " of " + sym_.name);
    p.firstFrame = a;
    p.lastFrame = b;
  }
  Keyframe k;
  // Every child starts with a key on its first frame, so key() can rely on front() and back() of
  // the list.
  k.frame = p.firstFrame;
  readTransform(line, k);
  p.keys.push_back(k);
  sym_.children.push_back(std::move(p));
  // Lets one key line restate the first frame of this new child.
  childKeyed_ = false;
}

// key FRAME [transform]: values not given carry over from the key before.
void ClipReader::key(ArtLine& line) {
  line.expectAttrs(kTransformKeys, kTransformFlags);
  auto w = line.words();
  if (w.size() != 2) line.fail("write a keyframe as: key FRAME x=.. y=.. ...");
  if (sym_.children.empty()) line.fail("a key line must follow the child line it belongs to");
  Placement& p = sym_.children.back();
  int f = frameNumber(line, w[1], "key");
  if (f < p.firstFrame || f > p.lastFrame)
    line.fail("keyframe " + std::to_string(f) + " is outside " + childName(p) + "'s " + frames(p));
  // Changes the existing first key instead of adding a second one on the same frame. It works once
  // and only before other keys; after that the order check below refuses the first frame.
  if (f == p.firstFrame && !childKeyed_) {
    // The first key may restate the child's first frame.
    Keyframe& k = p.keys.front();
    readTransform(line, k);
  } else {
    const Keyframe& prev = p.keys.back();
    if (f <= prev.frame)
      line.fail("keyframe " + std::to_string(f) + " of " + childName(p) + " comes after keyframe " +
                std::to_string(prev.frame) + " (keys go in frame order)");
    Keyframe k;
    k.frame = f;
    // Copying first gives the carry-over: after x=100 y=50, a key with only y=80 ends up at x=100
    // y=80.
    k.transform = prev.transform;
    readTransform(line, k);
    p.keys.push_back(k);
  }
  childKeyed_ = true;
}

// action FRAME|LABEL VERB [ARG...]
void ClipReader::action(ArtLine& line) {
  std::vector<std::string> args;
  // An argument that looks like key=value was split by ArtLine, so it is joined again here.
  // args[0] is the word action, args[1] the frame, args[2] the verb, and the verb's own arguments
  // start at 3.
  for (const auto& t : line.tokens()) args.push_back(t.isAttr ? t.key + "=" + t.value : t.value);
  if (args.size() < 3) line.fail("write an action as: action FRAME VERB [ARG...]");
  const std::string& verb = args[2];
  const VerbInfo* info = findVerb(verb);
  if (!info) line.fail("unknown action " + quote(verb) + " (known: " + knownVerbs() + ")");
  const size_t given = args.size() - 3;
  // Too few is always an error; too many only when the verb does not allow extra arguments.
  if (given < info->args.size() || (given > info->args.size() && !info->moreArgs))
    line.fail(verb + " takes " + std::to_string(info->args.size()) + " argument" + (info->args.size() == 1 ? "" : "s") +
              ", not " + std::to_string(given) + " (write: action FRAME " + usage(*info) + ")");
  // Covers the required arguments only; extra ones are stored as written.
  for (size_t i = 0; i < info->args.size(); ++i) {
    const std::string& a = args[3 + i];
    switch (info->args[i]) {
      case ArgKind::Name:
        if (!isIdentifier(a)) line.fail(verb + ": bad name " + quote(a));
        break;
      case ArgKind::Child:
        if (!isChildPath(a)) line.fail(verb + ": bad child path " + quote(a));
        break;
      // Only the form is checked here, since the label may be defined by a later line. finish()
      // looks up the targets of gotoAndStop and gotoAndPlay.
      case ArgKind::Frame:
      case ArgKind::ChildFrame:
        if (!isAllDigits(a) && !isIdentifier(a)) line.fail(verb + ": bad frame or label " + quote(a));
        break;
      case ArgKind::Any:
        break;
    }
  }
  PendingAction pa;
  pa.frame = args[1];
  pa.action.verb = verb;
  pa.action.args.assign(args.begin() + 3, args.end());
  pa.action.pos = line.pos();
  if (!isAllDigits(pa.frame) && !isIdentifier(pa.frame)) line.fail("bad frame or label " + quote(pa.frame));
  actions_.push_back(std::move(pa));
}

// Works from a stored position because the line itself is gone by the time finish() runs.
int ClipReader::resolveFrame(const SourcePos& pos, const std::string& s, std::string_view what) const {
  if (isAllDigits(s)) {
    // An empty line made only to borrow toInt, so that an overflowing number is reported at the
    // action's position.
    ArtLine at("", pos);
    int f = at.toInt(s, what);
    if (f < 1 || f > sym_.frameCount)
      throw ArtError(pos, std::string(what) + " frame " + s + " is outside " + sym_.name + "'s frames 1-" +
                              std::to_string(sym_.frameCount));
    return f;
  }
  auto it = sym_.labels.find(s);
  if (it == sym_.labels.end()) throw ArtError(pos, std::string(what) + ": " + sym_.name + " has no label " + s);
  return it->second;
}

// A jump runs the actions of the frame it lands on at once, so frames whose
// first jump leads back round to themselves would never stop.
void ClipReader::checkJumps() const {
  std::map<int, std::pair<int, const FrameAction*>> jump;
  // Keeps the first jump of each frame in list order, so finish() must have sorted the actions
  // first without disturbing the order within a frame.
  for (const FrameAction& a : sym_.actions)
    if ((a.verb == "gotoAndStop" || a.verb == "gotoAndPlay") && !jump.count(a.frame))
      jump[a.frame] = {resolveFrame(a.pos, a.args[0], a.verb), &a};
  for (const auto& [start, first] : jump) {
    // Follows the jumps from each starting frame. With 1 jumping to 5 and 5 to 1, the trail grows
    // to 1, 5 and the next target is 1 again, reported as 1 > 5 > 1. A frame that jumps to itself
    // is caught on the first pass.
    std::vector<int> trail = {start};
    int f = first.first;
    while (true) {
      if (std::find(trail.begin(), trail.end(), f) != trail.end()) {
        std::string chain;
        for (int t : trail) chain += std::to_string(t) + " > ";
        throw ArtError(first.second->pos,
                       "the frame actions of " + sym_.name + " jump round in a circle: " + chain + std::to_string(f));
      }
      auto it = jump.find(f);
      // Landing on a frame without a jump ends the chain. Otherwise each pass adds a new frame to
      // the trail, so the loop must end.
      if (it == jump.end()) break;
      trail.push_back(f);
      f = it->second.first;
    }
  }
}

void ClipReader::finish() {
  for (auto& pa : actions_) {
    pa.action.frame = resolveFrame(pa.action.pos, pa.frame, "action");
    // The result is dropped; the call is there to throw if the target does not exist. The argument
    // stays as text.
    if (pa.action.verb == "gotoAndStop" || pa.action.verb == "gotoAndPlay")
      resolveFrame(pa.action.pos, pa.action.args[0], pa.action.verb);
    sym_.actions.push_back(std::move(pa.action));
  }
  actions_.clear();
  // Stable, so actions on the same frame keep the order they were written in.
  std::stable_sort(sym_.actions.begin(), sym_.actions.end(),
                   [](const FrameAction& a, const FrameAction& b) { return a.frame < b.frame; });
  checkJumps();

  auto& kids = sym_.children;
  for (const Placement& p : kids) {
    // A tween runs towards the next key, so the last key cannot have one.
    if (p.keys.size() > 0 && p.keys.back().tween)
      throw ArtError(p.pos, "the last keyframe of " + childName(p) + " has a tween that leads nowhere");
  }
  // Compares every pair before sorting, so b is the child added later and the error points at its
  // line.
  for (size_t i = 0; i < kids.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      const Placement &a = kids[j], &b = kids[i];
      // Children that never share a frame may reuse a depth or a name.
      if (b.firstFrame > a.lastFrame || a.firstFrame > b.lastFrame) continue;
      // The first shared frame: ranges 1-10 and 8-20 meet at 8.
      const int f = std::max(a.firstFrame, b.firstFrame);
      if (a.depth == b.depth)
        throw ArtError(b.pos, "depth " + std::to_string(b.depth) + " is already taken on frame " + std::to_string(f) +
                                  " by " + childName(a) + " (line " + std::to_string(a.pos.line) + ")");
      if (!a.name.empty() && a.name == b.name)
        throw ArtError(b.pos, "two children named " + b.name + " on frame " + std::to_string(f) + " (lines " +
                                  std::to_string(a.pos.line) + " and " + std::to_string(b.pos.line) + ")");
    }
  // Has to come last, since key() finds its child at the back of the list. Children of equal depth
  // no longer overlap at this point, so their first frames put them in time order.
  std::stable_sort(kids.begin(), kids.end(), [](const Placement& a, const Placement& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.firstFrame < b.firstFrame;
  });
}

}  // namespace rt::art

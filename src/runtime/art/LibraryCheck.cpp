/*
 * Makes three passes over a finished library: placements against a name index, then a walk through
 * nested clips, then the child arguments of frame actions. The order counts, because the walk
 * silently skips names it cannot find and relies on the first pass having thrown for them. The
 * index borrows its names and symbols from the library, which must not change while the checks
 * run.
 */
#include "runtime/art/LibraryCheck.h"

#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/art/ActionVerbs.h"
#include "runtime/art/ArtError.h"
#include "runtime/art/ArtLine.h"
#include "runtime/art/ChildPath.h"

namespace rt::art {
namespace {

// The symbols by name, looked up once per placement by the checks below.
using Index = std::unordered_map<std::string_view, const Symbol*>;

const Symbol* find(const Index& index, const std::string& name) {
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

void checkChildren(const Index& index, const Symbol& s) {
  for (const Placement& p : s.children)
    if (!find(index, p.symbol))
      throw ArtError(p.pos,
                     s.name + " places unknown symbol " + p.symbol + (p.name.empty() ? "" : " (as " + p.name + ")"));
}

// Depth-first walk; `trail` holds the names of the clips being visited.
void checkCycles(const Index& index, const Symbol& s, std::unordered_map<const Symbol*, int>& state,
                 std::vector<std::string>& trail) {
  // 1 means the clip is on the current trail, 2 that everything below it is done, and 0, which the
  // map gives a new key, that it was not met yet. Meeting a 1 again is a cycle.
  state[&s] = 1;
  trail.push_back(s.name);
  for (const Placement& p : s.children) {
    const Symbol* c = find(index, p.symbol);
    if (!c || c->kind != SymbolKind::Clip) continue;
    int st = state[c];
    if (st == 2) continue;
    if (st == 1) {
      // Starts at the repeated clip and leaves out what led there: with the trail Top, A, B and B
      // placing A, the text is "A > B > A".
      std::string chain;
      bool on = false;
      for (const std::string& t : trail) {
        on = on || t == c->name;
        if (on) chain += t + " > ";
      }
      throw ArtError(p.pos, c->name + " contains itself: " + chain + c->name);
    }
    checkCycles(index, *c, state, trail);
  }
  trail.pop_back();
  // Lets a clip placed in many spots be walked just once.
  state[&s] = 2;
}

bool frameIn(const Symbol& s, const std::string& frameOrLabel) {
  if (s.kind != SymbolKind::Clip) return false;
  if (isAllDigits(frameOrLabel)) {
    // More than six digits counts as out of range, which keeps std::stol from throwing on a huge
    // number.
    long f = frameOrLabel.size() > 6 ? -1 : std::stol(frameOrLabel);
    return f >= 1 && f <= s.frameCount;
  }
  return s.labels.count(frameOrLabel) > 0;
}

void checkActions(const Library& lib, const Symbol& s) {
  for (const FrameAction& a : s.actions) {
    const VerbInfo* v = findVerb(a.verb);
    if (!v) continue;
    for (size_t i = 0; i < v->args.size() && i < a.args.size(); ++i) {
      if (v->args[i] != ArgKind::Child) continue;
      PathMatch m = findChildPath(lib, s, a.args[i], a.frame);
      if (!m.found()) {
        if (m.reached.empty()) throw ArtError(a.pos, a.verb + ": " + m.why + " of " + s.name);
        throw ArtError(a.pos, a.verb + ": no child " + a.args[i] + " in " + s.name + " (" + m.why + ")");
      }
      if (a.verb == "text") {
        bool field = false;
        // A path may end in several symbols; one text field among them is enough, as is one clip
        // with the frame below.
        for (const Symbol* e : m.ends) field |= e->kind == SymbolKind::Text;
        if (!field) throw ArtError(a.pos, "text: " + a.args[i] + " is not a text field");
      }
      if (i + 1 < v->args.size() && v->args[i + 1] == ArgKind::ChildFrame && i + 1 < a.args.size()) {
        const std::string& f = a.args[i + 1];
        bool ok = false;
        for (const Symbol* e : m.ends) ok |= frameIn(*e, f);
        if (!ok)
          throw ArtError(a.pos,
                         a.verb + ": " + a.args[i] + " (" + m.ends.front()->name + ") has no frame or label " + f);
      }
    }
  }
}

}  // namespace

void checkLibrary(const Library& lib) {
  Index index;
  index.reserve(lib.symbols.size());
  for (const auto& [name, s] : lib.symbols) index.emplace(name, &s);
  for (const auto& [name, s] : lib.symbols) checkChildren(index, s);
  std::unordered_map<const Symbol*, int> state;
  for (const auto& [name, s] : lib.symbols) {
    // Starts from every clip not yet done, since a clip need not be placed by another one.
    if (s.kind != SymbolKind::Clip || state[&s] == 2) continue;
    std::vector<std::string> trail;
    checkCycles(index, s, state, trail);
  }
  for (const auto& [name, s] : lib.symbols) checkActions(lib, s);
}

}  // namespace rt::art

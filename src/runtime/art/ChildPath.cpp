/*
 * Resolves a dotted path one name at a time, carrying a set of symbols rather than a single one.
 * Each name replaces the set with the matching children of its members; if none match, the search
 * ends with a message built from the last set reached.
 */
#include "runtime/art/ChildPath.h"

#include <algorithm>

namespace rt::art {
namespace {

// Keeps empty pieces and returns at least one, so an empty path is looked up as one empty name and
// fails.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t dot = path.find('.', start);
    out.emplace_back(path.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

const char* kindName(SymbolKind k) {
  switch (k) {
    case SymbolKind::Clip:
      return "clip";
    case SymbolKind::Shape:
      return "shape";
    case SymbolKind::Text:
      return "text field";
    case SymbolKind::Bitmap:
      return "bitmap";
  }
  return "symbol";
}

}  // namespace

PathMatch findChildPath(const Library& lib, const Symbol& from, std::string_view path, int frame) {
  PathMatch m;
  const auto names = split(path);
  // The symbols reached so far; the path may branch where a name is placed
  // as different symbols on different frames.
  std::vector<const Symbol*> at = {&from};
  std::string reached;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    std::vector<const Symbol*> next;
    for (const Symbol* s : at)
      for (const Placement& p : s->children) {
        if (p.name.empty() || p.name != name) continue;  // unnamed children cannot be reached
        // Only the first name is tied to the frame; deeper clips may be on any frame of their own.
        if (i == 0 && frame > 0 && (frame < p.firstFrame || frame > p.lastFrame)) continue;
        const Symbol* child = lib.find(p.symbol);
        // The same symbol placed on several frame ranges is kept once, so the set does not grow
        // with repeated placements and the message does not repeat it.
        if (child && std::find(next.begin(), next.end(), child) == next.end()) next.push_back(child);
      }
    if (next.empty()) {
      m.reached = reached;
      if (i == 0) {
        m.why = "no child " + name + (frame > 0 ? " on frame " + std::to_string(frame) : "");
      } else {
        // Lists the alternatives, for example "a Panel or the text field Title".
        std::string what;
        for (const Symbol* s : at)
          what += (what.empty() ? "" : " or ") + std::string(s->kind == SymbolKind::Clip ? "a " : "the ") +
                  (s->kind == SymbolKind::Clip ? s->name : std::string(kindName(s->kind)) + " " + s->name);
        m.why = reached + " is " + what + ", which has no child " + name;
      }
      return m;
    }
    reached += (reached.empty() ? "" : ".") + name;
    at = std::move(next);
  }
  m.ends = std::move(at);
  return m;
}

}  // namespace rt::art

/*
 * Holds the table of action verbs with the kinds of argument each takes, and derives lookup, the
 * list of names and usage texts from it, so a verb added to the table shows up in all three.
 */
#include "runtime/art/ActionVerbs.h"

namespace rt::art {
namespace {

const std::vector<VerbInfo>& table() {
  static const std::vector<VerbInfo> verbs = {
      {"stop", {}},
      {"play", {}},
      {"gotoAndStop", {ArgKind::Frame}},
      {"gotoAndPlay", {ArgKind::Frame}},
      {"sound", {ArgKind::Name}},
      {"call", {ArgKind::Name}, true},
      {"text", {ArgKind::Child, ArgKind::Name}},
      {"button", {ArgKind::Child}},
      {"hide", {ArgKind::Child}},
      {"childFrame", {ArgKind::Child, ArgKind::ChildFrame}},
  };
  return verbs;
}

const char* argName(ArgKind k) {
  switch (k) {
    case ArgKind::Frame:
      return "FRAME|LABEL";
    case ArgKind::Name:
      return "NAME";
    case ArgKind::Child:
      return "CHILD";
    case ArgKind::ChildFrame:
      return "FRAME|LABEL";
    case ArgKind::Any:
      return "ARG";
  }
  return "ARG";
}

}  // namespace

// The match is exact. The pointer leads into the static table, so callers need not free or copy
// it.
const VerbInfo* findVerb(std::string_view verb) {
  for (const auto& v : table())
    if (v.verb == verb) return &v;
  return nullptr;
}

std::string knownVerbs() {
  std::string s;
  for (const auto& v : table()) s += (s.empty() ? "" : ", ") + std::string(v.verb);
  return s;
}

// Gives "childFrame CHILD FRAME|LABEL" for childFrame, and "call NAME [ARG...]" for call, whose
// moreArgs is set.
std::string usage(const VerbInfo& v) {
  std::string s(v.verb);
  for (ArgKind k : v.args) s += std::string(" ") + argName(k);
  if (v.moreArgs) s += " [ARG...]";
  return s;
}

}  // namespace rt::art

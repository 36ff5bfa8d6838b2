#pragma once
// The frame-action verbs the art may use and the arguments each takes. The
// library reader checks every action against this table; the behaviour
// engine interprets them.
//
//   stop                        play
//   gotoAndStop FRAME|LABEL     gotoAndPlay FRAME|LABEL
//   sound NAME                  call STEP [ARG...]
//   text FIELD KEY              button CHILD
//   hide CHILD                  childFrame CHILD FRAME|LABEL
#include <string>
#include <string_view>
#include <vector>

namespace rt::art {

// What one argument position holds, so the reader can check it.
enum class ArgKind {
  Frame,      // a frame number or a label of the clip itself
  Name,       // an identifier (sound, step or text key)
  Child,      // a child instance name, or a dotted path starting at one
  ChildFrame, // a frame number or label of the child named before it
  Any,        // anything (extra arguments of call)
};

struct VerbInfo {
  std::string_view verb;
  std::vector<ArgKind> args;  // required arguments, in order
  bool moreArgs = false;      // further arguments of any kind may follow
};

// The verb's entry, or nullptr for a verb the engine does not know.
const VerbInfo* findVerb(std::string_view verb);
// "stop, play, ..." for messages.
std::string knownVerbs();
// "gotoAndStop FRAME|LABEL" for messages.
std::string usage(const VerbInfo& v);

}  // namespace rt::art

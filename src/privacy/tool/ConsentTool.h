#pragma once
// The command line for the people who write definitions documents:
//
//   ovrilla-consent check DOC
//       every popup, element, kind and parameter of the document, every name
//       the interpreter would reject, and the interpreter's own log lines
//   ovrilla-consent run DOC [--values FILE] [--press ELEMENT]... [--ticks N]
//       runs the document headless against a fresh store (FILE: a JSON object
//       of global values to start from), presses the named elements in order
//       with N ticks after each (and N at the start; 30 a second), and prints
//       the global values and the shown popup's elements as JSON
//
// Exit codes: 0 done, 1 the document has rejected names (check) or the run
// could not press an element, 2 bad arguments or unreadable files.
#include <ostream>
#include <string>
#include <vector>

namespace ovrilla {

int runConsentTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ovrilla

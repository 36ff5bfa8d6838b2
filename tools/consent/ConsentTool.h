#pragma once
// The command line for the people who write definitions documents:
//
//   ovrilla-consent check DOC [--art FILE]
//       every popup, element, kind and parameter of the document, every name
//       the interpreter would reject, every unclosed brace or quote, and the
//       interpreter's own log lines
//   ovrilla-consent run DOC [options] [steps]
//       runs the document headless on a 1280 x 768 stage against a fresh
//       store, then the steps in the order given, and prints the global
//       values, the controller and the shown popup's elements as JSON
//
// `ovrilla-consent --help` lists the options, the steps and the output.
//
// Exit codes: 0 done; 1 the document has rejected names or unclosed braces
// or quotes, is no definitions document at all, or a step could not be
// done; 2 bad arguments or unreadable, oversized or broken input files.
#include <ostream>
#include <string>
#include <vector>

namespace ovrilla {

// The consent art used when neither --art nor OVRILLA_CONSENT_ART names one
// (the executable passes the game's own).
int runConsentTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::string& defaultArt = "");

}  // namespace ovrilla

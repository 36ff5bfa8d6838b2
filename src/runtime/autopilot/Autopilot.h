#pragma once
// The whole of `ovrilla --headless --script FILE`: read the script, log every
// error in it, run it against the game and log the outcome. The return value
// is the exit code of the program.
//
//   int code = rt::autopilot::runScriptFile(args.script, host);
#include <string>

#include "runtime/autopilot/Host.h"
#include "runtime/autopilot/Script.h"

namespace rt::autopilot {

enum ExitCode : int {
  kPassed = 0,
  kExpectationFailed = 1,  // a command failed: an expectation, a wait, a missing object
  kScriptErrors = 2,       // the script could not be read; nothing ran
};

int runScript(const Script& script, Host& host);
int runScriptFile(const std::string& path, Host& host);

}  // namespace rt::autopilot

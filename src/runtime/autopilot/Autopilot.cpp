/*
 * Runs a parsed script against the game through a Runner, logs how it went and turns the result
 * into an exit code. A script with even one error is turned away before a Runner exists, so the
 * host is not touched.
 */
#include "runtime/autopilot/Autopilot.h"

#include <cmath>

#include "runtime/autopilot/Runner.h"
#include "runtime/autopilot/ScriptReader.h"
#include "runtime/core/Log.h"

namespace rt::autopilot {

int runScript(const Script& script, Host& host) {
  if (!script.ok()) {
    for (const ScriptError& e : script.errors) rt::log("[autopilot] " + script.describe(e));
    rt::log("[autopilot] " + script.file + ": " + std::to_string(script.errors.size()) +
            (script.errors.size() == 1 ? " error" : " errors") + ", not run");
    return kScriptErrors;
  }
  Runner runner(host);
  RunResult result = runner.run(script);
  if (!result.ok()) {
    rt::log("[autopilot] FAILED " + result.describe(script.file));
    return kExpectationFailed;
  }
  // Elapsed time is the host's virtual time, so three frames count as 100 ms however long they
  // really took.
  rt::log("[autopilot] passed " + script.file + " (" + std::to_string(result.commandsRun) + " commands, " +
          std::to_string(std::llround(result.elapsedMs)) + " ms of game time)");
  return kPassed;
}

int runScriptFile(const std::string& path, Host& host) { return runScript(readScriptFile(path), host); }

}  // namespace rt::autopilot

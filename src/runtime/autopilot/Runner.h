#pragma once
// Plays a read script against a Host in virtual time and stops at the first
// failing command. Time moves only where a command needs it:
//   press / tap         down, one frame, up
//   drag, stroke        down, then per leg N moves each followed by a frame, up
//   shake N times       2N readings, one frame each, then a resting reading
//   wait N ms|s         whole frames until N ms have passed
//   wait N frames       N frames
//   wait until C        frames until C holds (checked before each frame)
// Every other command takes no time.
//
//   rt::autopilot::Runner runner(host);
//   auto result = runner.run(script);
//   if (!result.ok()) rt::log(result.describe(script.file));
#include <optional>
#include <string>

#include "runtime/autopilot/Host.h"
#include "runtime/autopilot/Script.h"

namespace rt::autopilot {

struct Failure {
  int line = 0;
  std::string text;      // the command as written
  std::string expected;  // the condition, for expect and wait until; else empty
  std::string message;   // what went wrong: "found 0", "no object playBtn on stage"
};

struct RunResult {
  std::optional<Failure> failure;
  int commandsRun = 0;   // including the failing one
  double elapsedMs = 0;  // virtual time the run took
  bool ok() const { return !failure; }
  // "FILE:LINE: TEXT: MESSAGE", or "" on success.
  std::string describe(const std::string& file) const;
};

class Runner {
 public:
  explicit Runner(Host& host) : host_(host) {}
  // The script must have no errors (Script::ok()).
  RunResult run(const Script& script);

 private:
  struct Stop {
    std::string message;
  };
  void execute(const Command& cmd);
  rt::Point resolve(const Target& t);
  void frame();
  void gesture(const Gesture& g);
  void waitUntil(const WaitUntil& w);

  Host& host_;
  double sinceMs_ = 0;
  std::string sinceWhat_;
};

}  // namespace rt::autopilot

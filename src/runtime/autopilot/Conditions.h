#pragma once
// Checks a Condition against the running game and says what it found, in the
// words a failure message needs ("0", "\"startpage\"", "nothing at thingsMc").
#include <string>

#include "runtime/autopilot/Host.h"
#include "runtime/autopilot/Script.h"

namespace rt::autopilot {

struct Outcome {
  bool holds = false;
  std::string found;
};

// `sinceMs` is the start of the script or the last mark; `sinceWhat` names it.
Outcome check(const Condition& c, Host& host, double sinceMs, const std::string& sinceWhat);

// A value as a script would write it: 3, true, null, "text".
std::string describeValue(const rt::Value& v);

}  // namespace rt::autopilot

#pragma once
// A failing read or write inside a command text. It ends the command text
// that is running; whoever started that text (a start parameter, a press,
// the per-tick pass, a header) goes on.
#include <stdexcept>
#include <string>

namespace ovrilla {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace ovrilla

// Feeds arbitrary bytes to the script reader. Besides not crashing, every
// command and error must point at a real line, in order.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/autopilot/ScriptReader.h"
#include "runtime/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::setLogToStderr(false);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto script = rt::autopilot::readScript(text, "fuzz.autopilot");
  int lines = 1;
  for (char c : text) lines += c == '\n';
  int last = 0;
  for (auto& cmd : script.commands) {
    if (cmd.line <= last || cmd.line > lines || cmd.text.empty()) __builtin_trap();
    last = cmd.line;
  }
  last = 0;
  for (auto& e : script.errors) {
    if (e.line <= last || e.line > lines || e.message.empty()) __builtin_trap();
    last = e.line;
    (void)script.describe(e);
  }
  return 0;
}

#pragma once
// Diagnostic lines. The game logs plain lines with a component prefix
// ("[AdMob] ...") and no levels; the runtime writes them to stderr and, when
// configured, to a log file as well.
#include <functional>
#include <string>
#include <string_view>

namespace rt {

void log(std::string_view line);

// Extra receivers of every line (tests capture the log this way).
using LogSink = std::function<void(std::string_view)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);

// Append every line to a file (headless runs); an empty path turns it off.
void setLogFile(const std::string& path);
// Silence stderr (benchmarks, fuzzers).
void setLogToStderr(bool on);

}  // namespace rt

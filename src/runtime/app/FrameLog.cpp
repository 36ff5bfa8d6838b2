/*
 * Writes one tab-separated row per frame under a header, starting the file afresh at each open()
 * and ending the log at the first failed write.
 */
#include "runtime/app/FrameLog.h"

#include <cstdio>

#include "runtime/core/Log.h"

namespace rt {

bool FrameLog::open(const std::string& path) {
  // Opening a stream that is still open fails, so an earlier log is closed first.
  close();
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    log("[runtime] cannot write the frame log " + path);
    // A new stream drops the error state of the failed one.
    out_ = std::ofstream();
    return false;
  }
  path_ = path;
  out_ << "frame\tclock_ms\twork_ms\ttick_ms\tdraw_ms\tpresent_ms\n";
  return true;
}

void FrameLog::record(const FrameTimes& t) {
  if (!out_.is_open()) return;
  char line[160];
  std::snprintf(line, sizeof line, "%llu\t%.1f\t%.3f\t%.3f\t%.3f\t%.3f\n", static_cast<unsigned long long>(t.frame),
                t.clockMs, t.workMs, t.tickMs, t.drawMs, t.presentMs);
  out_ << line;
  if (!out_) {  // a full disk: say so once and stop
    log("[runtime] the frame log " + path_ + " could not be written on; it stops here");
    out_.close();
  }
}

void FrameLog::close() {
  if (out_.is_open()) out_.close();
}

}  // namespace rt

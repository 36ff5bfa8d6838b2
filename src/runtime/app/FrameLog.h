#pragma once
// A line per frame of where its time went, for measuring pacing:
//
//   frame  clock_ms  work_ms  tick_ms  draw_ms  present_ms
//
// clock_ms is the loop's time at the start of the frame (virtual when
// headless); work is the whole frame, tick the input handled since the
// frame before, the loop's pending work, enter-frame, timelines and tweens,
// draw the compositing and present the upload to the window and its swap. Written with --frame-log FILE.
#include <cstdint>
#include <fstream>
#include <string>

namespace rt {

struct FrameTimes {
  uint64_t frame = 0;
  double clockMs = 0;
  double workMs = 0;
  double tickMs = 0;
  double drawMs = 0;
  double presentMs = 0;
};

class FrameLog {
 public:
  // False (logged) when the file cannot be written; nothing is logged then.
  bool open(const std::string& path);
  bool isOpen() const { return out_.is_open(); }
  void record(const FrameTimes& t);
  void close();

 private:
  std::ofstream out_;
  std::string path_;
};

}  // namespace rt

#pragma once
// The command line of the game:
//
//   ovrilla [--headless] [--script FILE] [--screenshots DIR] [--data-dir DIR]
//           [--log FILE] [--sound-log FILE] [--request-log FILE]
//           [--frame-log FILE] [--art FILE] [--root SYMBOL] [--frames N]
//           [--window WxH] [--windowed] [--seed N]
//
// --script implies --headless unless --windowed is given: then the script
// plays in the window, in real time (to time its frames with --frame-log). --data-dir replaces the private, documents and
// home folders (tests never touch the real ones). --frames stops a headless
// run without a script after N frames. --frame-log writes a line per frame of
// the time it took (FrameLog.h). --seed starts the run's source of chance
// from N (a whole number from 0 up), so a run repeats; without it the seed
// is random.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

struct LaunchOptions {
  bool headless = false;
  // Headless, draws every frame as a window would, not only for screenshots
  // (for timing the frames with --frame-log).
  bool drawEveryFrame = false;
  // With a script: plays it in the window, frames paced in real time.
  bool windowed = false;
  std::string script;
  std::string screenshots;
  std::string dataDir;
  std::string logFile;
  std::string soundLog;
  std::string requestLog;
  std::string frameLog;
  std::string art;   // symbol library to load; empty: the game's own
  std::string root;  // root symbol; empty: the game's own
  int frames = -1;
  int windowWidth = 0, windowHeight = 0;
  std::optional<uint64_t> seed;
  bool help = false;
};

// Reads argv[1..]; on a bad argument returns nullopt and sets error.
std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string& error);
const char* launchUsage();

}  // namespace rt

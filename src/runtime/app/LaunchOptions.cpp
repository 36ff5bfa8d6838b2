/*
 * Turns the command line into LaunchOptions in one pass: flags first, then options that take the
 * next argument as their value. The first bad argument ends the pass with an error text, and rules
 * between options are checked once all are read, so their order does not matter.
 */
#include "runtime/app/LaunchOptions.h"

#include <charconv>
#include <map>

namespace rt {

const char* launchUsage() {
  return "usage: ovrilla [--headless] [--script FILE] [--screenshots DIR] [--data-dir DIR]\n"
         "               [--log FILE] [--sound-log FILE] [--request-log FILE]\n"
         "               [--frame-log FILE] [--art FILE] [--root SYMBOL] [--frames N]\n"
         "               [--window WxH] [--windowed] [--seed N] [--draw-every-frame]\n";
}

namespace {
// The whole text must be a number in the range of T: "12a" stops at the "a" and fails, as does an
// empty text. For an unsigned T a minus sign fails too.
template <typename T>
bool toInt(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string& error) {
  LaunchOptions o;
  // Maps each option with a text value to the member it fills, so a new one needs only a row here.
  const std::map<std::string, std::string LaunchOptions::*> texts = {
      {"--script", &LaunchOptions::script},         {"--screenshots", &LaunchOptions::screenshots},
      {"--data-dir", &LaunchOptions::dataDir},      {"--log", &LaunchOptions::logFile},
      {"--sound-log", &LaunchOptions::soundLog},    {"--request-log", &LaunchOptions::requestLog},
      {"--art", &LaunchOptions::art},               {"--root", &LaunchOptions::root},
      {"--frame-log", &LaunchOptions::frameLog},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    if (a == "--draw-every-frame") {
      o.drawEveryFrame = true;
      continue;
    }
    if (a == "--windowed") {
      o.windowed = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    // Past this test a is a known option and args[i + 1] exists. The value is taken as it stands,
    // even if it looks like an option.
    if (i + 1 >= args.size() || (a != "--frames" && a != "--window" && a != "--seed" && !texts.count(a))) {
      error = texts.count(a) || a == "--frames" || a == "--window" || a == "--seed" ? a + " needs a value"
                                                                                     : "unknown option " + a;
      return std::nullopt;
    }
    const std::string& v = args[++i];
    if (auto it = texts.find(a); it != texts.end()) {
      o.*(it->second) = v;
    } else if (a == "--frames") {
      if (!toInt(v, o.frames) || o.frames < 0) {
        error = "--frames needs a count, not " + v;
        return std::nullopt;
      }
    } else if (a == "--seed") {
      uint64_t seed = 0;
      if (!toInt(v, seed)) {
        error = "--seed needs a whole number from 0 up, not " + v;
        return std::nullopt;
      }
      o.seed = seed;
    } else {
      // "800x600" splits at index 3 into 800 and 600. "800x600x2" is refused because "600x2" is
      // not wholly a number.
      size_t x = v.find('x');
      if (x == std::string::npos || !toInt(v.substr(0, x), o.windowWidth) ||
          !toInt(v.substr(x + 1), o.windowHeight) || o.windowWidth <= 0 || o.windowHeight <= 0) {
        error = "--window needs WIDTHxHEIGHT, not " + v;
        return std::nullopt;
      }
    }
  }
  if (o.windowed && o.headless) {
    error = "--windowed and --headless exclude each other";
    return std::nullopt;
  }
  // Runs after the conflict check, so a script with --windowed stays in the window.
  if (!o.script.empty() && !o.windowed) o.headless = true;
  return o;
}

}  // namespace rt

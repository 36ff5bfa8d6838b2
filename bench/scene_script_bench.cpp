// Tick plus draw of the play scenes, frame by frame, as a child plays them:
// each scene's script (bench/scenes/NAME.autopilot) is played headless by the
// game itself, which writes the time of every frame (--frame-log). Reports
// per scene the median and worst frame of the scene's own frames (not the
// boot before it) and how much the peak memory grows when the scene is
// played once more in the same run (0 when nothing piles up from frame to
// frame): the peak memory of three plays against two, so that what the
// first play fills once (rasters, sounds) does not count. inside_ms is the
// worst frame without the scene's first two (its pictures drawn for the
// first time) and its last (the next screen's).
//
//   taskset -c 0 ./build/bench/scene_script_bench            # every scene
//   taskset -c 0 ./build/bench/scene_script_bench page3      # some of them
//
// A scene's script has two parts, split by the line "# ---- play ----":
// the boot up to just before the scene, then the scene from its entry to
// its end. The play part must be able to run three times in a row. To add a
// scene, write its script and add a line to kScenes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SceneScript {
  const char* name;
  const char* script;  // relative to the source folder
};

const SceneScript kScenes[] = {
    {"page2", "bench/scenes/page2.autopilot"},
    {"page3", "bench/scenes/page3.autopilot"},
    {"page3-outfit", "bench/scenes/page3_outfit.autopilot"},
    {"page4", "bench/scenes/page4.autopilot"},
    {"page5", "bench/scenes/page5.autopilot"},
    {"page1", "bench/scenes/page1.autopilot"},
    {"page6", "bench/scenes/page6.autopilot"},
};

constexpr const char* kPlayMark = "# ---- play ----";
constexpr double kMedianAimMs = 4, kWorstAimMs = 8;
constexpr size_t kEntryFrames = 2;

namespace fs = std::filesystem;

struct Run {
  bool ok = false;
  std::vector<double> frameMs;  // tick plus draw of every frame
  long maxRssKb = 0;
};

std::optional<std::string> readFile(const fs::path& p) {
  std::ifstream f(p);
  if (!f) return std::nullopt;
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Plays one script with the game and reads its frame log.
Run play(const fs::path& game, const std::string& script, const fs::path& work) {
  Run r;
  fs::create_directories(work / "data");
  const fs::path scriptFile = work / "script.autopilot", frames = work / "frames.tsv";
  std::ofstream(scriptFile) << script;
  const std::string logFile = (work / "game.log").string();
  std::fflush(stdout);  // or the child writes our unwritten lines once more
  pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // What the game writes goes to its log file, not between the figures.
    if (std::freopen(logFile.c_str(), "w", stdout) && std::freopen(logFile.c_str(), "a", stderr)) {
    }
    execl(game.c_str(), game.c_str(), "--headless", "--draw-every-frame", "--script", scriptFile.c_str(),
          "--frame-log", frames.c_str(), "--data-dir", (work / "data").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return r;
  r.maxRssKb = use.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream log(frames);
  std::string line;
  std::getline(log, line);  // the header
  while (std::getline(log, line)) {
    unsigned long long frame = 0;
    double clock = 0, work = 0, tick = 0, draw = 0, present = 0;
    if (std::sscanf(line.c_str(), "%llu %lf %lf %lf %lf %lf", &frame, &clock, &work, &tick, &draw, &present) == 6)
      r.frameMs.push_back(tick + draw);
  }
  return r;
}

bool benchScene(const fs::path& game, const SceneScript& s, const fs::path& tmp) {
  auto text = readFile(fs::path(OVRILLA_SOURCE_DIR) / s.script);
  const size_t mark = text ? text->find(kPlayMark) : std::string::npos;
  if (mark == std::string::npos) {
    std::printf("%-14s cannot read %s or it has no \"%s\" line\n", s.name, s.script, kPlayMark);
    return false;
  }
  const std::string boot = text->substr(0, mark), scene = text->substr(mark);
  const Run before = play(game, boot, tmp / s.name / "boot");
  const Run once = play(game, boot + scene, tmp / s.name / "once");
  const Run twice = play(game, boot + scene + scene, tmp / s.name / "twice");
  const Run thrice = play(game, boot + scene + scene + scene, tmp / s.name / "thrice");
  if (!before.ok || !once.ok || !twice.ok || !thrice.ok || once.frameMs.size() <= before.frameMs.size()) {
    std::printf("%-14s the script failed (see %s)\n", s.name, (tmp / s.name).c_str());
    return false;
  }
  std::vector<double> ms(once.frameMs.begin() + long(before.frameMs.size()), once.frameMs.end());
  const size_t frames = ms.size();
  // The first frames of a screen draw all its pictures for the first time,
  // and the last one draws the next screen's: the worst frame in between is
  // shown apart.
  double inside = 0;
  for (size_t i = kEntryFrames; i + 1 < frames; ++i) inside = std::max(inside, ms[i]);
  std::sort(ms.begin(), ms.end());
  const double median = ms[frames / 2], worst = ms.back();
  const long growthKb = thrice.maxRssKb - twice.maxRssKb;
  std::printf("%-14s %7zu %10.2f %10.2f %11.2f %14ld %15.2f %s\n", s.name, frames, median, worst, inside, growthKb,
              double(growthKb) * 1024 / double(thrice.frameMs.size() - twice.frameMs.size()),
              median <= kMedianAimMs && worst <= kWorstAimMs ? "" : "  (over the aim)");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path game = fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "ovrilla";
  const fs::path tmp = fs::temp_directory_path() / ("ovrilla-scene-bench-" + std::to_string(getpid()));
  std::vector<std::string> wanted(argv + 1, argv + argc);
  std::printf("tick plus draw per frame, ms; aim: median %.0f, worst %.0f\n", kMedianAimMs, kWorstAimMs);
  std::printf("%-14s %7s %10s %10s %11s %14s %15s\n", "scene", "frames", "median_ms", "worst_ms", "inside_ms",
              "rss_growth_kb", "bytes_per_frame");
  bool ok = true;
  for (const auto& s : kScenes) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), s.name) == wanted.end()) continue;
    ok = benchScene(game, s, tmp) && ok;
  }
  std::error_code ec;
  if (ok) fs::remove_all(tmp, ec);
  return ok ? 0 : 1;
}

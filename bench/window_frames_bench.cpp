// The window's frames as a player meets them: the game is started in a
// window (SDL's dummy video driver, so no screen is needed) and plays a
// script in real time from the preloader through the title into a level,
// writing the time of every frame (--frame-log). Reports the median and the
// largest frames' work (tick plus drawing plus presenting) and how many went
// over a frame's budget of 20 ms. A script's checks are left out (in real
// time a loaded machine may drop frames and move a tween past its check);
// its waits and input are kept.
//
//   taskset -c 4-7 ./build/bench/window_frames_bench                    # level 1
//   taskset -c 4-7 ./build/bench/window_frames_bench tests/autopilot/level3.autopilot
//
// Each run starts from a fresh data folder, as a first start does.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMs = 20;
constexpr size_t kLargestShown = 8;
constexpr const char* kDefaultScript = "tests/autopilot/level1.autopilot";

struct Frame {
  unsigned long long number = 0;
  double clock = 0, work = 0, tick = 0, draw = 0, present = 0;
};

// The script without its checks: every line that is not an expectation.
std::string playOnly(const fs::path& script) {
  std::ifstream in(script);
  std::stringstream out;
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(" \t");
    const std::string word = first == std::string::npos ? "" : line.substr(first, line.find_first_of(" \t", first) - first);
    if (word != "expect" && word != "screenshot" && word != "mark") out << line << '\n';
  }
  return out.str();
}

bool play(const fs::path& game, const fs::path& script, const fs::path& work, std::vector<Frame>& frames) {
  fs::remove_all(work);
  fs::create_directories(work / "data");
  const fs::path scriptFile = work / "script.autopilot", log = work / "frames.tsv";
  std::ofstream(scriptFile) << playOnly(script);
  const std::string gameLog = (work / "game.log").string();
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("OVRILLA_TASK_SEED", "7", 1);
    if (std::freopen(gameLog.c_str(), "w", stdout) && std::freopen(gameLog.c_str(), "a", stderr)) {
    }
    execl(game.c_str(), game.c_str(), "--windowed", "--script", scriptFile.c_str(), "--frame-log", log.c_str(),
          "--data-dir", (work / "data").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    Frame f;
    if (std::sscanf(line.c_str(), "%llu %lf %lf %lf %lf %lf", &f.number, &f.clock, &f.work, &f.tick, &f.draw,
                    &f.present) == 6)
      frames.push_back(f);
  }
  return !frames.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path game = fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "ovrilla";
  const fs::path source = OVRILLA_SOURCE_DIR;
  std::vector<fs::path> scripts;
  for (int i = 1; i < argc; ++i) scripts.push_back(fs::absolute(argv[i]));
  if (scripts.empty()) scripts.push_back(source / kDefaultScript);
  const fs::path tmp = fs::temp_directory_path() / ("ovrilla-window-bench-" + std::to_string(getpid()));
  bool ok = true;
  for (const auto& script : scripts) {
    std::vector<Frame> frames;
    if (!play(game, script, tmp, frames)) {
      std::printf("%s: the script failed (see %s)\n", script.c_str(), (tmp / "game.log").c_str());
      ok = false;
      continue;
    }
    std::vector<double> work;
    for (auto& f : frames) work.push_back(f.work);
    std::sort(work.begin(), work.end());
    const auto over = std::count_if(work.begin(), work.end(), [](double w) { return w > kBudgetMs; });
    std::printf("%s: %zu frames in %.1f s, work median %.2f ms, largest %.2f ms, %ld over %.0f ms%s\n",
                script.filename().c_str(), frames.size(), frames.back().clock / 1000, work[work.size() / 2],
                work.back(), long(over), kBudgetMs, over ? "  (over the aim)" : "");
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.work > b.work; });
    std::printf("  %7s %10s %9s %9s %9s %10s\n", "frame", "clock_ms", "work_ms", "tick_ms", "draw_ms", "present_ms");
    for (size_t i = 0; i < std::min(kLargestShown, frames.size()); ++i)
      std::printf("  %7llu %10.1f %9.2f %9.2f %9.2f %10.2f\n", frames[i].number, frames[i].clock, frames[i].work,
                  frames[i].tick, frames[i].draw, frames[i].present);
  }
  std::error_code ec;
  if (ok) fs::remove_all(tmp, ec);
  return ok ? 0 : 1;
}

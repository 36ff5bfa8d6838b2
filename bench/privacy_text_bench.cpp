// The privacy page from its arrival to its last placed field, on the
// shipped page said 1, 4 and 15 times (about 8, 32 and 120 KB; the cap is
// 128 KiB):
//   - cleaning, which should grow with the page's length, not its square;
//   - the arrival (cleaned, styled, read, cached in memory, first share
//     placed), which is all one frame holds and should stay a few ms;
//   - the longest share of the placing after it, in this thread's time
//     (counter "step_cpu_ms": on a busy machine the wall time "step_ms"
//     also holds what others ran), which should stay near 2 ms whatever
//     the length, and the whole placing; also for a page of one long
//     paragraph, which is cut between its lines.
//
//   taskset -c 0 ./build/bench/privacy_text_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <time.h>

#include "privacy/PrivacyPanel.h"
#include "privacy/PrivacyText.h"
#include "runtime/core/Loop.h"

namespace {

std::string pageSaidTimes(int times) {
  std::ifstream in(std::filesystem::path(OVRILLA_SOURCE_DIR) / "tools/publisher-stub/data/privacy.mobile.html",
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string page = ss.str();
  size_t a = page.find("<body>") + 6, b = page.find("</body>");
  std::string body;
  for (int i = 0; i < times; ++i) body += page.substr(a, b - a);
  return page.substr(0, a) + body + page.substr(b);
}

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

double threadMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_CleanPrivacyText(benchmark::State& state) {
  const std::string page = pageSaidTimes(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ovrilla::cleanPrivacyText(page));
  state.counters["bytes"] = double(page.size());
}
BENCHMARK(BM_CleanPrivacyText)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond);

// The page arriving: what showText does in the frame of the answer.
void BM_PrivacyTextArrives(benchmark::State& state) {
  const std::string page = pageSaidTimes(int(state.range(0)));
  ovrilla::PrivacyPanel panel;
  for (auto _ : state) {
    panel.showText(page, /*clean=*/true);
    state.PauseTiming();
    panel.showText(std::nullopt, true);  // back to the notice, so every arrival starts alike
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(page.size());
}
BENCHMARK(BM_PrivacyTextArrives)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond);

// The shares of the placing after the arrival, one loop iteration each.
void BM_PrivacyTextPlaced(benchmark::State& state) {
  const std::string page = pageSaidTimes(int(state.range(0)));
  rt::Loop& loop = rt::Loop::current();
  double longest = 0, longestCpu = 0;
  int steps = 0;
  for (auto _ : state) {
    ovrilla::PrivacyPanel panel;
    panel.showText(page, /*clean=*/true);
    while (panel.placing()) {
      auto t = std::chrono::steady_clock::now();
      double cpu = threadMs();
      loop.runPending();
      longestCpu = std::max(longestCpu, threadMs() - cpu);
      longest = std::max(longest, msSince(t));
      ++steps;
    }
  }
  state.counters["step_ms"] = longest;
  state.counters["step_cpu_ms"] = longestCpu;
  state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrivacyTextPlaced)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond);

// A page that is one paragraph of about 120 KB: cut between its lines.
void BM_OneParagraphPlaced(benchmark::State& state) {
  std::string page = "<body><p>";
  while (page.size() < (120u << 10)) page += "We keep what you tell us safe and never share it. ";
  page += "</p></body>";
  rt::Loop& loop = rt::Loop::current();
  double longestCpu = 0;
  for (auto _ : state) {
    ovrilla::PrivacyPanel panel;
    panel.showText(page, /*clean=*/true);
    while (panel.placing()) {
      double cpu = threadMs();
      loop.runPending();
      longestCpu = std::max(longestCpu, threadMs() - cpu);
    }
  }
  state.counters["step_cpu_ms"] = longestCpu;
}
BENCHMARK(BM_OneParagraphPlaced)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Tick plus draw of a busy scene at 1280 x 768 on the software renderer:
// about 200 shapes (a third of them turning and pulsing every frame), 20 text
// fields and a colour-filtered clip. Reports the median and worst frame and
// the memory growth between the first and the last frames.
//
//   taskset -c 0 ./build/bench/render_scene_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/core/Log.h"
#include "runtime/display/Container.h"
#include "runtime/display/Shape.h"
#include "bench_scene.h"

namespace {

long rssKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void BM_SceneTickAndDraw(benchmark::State& state) {
  rt::setLogToStderr(false);
  rt::AppOptions o;
  o.headless = true;
  o.renderEveryFrame = true;
  rt::Application app(o);
  if (!app.init()) {
    state.SkipWithError("no renderer");
    return;
  }
  auto scene = bench::buildScene(app.stage());
  for (int i = 0; i < 150; ++i) {  // warm the caches through a whole pulse of the moving shapes
    bench::animate(scene, i);
    app.tick();
  }
  std::vector<double> ms;
  long rssStart = rssKb();
  int frame = 150;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bench::animate(scene, frame++);
    app.tick();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  long rssEnd = rssKb();
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  state.counters["rss_growth_kb"] = double(rssEnd - rssStart);
  state.counters["shapes"] = scene.shapes;
  state.counters["texts"] = scene.texts;
}
BENCHMARK(BM_SceneTickAndDraw)->Iterations(900)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Tick plus draw of a busy scene at 1280 x 768 on the software renderer:
// about 200 shapes (a third of them turning and pulsing every frame), 20 text
// fields and a colour-filtered clip. Reports the median and worst frame and
// the memory growth between the first and the last frames.
//
// Each frame is also drawn by the peer, a full Cairo redraw of the same scene
// from its vector description (bench/full_redraw.h), timed apart from the
// frame itself; every 30th frame the two pictures are compared (mean
// difference per colour channel, 0..255) and the run fails when they part.
// peer_median_ms / median_ms is the gain of the cached compositor.
//
//   taskset -c 0 ./build/bench/render_scene_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "full_redraw.h"
#include "runtime/app/Application.h"
#include "runtime/core/Log.h"
#include "runtime/display/Container.h"
#include "runtime/display/Shape.h"

namespace {

// The two pictures differ only by resampling: the compositor draws rasters
// made at quarter-octave scale steps, and samples turning ones nearest.
constexpr double kMostMeanDifference = 4.0;

long rssKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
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
  rt::Image peerFrame(app.softwareFrame().width, app.softwareFrame().height);
  bench::FullRedraw peer(peerFrame);
  const rt::Matrix view = rt::Matrix::scaling(double(peerFrame.width) / app.stage().stageWidth(),
                                              double(peerFrame.height) / app.stage().stageHeight());
  std::vector<double> ms, peerMs;
  double worstDifference = 0, sumDifference = 0;
  int compared = 0;
  long rssStart = rssKb();
  int frame = 150;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bench::animate(scene, frame);
    app.tick();
    ms.push_back(msSince(t0));
    state.PauseTiming();
    // The stage as the tick left it, drawn again from scratch.
    t0 = std::chrono::steady_clock::now();
    peer.drawFrame(app.stage(), view, app.background);
    peerMs.push_back(msSince(t0));
    if (frame % 30 == 0) {
      double d = bench::meanPixelDifference(app.softwareFrame(), peerFrame);
      worstDifference = std::max(worstDifference, d);
      sumDifference += d;
      ++compared;
    }
    ++frame;
    state.ResumeTiming();
  }
  long rssEnd = rssKb();
  std::sort(ms.begin(), ms.end());
  std::sort(peerMs.begin(), peerMs.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  state.counters["peer_median_ms"] = peerMs[peerMs.size() / 2];
  state.counters["peer_worst_ms"] = peerMs.back();
  state.counters["peer_ratio"] = peerMs[peerMs.size() / 2] / ms[ms.size() / 2];
  state.counters["mean_diff"] = compared ? sumDifference / compared : 0;
  state.counters["worst_diff"] = worstDifference;
  state.counters["rss_growth_kb"] = double(rssEnd - rssStart);
  state.counters["shapes"] = scene.shapes;
  state.counters["texts"] = scene.texts;
  if (worstDifference > kMostMeanDifference)
    state.SkipWithError(("the frame and its full redraw differ by " + std::to_string(worstDifference)).c_str());
}
BENCHMARK(BM_SceneTickAndDraw)->Iterations(900)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

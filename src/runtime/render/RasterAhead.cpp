/*
 * Makes the rasters a frame is about to need on several threads, before the drawing walk asks for
 * them one by one. collect gathers the shapes that would be drawn but have no raster at hand, and
 * prepare shares them out between helper threads and the caller. It returns only when all are
 * done.
 */
#include "runtime/render/RasterAhead.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "runtime/core/Processors.h"
#include "runtime/display/Container.h"
#include "runtime/display/Shape.h"

namespace rt {
namespace {

// Fewer new rasters than this are not worth a thread.
constexpr size_t kFewestToShare = 4;

// In target pixels, beyond a leaf's bounds: see reachesTarget.
constexpr double kReach = 4;

struct Job {
  Shape* shape;
  double scale;
};

// Skips by the same tests as Compositor::drawNode, so no raster is made for a shape that the walk
// would leave out. The two must stay in step.
void collect(DisplayObject& o, const Matrix& m, double alpha, const Rect& target, std::vector<Job>& jobs) {
  if (!o.visible()) return;
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12) return;
  alpha *= o.alpha();
  if (alpha <= 0.002) return;
  if (auto* c = o.asContainer()) {
    for (auto& child : c->childList()) collect(*child, m * child->transform(), alpha, target, jobs);
    return;
  }
  if (auto* s = dynamic_cast<Shape*>(&o);
      s && reachesTarget(s->localBounds(), m, target) && !s->rasterAtHand(m.maxScale()))
    jobs.push_back({s, m.maxScale()});
}

}  // namespace

bool reachesTarget(const Rect& local, const Matrix& m, const Rect& target) {
  // An empty target means the painter cannot tell its area, so everything counts as reaching it.
  if (target.isEmpty()) return true;
  const Rect r = m.mapRect(local);
  return Rect{r.x - kReach, r.y - kReach, r.width + 2 * kReach, r.height + 2 * kReach}.intersects(target);
}

RasterAhead::RasterAhead(int threads) : threads_(threads > 0 ? threads : std::min(4, processorsForUs())) {}

int RasterAhead::prepare(DisplayObject& root, const Matrix& m, const Rect& target) {
  if (threads_ < 2) return 0;
  std::vector<Job> jobs;
  collect(root, m, 1.0, target, jobs);
  if (jobs.size() < kFewestToShare) return 0;
  // Each fetch_add hands out an index once, so no two threads take the same job; numbers past the
  // end just stop the loop.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) jobs[i].shape->raster(jobs[i].scale);
  };
  std::vector<std::thread> helpers;
  // The caller works too: 4 threads and 5 jobs give min(3, 4) = 3 helpers.
  const size_t extra = std::min<size_t>(size_t(threads_) - 1, jobs.size() - 1);
  for (size_t i = 0; i < extra; ++i) helpers.emplace_back(work);
  work();
  // The helpers use jobs and next by reference, so they must finish before this function returns.
  for (auto& t : helpers) t.join();
  return static_cast<int>(jobs.size());
}

}  // namespace rt

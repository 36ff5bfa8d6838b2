#include "runtime/display/RasterWarmup.h"

#include <cmath>
#include <deque>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "runtime/display/Graphic.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/RasterStore.h"
#include "runtime/display/Shape.h"
#include "runtime/display/SymbolFactory.h"

namespace rt {
namespace {

// Nested clips deeper than this are left to be drawn when shown.
constexpr int kDeepest = 12;

struct Visit {
  const art::Symbol* symbol;
  Matrix toTarget;
  int frame;  // 0: every frame
  int depth;
};

Matrix matrixOf(const art::Transform& t) { return Matrix::compose(t.x, t.y, t.scaleX, t.scaleY, t.rotation); }

// Walks the placements and queues each shape's art at the scale step it
// will be drawn at, the largest pictures first.
int walk(const art::Library& lib, Visit first) {
  auto& factory = SymbolFactory::instance();
  auto& store = RasterStore::shared();
  std::deque<Visit> todo{first};
  // A clip placed again under the same scale adds nothing new.
  std::set<std::pair<const art::Symbol*, long>> seen;
  struct Job {
    std::shared_ptr<const VectorArt> art;
    double step;
    double pixels;
  };
  std::vector<Job> jobs;
  std::set<std::pair<const VectorArt*, double>> queued;
  while (!todo.empty()) {
    Visit v = todo.front();
    todo.pop_front();
    for (const art::Placement& p : v.symbol->children) {
      if (v.frame > 0 && (v.frame < p.firstFrame || v.frame > p.lastFrame)) continue;
      const art::Symbol* sym = lib.find(p.symbol);
      if (!sym) continue;
      std::vector<art::Transform> poses;
      if (v.frame > 0) {
        poses.push_back(MovieClip::transformAt(p, v.frame));
      } else {
        for (const auto& k : p.keys) poses.push_back(k.transform);
        if (poses.empty()) poses.push_back({});
      }
      for (const art::Transform& t : poses) {
        const Matrix m = v.toTarget * matrixOf(t);
        if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12) continue;
        if (sym->kind == art::SymbolKind::Shape) {
          auto art = factory.artFor(lib, *sym);
          const double step = Graphic::scaleStep(m.maxScale());
          if (art && queued.insert({art.get(), step}).second) {
            const Rect b = art->bounds();
            jobs.push_back({art, step, b.width * b.height * step * step});
          }
        } else if (sym->kind == art::SymbolKind::Clip && v.depth < kDeepest) {
          const long scaleKey = std::lround(std::log2(m.maxScale()) * 16);
          if (seen.insert({sym, scaleKey}).second) todo.push_back({sym, m, 0, v.depth + 1});
        }
      }
    }
  }
  // The largest first: they are the ones a frame could not draw in time;
  // what would not fit the store's budget is left to be drawn when shown.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.pixels > b.pixels; });
  const double budget = double(store.byteBudget());
  double bytes = 0;
  int n = 0;
  for (const Job& j : jobs) {
    bytes += j.pixels * 4;
    if (bytes > budget) break;
    store.warm(j.art, j.step);
    ++n;
  }
  return n;
}

}  // namespace

RasterWarmup& RasterWarmup::instance() {
  static RasterWarmup w;
  return w;
}

int RasterWarmup::warmFrame(const MovieClip& clip, const std::string& frame) {
  if (!enabled_ || !clip.symbol()) return 0;
  const auto& lib = clip.library();
  const int f = clip.resolveFrame(frame);
  if (!lib || f < 1) return 0;
  return walk(*lib, {clip.symbol(), view_ * clip.concatenatedMatrix(), f, 0});
}

int RasterWarmup::warmSymbol(const std::string& symbol, const Matrix& toStage) {
  if (!enabled_) return 0;
  const auto& lib = SymbolFactory::instance().library();
  const art::Symbol* sym = lib ? lib->find(symbol) : nullptr;
  if (!sym || sym->kind != art::SymbolKind::Clip) return 0;
  return walk(*lib, {sym, view_ * toStage, 1, 0});
}

}  // namespace rt

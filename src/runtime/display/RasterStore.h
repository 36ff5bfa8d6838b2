#pragma once
// The rasters of library art, shared by every shape that shows the same
// drawing at the same scale step, and made ahead on background threads for
// what is about to appear. A shape that arrives with a screen is a new
// object each time; its raster comes from here when the drawing was shown or
// warmed before, so arriving costs no drawing on the frame.
//
//   auto& store = rt::RasterStore::shared();
//   store.warm(art, rt::Graphic::scaleStep(0.72));   // while the preloader runs
//   ...
//   store.startFrame();                              // once per frame, loop thread
//   rt::Raster r = store.get(art, rt::Graphic::scaleStep(0.72));   // no drawing now
//
// A raster is made by the same code whether warmed or made on demand, so the
// pixels are the same. Rasters that no shape uses any more are kept while
// they fit a byte budget, the least recently used dropped first.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/display/Graphic.h"

namespace rt {

class VectorArt;

class RasterStore {
 public:
  static RasterStore& shared();
  RasterStore();
  ~RasterStore();
  RasterStore(const RasterStore&) = delete;
  RasterStore& operator=(const RasterStore&) = delete;

  // Makes art's raster at `step` pixels per unit (a value of
  // Graphic::scaleStep) as a shape of that art alone would.
  static Raster make(const VectorArt& art, double step);

  // The raster of art at step: the stored one; or the one a warm-up thread is
  // making, waited for while this frame's wait allowance lasts; else made
  // here (and stored). Safe from several threads.
  Raster get(const std::shared_ptr<const VectorArt>& art, double step);
  // Whether get(art, step) would answer at once from the store.
  bool has(const VectorArt& art, double step) const;
  // Queues art at step for the warm-up threads, or keeps the stored one as
  // if warmed just now; nothing when it is queued already. Warmed in the
  // order asked.
  void warm(const std::shared_ptr<const VectorArt>& art, double step);

  // Once per frame on the loop's thread: renews the frame's wait allowance
  // and drops what exceeds the budget.
  void startFrame();
  // How long one frame may wait in all for rasters being warmed (default 4 ms).
  void setWaitAllowanceMs(double ms) { allowanceMs_ = ms; }
  // Bytes of rasters kept that no shape shows (default 32 MB); warming
  // stops short of it.
  void setByteBudget(size_t bytes);
  size_t byteBudget() const;
  // Warm-up threads to run (default: up to two, fewer on small machines);
  // 0 stops warming (warm() does nothing then).
  void setWarmThreads(int n);
  // Forgets every raster and queued warm-up (tests).
  void clear();

  struct Counts {
    uint64_t warmed = 0;     // made by a warm-up thread
    uint64_t onDemand = 0;   // made by the caller of get
    uint64_t served = 0;     // get answered from the store
    uint64_t waitedOut = 0;  // get stopped waiting for a warm-up and made its own
  };
  Counts counts() const;
  size_t bytes() const;
  size_t queued() const;

 private:
  enum class State { Queued, Making, Done };
  struct Key {
    const VectorArt* art;
    int step;  // quarter octaves
    bool operator<(const Key& o) const { return art != o.art ? art < o.art : step < o.step; }
  };
  struct Entry {
    std::shared_ptr<const VectorArt> art;  // keeps the address from being reused
    double step = 1;
    State state = State::Queued;
    Raster raster;
    size_t bytes = 0;
    uint64_t lastUsed = 0;  // frame
    bool used = false;      // handed to a shape since it was last warmed
    uint64_t order = 0;     // of warming
  };
  static Key keyOf(const VectorArt* art, double step);
  void workLoop();
  void startThreads();
  void stopThreads();
  void store(Entry& e, Raster r);
  void evictOverBudget();

  mutable std::mutex mutex_;
  std::condition_variable made_;    // a raster was stored
  std::condition_variable queued_;  // work for the warm-up threads
  std::map<Key, Entry> entries_;
  std::deque<Key> queue_;
  std::vector<std::thread> threads_;
  int wantThreads_;
  bool stopping_ = false;
  size_t bytes_ = 0;
  size_t budget_ = size_t(32) << 20;
  uint64_t warmOrder_ = 0;
  uint64_t frame_ = 0;
  double allowanceMs_ = 4;
  double leftMs_ = 4;  // of this frame's allowance
  Counts counts_;
};

}  // namespace rt

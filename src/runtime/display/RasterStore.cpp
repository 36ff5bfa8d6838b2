#include "runtime/display/RasterStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "runtime/core/Processors.h"
#include "runtime/display/Shape.h"

namespace rt {
namespace {

// Warming on the loop's only processor would take from the frames it is
// meant to spare.
int defaultWarmThreads() {
  const int n = processorsForUs();
  return n >= 4 ? 2 : n >= 2 ? 1 : 0;
}

constexpr uint64_t kEvictEveryFrames = 8;

}  // namespace

RasterStore& RasterStore::shared() {
  static RasterStore store;
  return store;
}

RasterStore::RasterStore() : wantThreads_(defaultWarmThreads()) {}

RasterStore::~RasterStore() { stopThreads(); }

Raster RasterStore::make(const VectorArt& art, double step) {
  return Graphic::rasterise(art.bounds(), step, [&art](cairo_t* cr) { art.drawOnClear(cr); });
}

RasterStore::Key RasterStore::keyOf(const VectorArt* art, double step) {
  return Key{art, static_cast<int>(std::lround(std::log2(step) * 4))};
}

void RasterStore::store(Entry& e, Raster r) {
  if (e.state == State::Done) bytes_ -= e.bytes;
  e.raster = std::move(r);
  e.state = State::Done;
  e.bytes = e.raster.image ? e.raster.image->pixels.size() * sizeof(uint32_t) : 0;
  e.lastUsed = frame_;
  bytes_ += e.bytes;
}

Raster RasterStore::get(const std::shared_ptr<const VectorArt>& art, double step) {
  const Key k = keyOf(art.get(), step);
  std::unique_lock lock(mutex_);
  auto it = entries_.find(k);
  bool ownCopy = false;
  if (it == entries_.end()) {
    Entry e;
    e.art = art;
    e.step = step;
    e.state = State::Making;
    entries_.emplace(k, std::move(e));
  } else if (it->second.state == State::Done) {
    it->second.lastUsed = frame_;
    it->second.used = true;
    ++counts_.served;
    return it->second.raster;
  } else if (it->second.state == State::Queued) {
    it->second.state = State::Making;  // not begun: made here rather than waited for
  } else {
    // A warm-up thread is drawing it: wait while the frame's allowance lasts.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double, std::milli>(std::max(0.0, leftMs_));
    made_.wait_until(lock, deadline, [&] {
      auto i = entries_.find(k);
      return i == entries_.end() || i->second.state == State::Done;
    });
    leftMs_ -= std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    it = entries_.find(k);
    if (it != entries_.end() && it->second.state == State::Done) {
      it->second.lastUsed = frame_;
      it->second.used = true;
      ++counts_.served;
      return it->second.raster;
    }
    ++counts_.waitedOut;
    ownCopy = true;
  }
  lock.unlock();
  Raster r = make(*art, step);
  lock.lock();
  it = entries_.find(k);
  if (it == entries_.end()) {  // cleared meanwhile
    Entry e;
    e.art = art;
    e.step = step;
    it = entries_.emplace(k, std::move(e)).first;
  }
  if (!ownCopy || it->second.state != State::Done) store(it->second, r);
  it->second.used = true;
  ++counts_.onDemand;
  made_.notify_all();
  return r;
}

bool RasterStore::has(const VectorArt& art, double step) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(keyOf(&art, step));
  return it != entries_.end() && it->second.state == State::Done;
}

void RasterStore::warm(const std::shared_ptr<const VectorArt>& art, double step) {
  if (!art) return;
  std::lock_guard lock(mutex_);
  if (wantThreads_ <= 0) return;
  const Key k = keyOf(art.get(), step);
  if (auto it = entries_.find(k); it != entries_.end()) {
    // Made before and wanted again: kept like a raster warmed just now.
    if (it->second.state == State::Done) {
      it->second.used = false;
      it->second.order = ++warmOrder_;
    }
    return;
  }
  Entry e;
  e.art = art;
  e.step = step;
  e.order = ++warmOrder_;
  entries_.emplace(k, std::move(e));
  queue_.push_back(k);
  if (threads_.empty()) startThreads();
  queued_.notify_one();
}

void RasterStore::workLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const Key k = queue_.front();
    queue_.pop_front();
    auto it = entries_.find(k);
    if (it == entries_.end() || it->second.state != State::Queued) continue;
    it->second.state = State::Making;
    const std::shared_ptr<const VectorArt> art = it->second.art;
    const double step = it->second.step;
    lock.unlock();
    Raster r = make(*art, step);
    lock.lock();
    it = entries_.find(k);
    if (it != entries_.end() && it->second.state == State::Making) {
      store(it->second, std::move(r));
      ++counts_.warmed;
    }
    made_.notify_all();
  }
}

// Called with the lock held.
void RasterStore::startThreads() {
  stopping_ = false;
  for (int i = 0; i < wantThreads_; ++i) threads_.emplace_back([this] { workLoop(); });
}

void RasterStore::stopThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
  std::lock_guard lock(mutex_);
  stopping_ = false;
  // What was queued and never begun is forgotten with its threads.
  for (const Key& k : queue_) {
    auto it = entries_.find(k);
    if (it != entries_.end() && it->second.state == State::Queued) entries_.erase(it);
  }
  queue_.clear();
}

void RasterStore::setWarmThreads(int n) {
  stopThreads();
  std::lock_guard lock(mutex_);
  wantThreads_ = std::max(0, n);
}

void RasterStore::setByteBudget(size_t bytes) {
  std::lock_guard lock(mutex_);
  budget_ = bytes;
  evictOverBudget();
}

void RasterStore::startFrame() {
  std::lock_guard lock(mutex_);
  ++frame_;
  leftMs_ = allowanceMs_;
  // What shapes still show counts in bytes_ too, so the walk over the
  // rasters is made a few times a second, not on every frame.
  if (bytes_ > budget_ && frame_ % kEvictEveryFrames == 0) evictOverBudget();
}

// Rasters some shape still holds cost nothing to keep. Of the others, those
// shown before go first, the least recently used first; then warmed ones
// never shown yet, the last warmed (the smallest, or the least likely) first.
// Called with the lock held.
void RasterStore::evictOverBudget() {
  std::vector<std::map<Key, Entry>::iterator> idle;
  size_t idleBytes = 0;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    const Entry& e = it->second;
    if (e.state == State::Done && (!e.raster.image || e.raster.image.use_count() == 1)) {
      idle.push_back(it);
      idleBytes += e.bytes;
    }
  }
  if (idleBytes <= budget_) return;
  std::sort(idle.begin(), idle.end(), [](auto a, auto b) {
    const Entry &x = a->second, &y = b->second;
    if (x.used != y.used) return x.used;
    return x.used ? x.lastUsed < y.lastUsed : x.order > y.order;
  });
  for (auto it : idle) {
    if (idleBytes <= budget_) break;
    idleBytes -= it->second.bytes;
    bytes_ -= it->second.bytes;
    entries_.erase(it);
  }
}

void RasterStore::clear() {
  const int n = wantThreads_;
  stopThreads();
  std::lock_guard lock(mutex_);
  // Rasters being drawn on demand are stored again by whoever draws them.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->second.state == State::Making ? std::next(it) : entries_.erase(it);
  bytes_ = 0;
  counts_ = {};
  wantThreads_ = n;
}

RasterStore::Counts RasterStore::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

size_t RasterStore::byteBudget() const {
  std::lock_guard lock(mutex_);
  return budget_;
}

size_t RasterStore::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

size_t RasterStore::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace rt

#pragma once
// What the compositor draws with: a target that takes cached rasters, each
// under a matrix from raster pixels to target pixels. Two kinds exist: the
// SDL renderer (textures, on the GPU where there is one) and Cairo (pixman on
// the CPU, for headless frames, software windows and drawing into bitmaps).
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "runtime/core/Geometry.h"
#include "runtime/core/Image.h"
#include "runtime/display/ColorMatrix.h"

namespace rt {

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void clear(uint32_t rgb) = 0;
  // toTarget maps raster pixel coordinates to target pixels.
  virtual void paint(const ImagePtr& img, const ColorMatrix* filter, const Matrix& toTarget, double alpha,
                     bool smooth) = 0;
  // Called once after each frame: lets the painter drop what went unused.
  virtual void endFrame() {}
  // The target's pixels, for leaving out what cannot reach them; empty when
  // the painter cannot tell (then nothing is left out).
  virtual Rect targetArea() const { return {}; }
};

// Per-raster derived data (a texture, a filtered copy), kept while its source
// image lives and is used; keyed by the image and the filter applied to it.
template <class T>
class DerivedCache {
 public:
  struct Entry {
    std::weak_ptr<Image> source;
    T value{};
    uint64_t lastUsed = 0;
  };

  // The entry for (img, filter), or nullptr when it must be made.
  T* find(const ImagePtr& img, const ColorMatrix* filter, void (*release)(T&)) {
    auto it = map_.find(Key{img.get(), filterKey(filter)});
    if (it == map_.end()) return nullptr;
    if (it->second.source.lock() != img) {  // the address was reused by a new image
      release(it->second.value);
      map_.erase(it);
      return nullptr;
    }
    it->second.lastUsed = frame_;
    return &it->second.value;
  }
  T& insert(const ImagePtr& img, const ColorMatrix* filter, T value) {
    auto& e = map_[Key{img.get(), filterKey(filter)}];
    e = Entry{img, std::move(value), frame_};
    return e.value;
  }
  // Ends a frame: entries whose image is gone or that went unused for
  // `afterFrames` frames are released.
  void evict(int afterFrames, void (*release)(T&)) {
    ++frame_;
    for (auto it = map_.begin(); it != map_.end();) {
      if (it->second.source.expired() || frame_ - it->second.lastUsed > uint64_t(afterFrames)) {
        release(it->second.value);
        it = map_.erase(it);
      } else {
        ++it;
      }
    }
  }
  void clear(void (*release)(T&)) {
    for (auto& [k, e] : map_) release(e.value);
    map_.clear();
  }
  size_t size() const { return map_.size(); }

  static size_t filterKey(const ColorMatrix* f);

 private:
  struct Key {
    const Image* image;
    size_t filter;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<const void*>()(k.image) ^ (k.filter * 1000003u); }
  };
  std::unordered_map<Key, Entry, KeyHash> map_;
  uint64_t frame_ = 0;
};

size_t colorMatrixKey(const ColorMatrix* f);

template <class T>
size_t DerivedCache<T>::filterKey(const ColorMatrix* f) {
  return colorMatrixKey(f);
}

}  // namespace rt

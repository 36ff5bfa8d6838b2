#pragma once
// Puts the display tree on an SDL renderer: every leaf's cached raster is
// uploaded once as a texture and drawn under the leaf's full transform, with
// its alpha and the colour-matrix filters of it and its ancestors applied to
// the raster. The window, the headless screen and drawing into a bitmap all
// use this one class, so they look the same.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "runtime/core/Geometry.h"
#include "runtime/core/Image.h"
#include "runtime/display/ColorMatrix.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

class Compositor {
 public:
  explicit Compositor(SDL_Renderer* renderer);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Clears to the background and draws root (with its own transform) under
  // `view`, the mapping from stage points to target pixels.
  void drawFrame(DisplayObject& root, const Matrix& view, uint32_t backgroundRgb);
  // Draws obj in its own local space mapped by m (its own transform is not
  // applied), without clearing.
  void drawObject(DisplayObject& obj, const Matrix& m);

  // Textures unused for this many frames are released.
  int evictAfterFrames = 90;
  size_t textureCount() const { return cache_.size(); }
  // Counts of the last frame, for benchmarks.
  int lastDrawCalls() const { return drawCalls_; }

 private:
  struct Entry {
    std::weak_ptr<Image> source;
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
  };
  struct Key {
    const Image* image;
    size_t filter;
    bool smooth;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.image) ^ (k.filter * 1000003u) ^ (k.smooth ? 0x9e3779b9u : 0);
    }
  };

  void drawNode(DisplayObject& o, const Matrix& m, double alpha, const ColorMatrix* filter);
  void drawRaster(const ImagePtr& img, double originX, double originY, double scale, const Matrix& m, double alpha,
                  const ColorMatrix* filter, bool smooth);
  SDL_Texture* texture(const ImagePtr& img, const ColorMatrix* filter, bool smooth);
  void evict();

  SDL_Renderer* renderer_;
  std::unordered_map<Key, Entry, KeyHash> cache_;
  uint64_t frame_ = 0;
  int drawCalls_ = 0;
};

// Draws obj into a new transparent image of the given size under m (obj's own
// transform is not applied), with the same compositor as the screen.
ImagePtr renderToImage(DisplayObject& obj, int width, int height, const Matrix& m = {}, uint32_t argbFill = 0);

// Writes a premultiplied ARGB32 image as PNG; false (logged) on failure.
bool writePng(const Image& img, const std::string& path);

}  // namespace rt

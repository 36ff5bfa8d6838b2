#pragma once
// A raster in Cairo's ARGB32 layout: premultiplied alpha, one native-endian
// 32-bit word per pixel (0xAARRGGBB), rows packed without padding.
#include <cstdint>
#include <memory>
#include <vector>

namespace rt {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height words

  Image() = default;
  Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  bool empty() const { return width <= 0 || height <= 0; }
  int stride() const { return width * 4; }
  uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace rt

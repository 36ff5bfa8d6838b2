// PNG through libpng's simplified API, which keeps its longjmp error handling
// inside the library, away from our C++ frames.
#include <png.h>

#include <algorithm>
#include <cstring>

#include "runtime/codec/Picture.h"

namespace rt::codec {

namespace {
void fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}
}  // namespace

std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string* error, const DecodeLimits& limits) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    fail(error, std::string("broken PNG: ") + png.message);
    return std::nullopt;
  }
  if (png.width == 0 || png.height == 0 || png.width > uint32_t(limits.maxSide) ||
      png.height > uint32_t(limits.maxSide) || uint64_t(png.width) * png.height > limits.maxPixels) {
    fail(error, "PNG too large: " + std::to_string(png.width) + " x " + std::to_string(png.height));
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    fail(error, std::string("broken PNG: ") + png.message);
    png_image_free(&png);
    return std::nullopt;
  }
  png_image_free(&png);
  // libpng stops after the last row; a file cut off before its end chunk is
  // still a truncated download.
  static const uint8_t kEnd[8] = {0, 0, 0, 0, 'I', 'E', 'N', 'D'};
  if (std::search(bytes.begin(), bytes.end(), kEnd, kEnd + 8) == bytes.end()) {
    fail(error, "broken PNG: data ends before the end chunk");
    return std::nullopt;
  }
  Image img(int(png.width), int(png.height));
  const uint8_t* p = rgba.data();
  for (auto& px : img.pixels) {
    px = premultiply(p[0], p[1], p[2], p[3]);
    p += 4;
  }
  return img;
}

std::optional<Bytes> encodePng(const Image& image, std::string* error, bool fast) {
  if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    fail(error, "no picture to encode");
    return std::nullopt;
  }
  std::vector<uint8_t> rgba(image.pixels.size() * 4);
  uint8_t* p = rgba.data();
  for (uint32_t px : image.pixels) {
    unpremultiply(px, p[0], p[1], p[2], p[3]);
    p += 4;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = uint32_t(image.width);
  png.height = uint32_t(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (fast) png.flags |= PNG_IMAGE_FLAG_FAST;
  // Written once into room for the largest file the picture can give: asking
  // libpng for the size first would compress the whole picture twice.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  Bytes out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
    fail(error, std::string("PNG encoding failed: ") + png.message);
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace rt::codec

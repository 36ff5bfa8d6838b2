// Any bytes as a downloaded picture: decode within small limits and, when a
// picture comes out, encode it again and decode that. Refusals are
// expected; crashes, leaks and undefined behaviour are not.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  rt::codec::DecodeLimits limits;
  limits.maxSide = 1024;
  limits.maxPixels = 512 * 512;
  std::string why;
  auto img = rt::codec::decodePicture(std::span<const uint8_t>(data, size), &why, limits);
  if (!img) {
    if (why.empty()) __builtin_trap();  // every refusal says why
    return 0;
  }
  if (img->empty() || img->width > limits.maxSide || img->height > limits.maxSide ||
      img->pixels.size() != size_t(img->width) * size_t(img->height))
    __builtin_trap();
  for (uint32_t px : img->pixels) {
    uint32_t a = px >> 24;
    if (((px >> 16) & 0xFF) > a || ((px >> 8) & 0xFF) > a || (px & 0xFF) > a) __builtin_trap();  // premultiplied
  }
  // Written again, it reads back as straight alpha gives it.
  {
    auto png = rt::codec::encodePng(*img, &why);
    if (!png) __builtin_trap();
    auto back = rt::codec::decodePicture(*png, &why, limits);
    if (!back || back->width != img->width || back->height != img->height) __builtin_trap();
    for (size_t i = 0; i < img->pixels.size(); ++i) {
      uint8_t r, g, b, a;
      rt::codec::unpremultiply(img->pixels[i], r, g, b, a);
      if (back->pixels[i] != rt::codec::premultiply(r, g, b, a)) __builtin_trap();
    }
  }
  return 0;
}

/*
 * Converts single pixels between straight and premultiplied colour, and picks the decoder for a
 * picture from its first bytes. The PNG code leans on both conversions, for reading and for
 * writing. Decoding goes by signature alone, and the chosen decoder's result and error text are
 * passed on unchanged.
 */
#include "runtime/codec/Picture.h"

#include <algorithm>

namespace rt::codec {

namespace {
inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
  // For c 200 and a 128, t is 25728 and the result 100. The sums stay below 65536, which lets
  // premultiplyRow do the same in 16-bit lanes; the two must round alike.
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;  // exact rounding of c * a / 255
}
}  // namespace

uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (a == 255) return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  if (a == 0) return 0;
  return (uint32_t(a) << 24) | (mulDiv255(r, a) << 16) | (mulDiv255(g, a) << 8) | mulDiv255(b, a);
}

void unpremultiply(uint32_t argb, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
  a = uint8_t(argb >> 24);
  uint32_t pr = (argb >> 16) & 0xFF, pg = (argb >> 8) & 0xFF, pb = argb & 0xFF;
  if (a == 255) {
    r = uint8_t(pr), g = uint8_t(pg), b = uint8_t(pb);
    return;
  }
  if (a == 0) {
    r = g = b = 0;
    return;
  }
  // A channel above alpha is not valid premultiplied data; clamp it.
  auto un = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  // Rounding loses a little: 200 at alpha 128 is stored as 100 and comes back as 199.
  r = un(pr), g = un(pg), b = un(pb);
}

PictureFormat sniffFormat(std::span<const uint8_t> bytes) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::equal(png, png + 8, bytes.begin())) return PictureFormat::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureFormat::Jpeg;
  return PictureFormat::Unknown;
}

std::optional<Image> decodePicture(std::span<const uint8_t> bytes, std::string* error,
                                   const DecodeLimits& limits) {
  switch (sniffFormat(bytes)) {
    case PictureFormat::Png: return decodePng(bytes, error, limits);
    case PictureFormat::Jpeg: return decodeJpeg(bytes, error, limits);
    case PictureFormat::Unknown: break;
  }
  if (error) *error = bytes.empty() ? "no picture data" : "not a PNG or JPEG picture";
  return std::nullopt;
}

}  // namespace rt::codec

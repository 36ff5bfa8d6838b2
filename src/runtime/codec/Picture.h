#pragma once
// PNG and JPEG to and from rt::Image (premultiplied ARGB32). Decoding takes
// the bytes of any of the two formats (told apart by their signature) and
// refuses truncated data, garbage and pictures past the size limits with a
// reason instead of crashing.
//
//   std::string why;
//   auto img = rt::codec::decodePicture(bytes, &why);
//   auto png = rt::codec::encodePng(*img);
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/Image.h"

namespace rt::codec {

using Bytes = std::vector<uint8_t>;

// Pictures larger than this are refused before any pixel memory is taken.
struct DecodeLimits {
  int maxSide = 8192;
  uint64_t maxPixels = 4096ull * 4096ull;
};

enum class PictureFormat { Unknown, Png, Jpeg };
PictureFormat sniffFormat(std::span<const uint8_t> bytes);

std::optional<Image> decodePicture(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                   const DecodeLimits& limits = {});
std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string* error = nullptr,
                               const DecodeLimits& limits = {});
std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                const DecodeLimits& limits = {});

// PNG keeps the alpha channel (stored straight, as PNG requires; a picture
// without any transparency is stored as RGB). Written by a compressor made
// for flat art (runtime/codec/Deflate.h): on the game's pictures the files
// come out smaller than libpng's default makes them, for a twentieth of the
// work; photographs would come out larger.
std::optional<Bytes> encodePng(const Image& image, std::string* error = nullptr);
// A fast PNG of a screen's frame: RGB, every pixel taken as opaque whatever
// its alpha says, with no copy of the frame made to force it.
std::optional<Bytes> encodeOpaquePng(const Image& image, std::string* error = nullptr);
// JPEG has no alpha: transparent parts come out over white. quality 1..100.
std::optional<Bytes> encodeJpeg(const Image& image, int quality, std::string* error = nullptr);

// Conversions between straight RGBA bytes and premultiplied ARGB32 words.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Straight r, g, b, a of a premultiplied word.
void unpremultiply(uint32_t argb, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);

}  // namespace rt::codec

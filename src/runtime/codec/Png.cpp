// PNG. Pictures are written by our own row compressor. The common pictures
// (8-bit RGB and RGBA, not interlaced) are read with libdeflate in one call;
// everything else, and every file the quick reader has a doubt about, goes
// through libpng's simplified API, which keeps its longjmp error handling
// inside the library, away from our C++ frames.
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/codec/Deflate.h"
#include "runtime/codec/Picture.h"

namespace rt::codec {

namespace {
void fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t readBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
void putBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
bool isChunk(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Chunks after which libpng's simplified reader still hands 8-bit RGB(A)
// samples over untouched (a background only matters without alpha in the
// output; sRGB is what it assumes anyway).
bool leavesSamplesAlone(const uint8_t* type) {
  for (const char* name : {"bKGD", "pHYs", "sRGB", "tEXt", "zTXt", "iTXt", "tIME"})
    if (isChunk(type, name)) return true;
  return false;
}

// A pixel's bytes in a word, in memory order, and back; the byte-wise sums
// below do not care which order that is.
template <size_t Bpp>
inline uint32_t loadPixel(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, Bpp);
  return v;
}
template <size_t Bpp>
inline void storePixel(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, Bpp);
}
// Each byte of x plus the same byte of y, modulo 256.
inline uint32_t addBytes(uint32_t x, uint32_t y) {
  return ((x & 0x7F7F7F7Fu) + (y & 0x7F7F7F7Fu)) ^ ((x ^ y) & 0x80808080u);
}
// Each byte's (x + y) / 2, rounded down.
inline uint32_t halfSumBytes(uint32_t x, uint32_t y) { return (x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1); }

inline uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int(a) + int(b) - int(c);
  const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

template <size_t Bpp>
void paethRow(uint8_t* row, const uint8_t* up, size_t n) {
#if defined(__SSE2__)
  // One pixel at a time in 16-bit lanes: pa = |b - c|, pb = |a - c|,
  // pc = |a + b - 2c|, and the first of a, b, c whose distance is smallest.
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero, c = zero;
  auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  for (size_t i = 0; i < n; i += Bpp) {
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(loadPixel<Bpp>(up + i))), zero);
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = absolute(bc), pb = absolute(ac), pc = absolute(_mm_add_epi16(bc, ac));
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    const __m128i takeA = _mm_cmpeq_epi16(smallest, pa), takeB = _mm_cmpeq_epi16(smallest, pb);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, c));
    const __m128i nearest = _mm_or_si128(_mm_and_si128(takeA, a), _mm_andnot_si128(takeA, bOrC));
    const __m128i x = _mm_add_epi8(_mm_packus_epi16(nearest, nearest), _mm_cvtsi32_si128(int(loadPixel<Bpp>(row + i))));
    storePixel<Bpp>(row + i, uint32_t(_mm_cvtsi128_si32(x)));
    a = _mm_unpacklo_epi8(x, zero);
    c = b;
  }
#else
  for (size_t i = 0; i < Bpp; ++i) row[i] = uint8_t(row[i] + up[i]);
  for (size_t i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + paeth(row[i - Bpp], up[i], up[i - Bpp]));
#endif
}

// Undoes a row's filter in place; `up` is the row above, already undone
// (zeros above the first row).
template <size_t Bpp>
bool unfilter(uint8_t filter, uint8_t* __restrict row, const uint8_t* __restrict up, size_t n) {
  switch (filter) {
    case 0: return true;
    case 1:
      for (uint32_t i = 0, left = 0; i < n; i += Bpp) storePixel<Bpp>(row + i, left = addBytes(loadPixel<Bpp>(row + i), left));
      return true;
    case 2: {
      size_t i = 0;
#if defined(__SSE2__)
      for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
      }
#endif
      for (; i < n; ++i) row[i] = uint8_t(row[i] + up[i]);
      return true;
    }
    case 3:
      for (uint32_t i = 0, left = 0; i < n; i += Bpp)
        storePixel<Bpp>(row + i, left = addBytes(loadPixel<Bpp>(row + i), halfSumBytes(left, loadPixel<Bpp>(up + i))));
      return true;
    case 4: paethRow<Bpp>(row, up, n); return true;
    default: return false;
  }
}

// Straight RGBA to premultiplied words, exactly as premultiply() does it.
void premultiplyRow(const uint8_t* s, uint32_t* out, size_t width) {
  size_t x = 0;
#if defined(__SSE2__)
  // Four pixels at a time, two to a register in 16-bit lanes: each colour
  // times alpha, alpha times 255, rounded as mulDiv255 rounds, red and blue
  // swapped into the word's order.
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i colours = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1), opaque = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  auto times = [&](__m128i v) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, _mm_or_si128(_mm_and_si128(alpha, colours), opaque)), half);
    const __m128i r = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(r, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
  };
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
    const __m128i words = _mm_packus_epi16(times(_mm_unpacklo_epi8(v, zero)), times(_mm_unpackhi_epi8(v, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), words);
  }
#endif
  for (; x < width; ++x) out[x] = premultiply(s[x * 4], s[x * 4 + 1], s[x * 4 + 2], s[x * 4 + 3]);
}

// 8-bit RGB and RGBA without interlacing, with no chunk that changes the
// samples, decoded with one call to libdeflate. Anything else, and anything
// it doubts (a bad checksum, a stream that does not fill the rows exactly, a
// picture past the limits), is left to libpng, whose verdict and message
// stand: nullopt here means only "not mine".
std::optional<Image> decodeCommonPng(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
  const uint8_t* p = bytes.data() + 8;
  const uint8_t* const end = bytes.data() + bytes.size();
  uint32_t width = 0, height = 0, channels = 0;
  std::vector<std::span<const uint8_t>> data;
  size_t dataSize = 0;
  bool header = false, dataOver = false, ended = false;
  while (!ended) {
    if (end - p < 12) return std::nullopt;
    const uint32_t length = readBe32(p);
    const uint8_t* type = p + 4;
    if (length > 0x7FFFFFFFu || size_t(end - p) - 12 < length) return std::nullopt;
    const uint8_t* body = p + 8;
    if (libdeflate_crc32(0, type, size_t(length) + 4) != readBe32(body + length)) return std::nullopt;
    p = body + length + 4;
    if (!header) {
      if (!isChunk(type, "IHDR") || length != 13) return std::nullopt;
      width = readBe32(body);
      height = readBe32(body + 4);
      const uint8_t depth = body[8], colour = body[9];
      if (depth != 8 || (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
        return std::nullopt;
      if (width == 0 || height == 0 || width > uint32_t(limits.maxSide) || height > uint32_t(limits.maxSide) ||
          uint64_t(width) * height > limits.maxPixels)
        return std::nullopt;
      channels = colour == 6 ? 4 : 3;
      header = true;
    } else if (isChunk(type, "IDAT")) {
      if (dataOver) return std::nullopt;
      data.emplace_back(body, length);
      dataSize += length;
    } else if (isChunk(type, "IEND")) {
      ended = true;
    } else if (leavesSamplesAlone(type)) {
      dataOver = !data.empty();
    } else {
      return std::nullopt;
    }
  }
  if (data.empty()) return std::nullopt;

  Bytes joined;
  const uint8_t* stream = data[0].data();
  if (data.size() > 1) {
    joined.reserve(dataSize);
    for (auto part : data) joined.insert(joined.end(), part.begin(), part.end());
    stream = joined.data();
  }
  const size_t rowBytes = size_t(width) * channels, rawSize = (rowBytes + 1) * height;
  auto raw = std::make_unique_for_overwrite<uint8_t[]>(rawSize);
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) return std::nullopt;
  size_t used = 0;
  const libdeflate_result result =
      libdeflate_zlib_decompress_ex(inflater, stream, dataSize, raw.get(), rawSize, &used, nullptr);
  libdeflate_free_decompressor(inflater);
  if (result != LIBDEFLATE_SUCCESS || used != dataSize) return std::nullopt;

  Image img(static_cast<int>(width), static_cast<int>(height));
  const std::vector<uint8_t> zeros(rowBytes, 0);
  const uint8_t* up = zeros.data();
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = raw.get() + size_t(y) * (rowBytes + 1);
    const bool known = channels == 3 ? unfilter<3>(row[0], row + 1, up, rowBytes) : unfilter<4>(row[0], row + 1, up, rowBytes);
    if (!known) return std::nullopt;
    up = row + 1;
    const uint8_t* s = row + 1;
    uint32_t* px = img.pixels.data() + size_t(y) * width;
    if (channels == 3) {
      for (uint32_t x = 0; x < width; ++x, s += 3) px[x] = 0xFF000000u | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
    } else {
      premultiplyRow(s, px, width);
    }
  }
  return img;
}

bool allOpaque(const Image& image) {
  uint32_t all = 0xFF000000u;
  for (uint32_t p : image.pixels) all &= p;
  return (all >> 24) == 0xFF;
}

#if defined(__x86_64__)
// Four words to twelve bytes with one shuffle. Each store writes sixteen:
// the four past the twelve are written again next, and stopping two pixels
// short of the end keeps them inside the row. Returns the pixels done.
__attribute__((target("ssse3"))) size_t opaquePixelsSsse3(const uint32_t* px, size_t width, uint8_t* out) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  size_t x = 0;
  for (; x + 6 <= width; x += 4, out += 12)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x)), order));
  return x;
}
#endif

// A row of the picture as a PNG holds it: the filter byte (none: flat art
// repeats itself along and down the rows, which the row compressor finds
// directly), then RGB or straight RGBA.
void opaqueRow(const void* context, size_t y, uint8_t* out) {
  const Image& image = *static_cast<const Image*>(context);
  const size_t width = size_t(image.width);
  const uint32_t* px = image.pixels.data() + y * width;
  *out++ = 0;
  size_t x = 0;
#if defined(__x86_64__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    x = opaquePixelsSsse3(px, width, out);
    out += x * 3;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Four pixels to twelve bytes: each word byte-swapped has red, green and
    // blue in its low three bytes in memory order.
    for (; x + 4 <= width; x += 4, out += 12) {
      const uint64_t p0 = __builtin_bswap32(px[x]) >> 8, p1 = __builtin_bswap32(px[x + 1]) >> 8;
      const uint64_t p2 = __builtin_bswap32(px[x + 2]) >> 8, p3 = __builtin_bswap32(px[x + 3]) >> 8;
      const uint64_t low = p0 | p1 << 24 | p2 << 48;
      const uint32_t high = uint32_t(p2 >> 16 | p3 << 8);
      std::memcpy(out, &low, 8);
      std::memcpy(out + 8, &high, 4);
    }
  }
  for (; x < width; ++x, out += 3) {
    const uint32_t p = px[x];
    out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p);
  }
}

// unpremultiply() inline: most pixels of a picture are wholly opaque or
// wholly clear, and take no division.
void straightRow(const void* context, size_t y, uint8_t* out) {
  const Image& image = *static_cast<const Image*>(context);
  const uint32_t* px = image.pixels.data() + y * size_t(image.width);
  *out++ = 0;
  for (int x = 0; x < image.width; ++x, out += 4) {
    const uint32_t p = px[x], a = p >> 24;
    if (a == 255) {
      out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p), out[3] = 255;
    } else if (a == 0) {
      std::memset(out, 0, 4);
    } else {
      unpremultiply(p, out[0], out[1], out[2], out[3]);
    }
  }
}

// Our own writer: one data chunk from the row compressor.
std::optional<Bytes> encodeQuickPng(const Image& image, bool alpha, std::string* error) {
  const size_t width = size_t(image.width), height = size_t(image.height);
  const size_t channels = alpha ? 4 : 3, rowBytes = width * channels + 1;
  Bytes out(kSignature, kSignature + 8);
  uint8_t header[8 + 13 + 4] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  putBe32(header + 8, uint32_t(width));
  putBe32(header + 12, uint32_t(height));
  header[16] = 8;              // bits per sample
  header[17] = alpha ? 6 : 2;  // RGBA or RGB
  putBe32(header + 21, libdeflate_crc32(0, header + 4, 17));
  out.insert(out.end(), header, header + sizeof header);
  const size_t dataAt = out.size();
  static const uint8_t kDataStart[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
  out.insert(out.end(), kDataStart, kDataStart + 8);
  deflateRows(rowBytes, height, channels, alpha ? straightRow : opaqueRow, &image, out);
  const size_t length = out.size() - dataAt - 8;
  if (length > 0x7FFFFFFFu) {
    fail(error, "picture too large for PNG");
    return std::nullopt;
  }
  putBe32(out.data() + dataAt, uint32_t(length));
  uint8_t tail[4 + 12] = {0, 0, 0, 0, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  putBe32(tail, libdeflate_crc32(0, out.data() + dataAt + 4, length + 4));
  out.insert(out.end(), tail, tail + sizeof tail);
  return out;
}

bool encodable(const Image& image, std::string* error) {
  if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    fail(error, "no picture to encode");
    return false;
  }
  return true;
}

}  // namespace

std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string* error, const DecodeLimits& limits) {
  if (auto img = decodeCommonPng(bytes, limits)) return img;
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

std::optional<Bytes> encodePng(const Image& image, std::string* error) {
  if (!encodable(image, error)) return std::nullopt;
  return encodeQuickPng(image, !allOpaque(image), error);
}

std::optional<Bytes> encodeOpaquePng(const Image& image, std::string* error) {
  if (!encodable(image, error)) return std::nullopt;
  return encodeQuickPng(image, false, error);
}

}  // namespace rt::codec

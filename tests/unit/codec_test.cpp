/*
 * Holds the picture codec to outside judges: libdeflate inflates what the compressor wrote, and
 * libpng both reads the PNG files the encoder makes and writes files for the decoder to read.
 * Pixels are premultiplied ARGB words in memory but straight alpha in a PNG, so expected values go
 * through the same conversion before an exact comparison. The later tests cover JPEG, damaged data
 * with the reasons given for it, and size limits. The helpers at the top make the pictures and
 * files that the tests share.
 */
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "runtime/codec/Deflate.h"
#include "runtime/codec/Picture.h"

namespace {

using namespace rt;
using namespace rt::codec;

// A picture with transparent, half-transparent and opaque parts.
Image sample(int w = 16, int h = 12) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Alpha climbs from 0 in the first column to 255 in the last, by 17 a column at width 16.
      // The width must be at least 2, or this divides by zero. In larger pictures the colour
      // values wrap round at 256, which just adds variety.
      uint8_t a = uint8_t(x * 255 / (w - 1));
      img.at(x, y) = premultiply(uint8_t(y * 20), uint8_t(255 - x * 10), 128, a);
    }
  return img;
}

// Compares the four bytes of a pixel separately and returns the largest distance, so alpha counts
// as much as the colours.
int maxChannelDiff(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return d;
}

TEST(CodecPixels, PremultiplyAndBack) {
  struct Case {
    uint8_t r, g, b, a;
    uint32_t word;
  };
  // With alpha 51, a fifth of 255, the colours 10, 20, 30 become 2, 4, 6, and the word is
  // 0x33020406 with alpha in the top byte.
  for (const Case& c : {Case{255, 128, 0, 255, 0xFFFF8000u}, Case{255, 255, 255, 0, 0u}, Case{255, 0, 0, 128, 0x80800000u},
                        Case{10, 20, 30, 51, 0x33020406u}}) {
    EXPECT_EQ(premultiply(c.r, c.g, c.b, c.a), c.word);
    uint8_t r, g, b, a;
    unpremultiply(c.word, r, g, b, a);
    EXPECT_EQ(a, c.a);
    // Colours are compared only for opaque pixels: at alpha 0 they are gone, and at low alphas
    // several colours share one premultiplied value.
    if (c.a == 255) EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.r, c.g, c.b}));
  }
  // A channel above alpha is invalid premultiplied data: clamped, not wrapped.
  uint8_t r, g, b, a;
  // Red 255 over alpha 16 works out at about 4064, which would come out as 224 if it were merely
  // cut to a byte.
  unpremultiply(0x10FF0000u, r, g, b, a);
  EXPECT_EQ(r, 255);
}

TEST(CodecPng, RoundTripKeepsEveryPixel) {
  Image img = sample();
  auto png = encodePng(img);
  ASSERT_TRUE(png);
  EXPECT_EQ(sniffFormat(*png), PictureFormat::Png);
  auto back = decodePicture(*png);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, img.width);
  ASSERT_EQ(back->height, img.height);
  // Straight alpha in the file: low alphas lose a little colour precision.
  for (size_t i = 0; i < img.pixels.size(); ++i) ASSERT_LE(maxChannelDiff(back->pixels[i], img.pixels[i]), 1) << i;
  // The tolerance above would let an alpha be off by one, so both ends of the ramp are checked
  // exactly.
  EXPECT_EQ(back->at(0, 0) >> 24, 0u);
  EXPECT_EQ(back->at(15, 11) >> 24, 255u);
}

// The row compressor's streams, read back by another inflater: nothing at
// all, one byte over and over, and byte counts so skewed (Fibonacci, with no
// repeats looked for) that the plain Huffman code would be too deep for
// deflate's fifteen bits.
TEST(CodecDeflate, StreamsInflateToWhatWentIn) {
  // 2, 3, 5, 8... times: a Huffman code of them is 19 deep, in one block.
  std::vector<uint8_t> skewed;
  uint32_t a = 2, b = 3;
  // After each value the pair moves one step along the series: 2, 3 becomes 3, 5 and then 5, 8.
  // The values are 0, 9, 18 and so on up to 162.
  for (uint8_t v = 0; v < 19; ++v, std::swap(a, b), b += a) skewed.insert(skewed.end(), a, uint8_t(v * 9));
  // Shuffling breaks up the long runs of equal bytes, and the fixed seed keeps the input the same
  // from run to run.
  std::shuffle(skewed.begin(), skewed.end(), std::mt19937(3));
  // pixelBytes and rowBytes go straight to deflateBytes. With both at 0 no repeats are looked for,
  // so the skewed data rests on the Huffman code alone.
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    size_t pixelBytes, rowBytes;
  };
  const Case cases[] = {
      {"nothing", {}, 3, 100},
      {"one byte over and over", std::vector<uint8_t>(100000, 42), 1, 0},
      {"skewed", skewed, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> z;
    deflateBytes(c.data.data(), c.data.size(), c.pixelBytes, c.rowBytes, z);
    // The spare byte makes a stream that inflates to too much show up as a longer result, and
    // gives the empty case a real buffer.
    std::vector<uint8_t> back(c.data.size() + 1);
    size_t got = 0;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    // Success also means that the zlib header and the Adler-32 checksum at the end were right,
    // since libdeflate checks both.
    const auto result = libdeflate_zlib_decompress(d, z.data(), z.size(), back.data(), back.size(), &got);
    libdeflate_free_decompressor(d);
    ASSERT_EQ(result, LIBDEFLATE_SUCCESS);
    back.resize(got);
    EXPECT_EQ(back, c.data);
  }
}

// PNG files made with libpng's full writer, so every filter, colour type and
// chunk layout a server may send can be had; and libpng's own reading of
// them (as the simplified reader gives it, premultiplied) to compare with.
struct PngLayout {
  // Width and height are all a case has to give; the rest defaults to plain 8-bit RGBA with the
  // filters left to libpng.
  int width, height;
  int colour = PNG_COLOR_TYPE_RGB_ALPHA;
  int depth = 8;
  int filters = PNG_ALL_FILTERS;
  int interlace = PNG_INTERLACE_NONE;
  size_t dataChunk = 8192;  // the most bytes in one data chunk
  // Called after the header is set and before it is written, so chunks added here land ahead of
  // the picture data.
  std::function<void(png_structp, png_infop)> extra = {};
};

// libpng does not allow its error handler to return, so this jumps back to the setjmp in
// libpngWrite.
void pngThrow(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngAppend(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Does nothing, but has to be passed: without it libpng uses its own flush, which takes the io
// pointer for a FILE*.
void pngFlush(png_structp) {}

// Samples: `channels` bytes (or 16-bit pairs) per pixel, made up from x and y.
Bytes libpngWrite(const PngLayout& layout) {
  const int channels = layout.colour == PNG_COLOR_TYPE_RGB ? 3 : layout.colour == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : layout.colour == PNG_COLOR_TYPE_GRAY_ALPHA                                      ? 2
                                                                                                       : 1;
  // Depth must be 8 or 16; a smaller one would make the rows zero bytes long.
  const size_t rowBytes = size_t(layout.width) * channels * (layout.depth / 8);
  std::vector<uint8_t> rows(rowBytes * size_t(layout.height));
  for (int y = 0; y < layout.height; ++y)
    for (size_t i = 0; i < rowBytes; ++i) {
      const size_t x = i / size_t(channels);
      // Flat runs, steps and a noisy corner, so that every filter gets picked.
      uint8_t v = uint8_t((x / 7) * 37 + size_t(y / 3) * 11 + i % size_t(channels) * 64);
      // Past the middle in both directions the smooth pattern gives way to hashed values, which do
      // not predict well from their neighbours.
      if (x > size_t(layout.width) / 2 && y > layout.height / 2) v = uint8_t((x * 2654435761u + size_t(y) * 40503u) >> 7);
      rows[size_t(y) * rowBytes + i] = v;
    }
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngThrow, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside libpng comes back here and yields an empty result, which callers check for.
  // rows and out are made before this point, so the jump does not skip their destructors.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, pngAppend, pngFlush);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, layout.filters);
  // libpng writes a data chunk each time this buffer fills, so a size of 64 spreads the picture
  // over many chunks.
  png_set_compression_buffer_size(png, layout.dataChunk);
  png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.depth, layout.colour,
               layout.interlace, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (layout.colour == PNG_COLOR_TYPE_PALETTE) {
    std::array<png_color, 256> palette;
    // All 256 entries are filled, so that any sample byte is a valid index.
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    png_set_PLTE(png, info, palette.data(), 256);
  }
  if (layout.extra) layout.extra(png, info);
  png_write_info(png, info);
  // For an interlaced file libpng asks for 7 passes and wants every row in each of them; it picks
  // out the pixels that belong to the pass.
  const int passes = layout.interlace == PNG_INTERLACE_NONE ? 1 : png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < layout.height; ++y) png_write_row(png, rows.data() + size_t(y) * rowBytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::optional<std::vector<uint32_t>> libpngRead(const Bytes& bytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  // Asking for RGBA makes libpng convert palette, grey, 16-bit and gamma-tagged files to the same
  // 8-bit layout. It must come after the header is read, which fills in the format, and before the
  // buffer size is worked out from it.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return std::nullopt;
  std::vector<uint32_t> out;
  // Uses the codec's own premultiply, so rounding is the same on both sides and the pixels can be
  // compared for equality.
  for (size_t i = 0; i < rgba.size(); i += 4) out.push_back(premultiply(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]));
  return out;
}

// The quick reader takes the common files and leaves the rest to libpng:
// either way every pixel must come out as libpng reads it.
TEST(CodecPng, EveryLayoutReadsAsLibpngReadsIt) {
  // An RGBA reading leaves the background colour out, so the decoder must not mix it into
  // transparent pixels.
  const png_color_16 background = {0, 10, 200, 30, 0};
  png_text note = {};
  note.compression = PNG_TEXT_COMPRESSION_NONE;
  note.key = const_cast<char*>("Comment");
  note.text = const_cast<char*>("made for the test");
  struct Case {
    const char* name;
    PngLayout layout;
  };
  // Fixing one filter for all rows tests each predictor alone, and the first row and first column
  // have no neighbour above or to the left. The one-pixel and one-column pictures consist of
  // little but those edges.
  const Case cases[] = {
      {"rgba, filters chosen per row", {61, 23}},
      {"rgb, filters chosen per row", {61, 23, PNG_COLOR_TYPE_RGB}},
      {"rgba, sub", {40, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_FILTER_SUB}},
      {"rgba, up", {40, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_FILTER_UP}},
      {"rgb, average", {40, 9, PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_AVG}},
      {"rgba, average", {40, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_FILTER_AVG}},
      {"rgb, paeth", {40, 9, PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_PAETH}},
      {"rgba, paeth", {40, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_FILTER_PAETH}},
      {"one pixel", {1, 1}},
      {"one column", {1, 30, PNG_COLOR_TYPE_RGB}},
      {"data in tiny chunks", {50, 20, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_ALL_FILTERS, PNG_INTERLACE_NONE, 64}},
      {"background and text", {30, 30, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_ALL_FILTERS, PNG_INTERLACE_NONE, 8192,
                                [&](png_structp p, png_infop i) {
                                  png_set_bKGD(p, i, &background);
                                  png_set_text(p, i, &note, 1);
                                  png_set_sRGB(p, i, PNG_sRGB_INTENT_PERCEPTUAL);
                                }}},
      // Left to libpng: conversions the quick reader does not do.
      {"linear gamma", {30, 30, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_ALL_FILTERS, PNG_INTERLACE_NONE, 8192,
                        [](png_structp p, png_infop i) { png_set_gAMA_fixed(p, i, PNG_FP_1); }}},
      {"rgb with a transparent colour", {30, 30, PNG_COLOR_TYPE_RGB, 8, PNG_ALL_FILTERS, PNG_INTERLACE_NONE, 8192,
                                         [](png_structp p, png_infop i) {
                                           // The sample formula gives 0, 64 and 128 for the three
                                           // channels at x = 0, y = 0, so this key is sure to
                                           // match some pixels and make them transparent.
                                           png_color_16 key = {0, 0, 64, 128, 0};  // the first pixel's colour
                                           png_set_tRNS(p, i, nullptr, 0, &key);
                                         }}},
      {"16 bits", {20, 10, PNG_COLOR_TYPE_RGB_ALPHA, 16}},
      {"palette", {20, 10, PNG_COLOR_TYPE_PALETTE}},
      {"grey with alpha", {20, 10, PNG_COLOR_TYPE_GRAY_ALPHA}},
      {"interlaced", {33, 17, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_ALL_FILTERS, PNG_INTERLACE_ADAM7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = libpngWrite(c.layout);
    ASSERT_FALSE(file.empty());
    auto expected = libpngRead(file);
    ASSERT_TRUE(expected);
    auto img = decodePng(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, c.layout.width);
    EXPECT_EQ(img->height, c.layout.height);
    EXPECT_EQ(img->pixels, *expected);
  }
}

// What the writer must cope with: long runs, rows repeating the one
// above, noise, rows too long to look back a row, a single pixel.
TEST(CodecPng, FastWritesReadBackExactly) {
  // Bands of 16 rows alternate between one solid colour and a white left third beside a green that
  // changes with each row. Up to 96 rows, the largest green is 79 * 3 = 237, which stays inside
  // its byte.
  auto flatArt = [](int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.at(x, y) = (y / 16) % 2 ? 0xFF3070C0u : x < w / 3 ? 0xFFFFFFFFu : 0xFF000000u | uint32_t(y * 3) << 8;
    return img;
  };
  auto noise = [](int w, int h, bool alpha) {
    Image img(w, h);
    // The generator is made anew on each call, so the same size and alpha setting give the same
    // pixels.
    std::mt19937 random(7);
    for (auto& p : img.pixels) {
      const uint32_t v = random();
      // Random words cannot be used as they are when alpha varies, because no channel of a
      // premultiplied pixel may exceed its alpha.
      p = alpha ? premultiply(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)) : v | 0xFF000000u;
    }
    return img;
  };
  auto translucentArt = [&](int w, int h) {
    Image img = flatArt(w, h);
    // Only the middle row is not opaque, so the need for an alpha channel shows up halfway down
    // and not in the first rows.
    for (int x = 0; x < w; ++x) img.at(x, h / 2) = premultiply(200, 100, 50, uint8_t(x));
    return img;
  };
  // The argument must be a single row: all its pixels are copied twice into a picture two rows
  // high.
  auto rowTwice = [](Image row) {
    Image img(row.width, 2);
    std::copy(row.pixels.begin(), row.pixels.end(), img.pixels.begin());
    std::copy(row.pixels.begin(), row.pixels.end(), img.pixels.begin() + row.width);
    return img;
  };
  struct Case {
    const char* name;
    Image img;
  };
  // A filter byte and 8192 pixels of 4 bytes make a row one byte longer than 32768, the furthest
  // back that deflate can point, so the second row cannot be coded as a copy of the first.
  const Case cases[] = {
      {"flat art", flatArt(1280, 96)},
      {"noise row repeated", rowTwice(noise(500, 1, false))},
      {"flat art with alpha", translucentArt(300, 70)},
      {"noise", noise(97, 31, false)},
      {"noise with alpha", noise(97, 31, true)},
      {"rows past the window", rowTwice(noise(8192, 1, true))},  // 32769 bytes a row
      {"one pixel", Image(1, 1, 0xFF123456u)},
      {"one clear pixel", Image(1, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto png = encodePng(c.img);
    ASSERT_TRUE(png);
    auto reference = libpngRead(*png);
    ASSERT_TRUE(reference) << "libpng refuses the file";
    std::vector<uint32_t> expected;
    for (uint32_t p : c.img.pixels) {
      uint8_t r, g, b, a;
      unpremultiply(p, r, g, b, a);
      // Going through straight alpha and back may round, so the source pixels make the same trip
      // first and the result must then match exactly.
      expected.push_back(premultiply(r, g, b, a));
    }
    EXPECT_EQ(*reference, expected);
    auto back = decodePng(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, expected);
  }
  // Flat art is what screenshots are: it must shrink a lot, not just be valid.
  Image art = flatArt(1280, 96);
  // The limit is a fiftieth of the picture as plain RGB: 122880 pixels are 368640 bytes, which
  // leaves 7372.
  EXPECT_LT(encodePng(art)->size(), art.pixels.size() * 3 / 50);
  // Rows that repeat the one above cost a few bytes each after the first,
  // however many rows the compressor holds at a time.
  Image repeated(300, 400);
  Image row = noise(300, 1, true);
  for (int y = 0; y < repeated.height; ++y) std::copy(row.pixels.begin(), row.pixels.end(), repeated.pixels.begin() + y * 300);
  // Allows the first row in full, 1200 bytes, and 8 more for each of the 400 rows: 4400 bytes
  // against 480000 uncompressed.
  EXPECT_LT(encodePng(repeated)->size(), 300 * 4 + 400 * 8);
  // A patch repeated along the rows (glyphs, buttons) is found too.
  Image tiles(200, 40);
  Image tile = noise(40, 40, true);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) tiles.at(x, y) = tile.at(x % 40, y);
  auto tiled = encodePng(tiles);
  EXPECT_LT(tiled->size(), 40 * 40 * 4 * 2);
  auto back = decodePng(*tiled);
  ASSERT_TRUE(back);
  std::vector<uint32_t> expected;
  for (uint32_t p : tiles.pixels) {
    uint8_t r, g, b, a;
    unpremultiply(p, r, g, b, a);
    expected.push_back(premultiply(r, g, b, a));
  }
  EXPECT_EQ(back->pixels, expected);
}

TEST(CodecPng, OpaqueWriteIgnoresAlpha) {
  Image frame(20, 4, 0x00102030u);  // a frame's alpha may be anything
  frame.at(3, 1) = 0x80FFFFFFu;
  auto png = encodeOpaquePng(frame);
  ASSERT_TRUE(png);
  // Byte 25 is the colour type: 8 bytes of signature, 8 of chunk length and name, 4 each for width
  // and height, and 1 for the depth come before it.
  EXPECT_EQ(png->at(25), 2) << "stored as RGB";
  auto back = decodePng(*png);
  ASSERT_TRUE(back);
  // The colours must come through as stored, even under alpha 0, where undoing a premultiplication
  // would lose them.
  for (size_t i = 0; i < frame.pixels.size(); ++i) EXPECT_EQ(back->pixels[i], frame.pixels[i] | 0xFF000000u) << i;
  EXPECT_FALSE(encodeOpaquePng(Image()));
}

TEST(CodecJpeg, QualityIsTheCallersAndAlphaGoesOverWhite) {
  Image img(32, 32, 0xFF2060A0u);
  img.at(0, 0) = 0;  // transparent: white in a JPEG
  auto low = encodeJpeg(img, 10);
  auto high = encodeJpeg(img, 95);
  ASSERT_TRUE(low && high);
  EXPECT_EQ(sniffFormat(*high), PictureFormat::Jpeg);
  // A flat picture compresses to nearly the same at any quality, so the sizes are compared on one
  // with gradients.
  auto noisy = sample(64, 64);
  EXPECT_LT(encodeJpeg(noisy, 10)->size(), encodeJpeg(noisy, 95)->size());
  auto back = decodePicture(*high);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 32);
  EXPECT_LE(maxChannelDiff(back->at(16, 16), 0xFF2060A0u), 6);
  EXPECT_EQ(back->at(16, 16) >> 24, 255u);
  // The low byte is blue. The picture around the corner has 0xA0 there, so a value above 0xC0 can
  // only come from the white.
  EXPECT_GT(back->at(0, 0) & 0xFF, 0xC0u) << "transparent corner comes out light";
  // Out-of-range qualities are clamped, not refused.
  EXPECT_TRUE(encodeJpeg(img, 0));
  EXPECT_TRUE(encodeJpeg(img, 1000));
}

TEST(CodecDecode, BrokenDataFailsWithAReason) {
  auto png = libpngWrite({40, 40});  // libpng's layout: filtered rows, data in several chunks
  auto ours = *encodePng(sample(40, 40));
  auto jpeg = *encodeJpeg(sample(40, 40), 80);
  auto cut = [](Bytes b, size_t keep) {
    b.resize(keep);
    return b;
  };
  // These helpers take the bytes by value, so each case damages its own copy.
  auto flipped = [](Bytes b, size_t at) {
    b[at] ^= 0xFF;
    return b;
  };
  // A change inside a chunk with its checksum made right again, so that only
  // what the chunk says is wrong.
  auto rewritten = [](Bytes b, size_t chunkAt, size_t at, uint8_t value) {
    b[at] = value;
    const size_t length = size_t(b[chunkAt]) << 24 | size_t(b[chunkAt + 1]) << 16 | size_t(b[chunkAt + 2]) << 8 | b[chunkAt + 3];
    // A PNG checksum covers the chunk's 4-byte name and its data but not the length in front, and
    // is stored big-endian right after the data.
    const uint32_t crc = libdeflate_crc32(0, b.data() + chunkAt + 4, length + 4);
    for (int i = 0; i < 4; ++i) b[chunkAt + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return b;
  };
  // The header chunk follows the 8-byte signature and takes 25 bytes, which puts the data chunk at
  // 33. At the other end, the 12-byte end chunk and the 4-byte data checksum are taken off, so
  // dataEnd is one past the last byte of compressed data. This relies on our encoder writing a
  // single data chunk straight after the header.
  const size_t header = 8, data = 33, dataEnd = ours.size() - 12 - 4;
  // The same header over rows of our own making.
  auto overRows = [&](const Bytes& png, std::vector<uint8_t> rows) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    Bytes z(libdeflate_zlib_compress_bound(c, rows.size()));
    z.resize(libdeflate_zlib_compress(c, rows.data(), rows.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);
    // Keeps signature and header, puts in a newly compressed data chunk with a correct checksum,
    // and borrows the end chunk from the given file. The rows must fit the size and colour type in
    // that header.
    Bytes out(png.begin(), png.begin() + data);
    const uint32_t n = uint32_t(z.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (24 - 8 * i)));
    for (char ch : {'I', 'D', 'A', 'T'}) out.push_back(uint8_t(ch));
    out.insert(out.end(), z.begin(), z.end());
    const uint32_t crc = libdeflate_crc32(0, out.data() + data + 4, z.size() + 4);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(crc >> (24 - 8 * i)));
    out.insert(out.end(), png.end() - 12, png.end());
    return out;
  };
  // Each row is a filter byte and 40 RGBA pixels, 161 bytes; all zeros means no filter and clear
  // pixels.
  std::vector<uint8_t> rows(size_t(40 * 4 + 1) * 40, 0);
  // Shows that a file built this way can be read, so the later failure comes from the filter byte
  // alone. PNG defines filters 0 to 4.
  ASSERT_TRUE(decodePicture(overRows(ours, rows))) << "the rows themselves are fine";
  rows[size_t(40 * 4 + 1) * 17] = 5;  // no such filter
  struct Case {
    const char* name;
    Bytes data;
    std::string reasonStart;
  };
  // Byte 29 starts the header's checksum. The cut-short case raises the height's low byte from 40
  // to 41, so the data ends one row early. The bad deflate block overwrites the first byte after
  // the 2-byte zlib header: 0x07 marks a final block of type 3, which deflate reserves.
  const Case cases[] = {
      {"empty", {}, "no picture data"},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "not a PNG or JPEG"},
      {"png signature only", cut(png, 8), "broken PNG"},
      {"png half", cut(png, png.size() / 2), "broken PNG"},
      {"png without its end", cut(png, png.size() - 12), "broken PNG"},
      {"png bad crc in header", flipped(png, 29), "broken PNG"},
      {"our png half", cut(ours, ours.size() / 2), "broken PNG"},
      {"our png bad crc in data", flipped(ours, data + 20), "broken PNG"},
      {"our png rows cut short", rewritten(ours, header, header + 8 + 7, 41), "broken PNG"},
      {"our png bad zlib checksum", rewritten(ours, data, dataEnd - 1, uint8_t(~ours[dataEnd - 1])), "broken PNG"},
      {"our png bad deflate block", rewritten(ours, data, data + 8 + 2, 0x07), "broken PNG"},
      {"our png bad filter", overRows(ours, rows), "broken PNG"},
      {"jpeg header only", cut(jpeg, 3), "broken JPEG"},
      {"jpeg half", cut(jpeg, jpeg.size() / 2), "broken JPEG"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(decodePicture(c.data, &why)) << c.name;
    // Searching backwards from position 0 matches only at the start, so this checks the prefix and
    // leaves the rest of the reason free.
    EXPECT_EQ(why.rfind(c.reasonStart, 0), 0u) << c.name << ": " << why;
  }
}

TEST(CodecDecode, SizeLimitsApplyBeforeDecoding) {
  DecodeLimits limits;
  limits.maxSide = 100;
  limits.maxPixels = 50 * 50;
  struct Case {
    int w, h;
    bool fits;
  };
  // Both limits include their own value: a side of 100 and 2500 pixels pass. 101x1 breaks only the
  // side limit, and 60x60, at 3600 pixels, only the pixel limit.
  for (const Case& c : {Case{100, 20, true}, Case{101, 1, false}, Case{50, 50, true}, Case{60, 60, false}}) {
    Image img(c.w, c.h, 0xFF000000u);
    for (const Bytes& data : {*encodePng(img), *encodeJpeg(img, 50)}) {
      std::string why;
      auto out = decodePicture(data, &why, limits);
      EXPECT_EQ(out.has_value(), c.fits) << c.w << "x" << c.h << " " << why;
      if (!c.fits) EXPECT_NE(why.find("too large"), std::string::npos) << why;
    }
  }
  std::string why;
  // A picture with no pixels cannot be written, and the encoder has to give a reason just as the
  // decoder does.
  EXPECT_FALSE(encodePng(Image(), &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace

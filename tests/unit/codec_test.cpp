#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "runtime/codec/Picture.h"

namespace {

using namespace rt;
using namespace rt::codec;

// A picture with transparent, half-transparent and opaque parts.
Image sample(int w = 16, int h = 12) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t a = uint8_t(x * 255 / (w - 1));
      img.at(x, y) = premultiply(uint8_t(y * 20), uint8_t(255 - x * 10), 128, a);
    }
  return img;
}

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
  for (const Case& c : {Case{255, 128, 0, 255, 0xFFFF8000u}, Case{255, 255, 255, 0, 0u}, Case{255, 0, 0, 128, 0x80800000u},
                        Case{10, 20, 30, 51, 0x33020406u}}) {
    EXPECT_EQ(premultiply(c.r, c.g, c.b, c.a), c.word);
    uint8_t r, g, b, a;
    unpremultiply(c.word, r, g, b, a);
    EXPECT_EQ(a, c.a);
    if (c.a == 255) EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.r, c.g, c.b}));
  }
  // A channel above alpha is invalid premultiplied data: clamped, not wrapped.
  uint8_t r, g, b, a;
  unpremultiply(0x10FF0000u, r, g, b, a);
  EXPECT_EQ(r, 255);
}

TEST(CodecPng, RoundTripKeepsEveryPixel) {
  Image img = sample();
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "small");
    auto png = encodePng(img, nullptr, fast);
    ASSERT_TRUE(png);
    EXPECT_EQ(sniffFormat(*png), PictureFormat::Png);
    auto back = decodePicture(*png);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width, img.width);
    ASSERT_EQ(back->height, img.height);
    // Straight alpha in the file: low alphas lose a little colour precision.
    for (size_t i = 0; i < img.pixels.size(); ++i) ASSERT_LE(maxChannelDiff(back->pixels[i], img.pixels[i]), 1) << i;
    EXPECT_EQ(back->at(0, 0) >> 24, 0u);
    EXPECT_EQ(back->at(15, 11) >> 24, 255u);
  }
}

TEST(CodecJpeg, QualityIsTheCallersAndAlphaGoesOverWhite) {
  Image img(32, 32, 0xFF2060A0u);
  img.at(0, 0) = 0;  // transparent: white in a JPEG
  auto low = encodeJpeg(img, 10);
  auto high = encodeJpeg(img, 95);
  ASSERT_TRUE(low && high);
  EXPECT_EQ(sniffFormat(*high), PictureFormat::Jpeg);
  auto noisy = sample(64, 64);
  EXPECT_LT(encodeJpeg(noisy, 10)->size(), encodeJpeg(noisy, 95)->size());
  auto back = decodePicture(*high);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 32);
  EXPECT_LE(maxChannelDiff(back->at(16, 16), 0xFF2060A0u), 6);
  EXPECT_EQ(back->at(16, 16) >> 24, 255u);
  EXPECT_GT(back->at(0, 0) & 0xFF, 0xC0u) << "transparent corner comes out light";
  // Out-of-range qualities are clamped, not refused.
  EXPECT_TRUE(encodeJpeg(img, 0));
  EXPECT_TRUE(encodeJpeg(img, 1000));
}

TEST(CodecDecode, BrokenDataFailsWithAReason) {
  auto png = *encodePng(sample(40, 40));
  auto jpeg = *encodeJpeg(sample(40, 40), 80);
  auto cut = [](Bytes b, size_t keep) {
    b.resize(keep);
    return b;
  };
  auto flipped = [](Bytes b, size_t at) {
    b[at] ^= 0xFF;
    return b;
  };
  struct Case {
    const char* name;
    Bytes data;
    std::string reasonStart;
  };
  const Case cases[] = {
      {"empty", {}, "no picture data"},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "not a PNG or JPEG"},
      {"png signature only", cut(png, 8), "broken PNG"},
      {"png half", cut(png, png.size() / 2), "broken PNG"},
      {"png without its end", cut(png, png.size() - 12), "broken PNG"},
      {"png bad crc in header", flipped(png, 29), "broken PNG"},
      {"jpeg header only", cut(jpeg, 3), "broken JPEG"},
      {"jpeg half", cut(jpeg, jpeg.size() / 2), "broken JPEG"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(decodePicture(c.data, &why)) << c.name;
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
  EXPECT_FALSE(encodePng(Image(), &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace

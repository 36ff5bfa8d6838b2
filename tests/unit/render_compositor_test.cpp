#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <stdlib.h>

#include "runtime/codec/Picture.h"
#include "runtime/display/Bitmap.h"
#include "runtime/core/Log.h"

#include "runtime/display/Container.h"
#include "runtime/display/Shape.h"
#include "runtime/render/CairoPainter.h"
#include "runtime/render/Compositor.h"

namespace {

using namespace rt;

ShapePtr square(double size, uint32_t rgb, double alpha = 1) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(rgb, alpha);
  s->graphics().drawRect(-size / 2, -size / 2, size, size);
  s->graphics().endFill();
  return s;
}

uint32_t rgbAt(const Image& img, int x, int y) { return img.at(x, y) & 0xffffff; }

int channel(uint32_t p, int shift) { return int((p >> shift) & 0xff); }

// Colours on an opaque white frame: premultiplied maths must come out right
// for plain, half-transparent, filtered and nested content.
TEST(Compositor, ColoursAlphaAndFiltersOnTheFrame) {
  struct Case {
    const char* what;
    double alpha;
    bool greyFilter;
    uint32_t expect;
  } cases[] = {
      {"opaque red", 1.0, false, 0xff0000},
      {"half red over white", 0.5, false, 0xff8080},
      {"red through a grey filter", 1.0, true, 0x4f4f4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = std::make_shared<Container>();
    auto holder = std::make_shared<Container>();
    root->addChild(holder);
    auto s = square(40, 0xff0000);
    s->setPosition(50, 50);
    s->setAlpha(c.alpha);
    holder->addChild(s);
    if (c.greyFilter) {
      ColorAdjustment grey;
      grey.saturation = -100;
      holder->setFilters({grey.matrix()});
    }
    Image frame(100, 100, 0xff000000u);
    CairoPainter painter(frame);
    Compositor(painter).drawFrame(*root, Matrix{}, 0xffffff);
    uint32_t got = rgbAt(frame, 50, 50);
    for (int shift : {16, 8, 0}) EXPECT_NEAR(channel(got, shift), channel(c.expect, shift), 3) << std::hex << got;
    EXPECT_EQ(rgbAt(frame, 5, 5), 0xffffffu);
  }
}

// Rotation, scale and the stage-to-screen view land content where the
// transforms say, on the screen and when drawing into a bitmap.
TEST(Compositor, TransformsPlaceContent) {
  auto root = std::make_shared<Container>();
  auto s = square(40, 0x0000ff);
  s->setPosition(100, 60);
  s->setRotation(45);  // corners now reach 28 points from the centre along the axes
  root->addChild(s);

  Image frame(200, 120, 0xff000000u);
  CairoPainter painter(frame);
  Compositor comp(painter);
  comp.drawFrame(*root, Matrix{}, 0xffffff);
  EXPECT_EQ(rgbAt(frame, 100, 60 - 25), 0x0000ffu);  // inside the turned corner
  EXPECT_EQ(rgbAt(frame, 100 - 19, 60 - 19), 0xffffffu);  // where the unturned corner was

  // The same frame viewed at half size: everything lands at half the place.
  Image half(100, 60, 0xff000000u);
  CairoPainter halfPainter(half);
  Compositor(halfPainter).drawFrame(*root, Matrix::scaling(0.5, 0.5), 0xffffff);
  EXPECT_EQ(rgbAt(half, 50, 30), 0x0000ffu);
  EXPECT_EQ(rgbAt(half, 50, 30 - 12), 0x0000ffu);

  // Into a bitmap under a transform; outside the content stays transparent.
  ImagePtr pic = renderToImage(*root, 60, 60, Matrix::translation(-70, -30));
  EXPECT_EQ(pic->at(30, 30), 0xff0000ffu);
  EXPECT_EQ(pic->at(1, 1) >> 24, 0u);
}

// Something squashed to nothing (a progress bar at 0) draws nothing and
// leaves the frames after it whole.
TEST(Compositor, ZeroScaleDrawsNothingAndBreaksNothing) {
  auto root = std::make_shared<Container>();
  auto bar = square(40, 0x00ff00);
  bar->setPosition(20, 20);
  bar->setScaleX(0);
  auto other = square(20, 0xff0000);
  other->setPosition(70, 20);
  root->addChild(bar);
  root->addChild(other);
  Image frame(100, 40, 0xff000000u);
  CairoPainter painter(frame);
  Compositor comp(painter);
  for (int i = 0; i < 2; ++i) {
    comp.drawFrame(*root, Matrix{}, 0xffffff);
    EXPECT_EQ(rgbAt(frame, 20, 20), 0xffffffu);
    EXPECT_EQ(rgbAt(frame, 70, 20), 0xff0000u) << "frame " << i;
  }
  bar->setScaleX(0.5);
  comp.drawFrame(*root, Matrix{}, 0xffffff);
  EXPECT_EQ(rgbAt(frame, 20, 20), 0x00ff00u);
}

// A painter that cannot tell its target's area: the compositor leaves
// nothing out for it, which makes it the reference for what is left out.
struct DrawsEverything : CairoPainter {
  using CairoPainter::CairoPainter;
  Rect targetArea() const override { return {}; }
};

// A leaf wholly off the frame gets no raster made for it; one that comes
// near enough to reach a pixel (smoothed, or its box turned across a corner)
// is drawn, and the frame is the one drawn with nothing left out.
TEST(Compositor, LeavesOffTheFrameGetNoRaster) {
  const struct {
    const char* what;
    double x, y, rotation;
    bool rasterised, touches;
  } cases[] = {
      {"far off to the left", -60, 20, 0, false, false},
      {"far below", 50, 90, 0, false, false},
      {"far off, turned", 150, -40, 45, false, false},
      {"a hair off the left edge", -10.3, 20, 0, true, false},
      {"a little over the bottom edge", 50, 49.3, 0, true, true},
      {"its box turned over the top right corner", 112, -12, 45, true, false},
      {"turned across the top edge", 50, -12, 45, true, true},
      {"across the right edge", 98.6, 20, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto draw = [&](Painter& painter) {
      auto root = std::make_shared<Container>();
      auto leaf = square(20, 0x3366cc, 0.8);
      leaf->setPosition(c.x, c.y);
      leaf->setRotation(c.rotation);
      root->addChild(leaf);
      Compositor(painter).drawFrame(*root, Matrix{}, 0xffffff);
      return leaf->rasterFresh(1);
    };
    Image frame(100, 40, 0xff000000u), reference(100, 40, 0xff000000u);
    CairoPainter painter(frame);
    DrawsEverything all(reference);
    EXPECT_EQ(draw(painter), c.rasterised);
    EXPECT_TRUE(draw(all));
    EXPECT_EQ(frame.pixels, reference.pixels);
    int touched = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) touched += rgbAt(frame, x, y) != 0xffffffu;
    EXPECT_EQ(touched > 0, c.touches);
  }
}

// A leaf left out while off the frame shows, once on it, the pixels it
// would have shown had every frame drawn it: a raster made off the frame at
// a finer scale would still serve, and so it is made at that scale (here
// its first frame on, and its last, after a hit test and a scale step away).
TEST(Compositor, ALeafLeftOutOffTheFrameComesInAsIfDrawnAllAlong) {
  const struct {
    double x, scale;
    bool pointedAt;  // a hit test at the leaf's middle before the step is drawn
  } steps[] = {{-70, 1.5, false}, {-60, 1.4, true}, {30, 1.0, false},
               {50, 0.7, false},  {160, 1.2, false}, {60, 0.95, false}};
  auto make = [] {
    auto root = std::make_shared<Container>();
    auto leaf = square(20, 0x3366cc, 0.8);
    leaf->graphics().beginFill(0xcc3322, 0.6);
    leaf->graphics().drawCircle(3.3, -2.1, 6.7);
    leaf->graphics().endFill();
    root->addChild(leaf);
    return std::pair{root, leaf};
  };
  auto [root, leaf] = make();
  auto [refRoot, refLeaf] = make();
  Image frame(100, 40, 0xff000000u), reference(100, 40, 0xff000000u);
  CairoPainter painter(frame);
  DrawsEverything all(reference);
  Compositor comp(painter), refComp(all);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    for (const auto& l : {leaf, refLeaf}) {
      l->setPosition(steps[i].x, 20);
      l->setScale(steps[i].scale);
      if (steps[i].pointedAt) l->hitTestPoint(steps[i].x, 20, true);
    }
    comp.drawFrame(*root, Matrix{}, 0xffffff);
    refComp.drawFrame(*refRoot, Matrix{}, 0xffffff);
    EXPECT_EQ(frame.pixels, reference.pixels);
  }
}

// Values that are not numbers (from a server's document) leave the
// transform as it was, so the frames go on showing everything.
TEST(Compositor, NotANumberLeavesTheTransform) {
  auto root = std::make_shared<Container>();
  auto bar = square(40, 0x00ff00);
  bar->setPosition(30, 20);
  root->addChild(bar);
  const double nan = std::nan(""), inf = HUGE_VAL;
  for (double bad : {nan, inf, -inf}) {
    bar->setX(bad);
    bar->setY(bad);
    bar->setScaleX(bad);
    bar->setScaleY(bad);
    bar->setRotation(bad);
  }
  bar->setAlpha(nan);
  EXPECT_EQ(bar->x(), 30);
  EXPECT_EQ(bar->y(), 20);
  EXPECT_EQ(bar->scaleX(), 1);
  EXPECT_EQ(bar->scaleY(), 1);
  EXPECT_EQ(bar->rotation(), 0);
  EXPECT_EQ(bar->alpha(), 1);
  Image frame(100, 40, 0xff000000u);
  CairoPainter painter(frame);
  Compositor comp(painter);
  comp.drawFrame(*root, Matrix{}, 0xffffff);
  EXPECT_EQ(rgbAt(frame, 30, 20), 0x00ff00u);
}

// A raster of a thing that keeps moving and then stops is drawn again each
// frame; the frame it stops shows the same content as a fresh draw.
TEST(Compositor, StoppedTurningLooksLikeAFreshDraw) {
  auto root = std::make_shared<Container>();
  auto s = square(30, 0x228833);
  s->setPosition(40, 40);
  root->addChild(s);
  Image frame(80, 80, 0xff000000u);
  CairoPainter painter(frame);
  Compositor comp(painter);
  for (int i = 0; i < 10; ++i) {
    s->setRotation(i * 7.0);
    comp.drawFrame(*root, Matrix{}, 0xffffff);
  }
  for (int i = 0; i < 3; ++i) comp.drawFrame(*root, Matrix{}, 0xffffff);

  Image fresh(80, 80, 0xff000000u);
  CairoPainter freshPainter(fresh);
  Compositor freshComp(freshPainter);
  for (int i = 0; i < 3; ++i) freshComp.drawFrame(*root, Matrix{}, 0xffffff);
  EXPECT_EQ(frame.pixels, fresh.pixels);
}

// Screenshots: what is written reads back the same, opaque frames and
// translucent pictures alike; a file that cannot be made is refused, logged
// and leaves nothing behind.
TEST(Compositor, PngWritesReadBackTheSamePixels) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "ovrilla-png-write-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);  // this run's own: other builds test alongside
  const fs::path dir = folder;
  Image opaque(37, 5);
  Image translucent(6, 9);
  for (size_t i = 0; i < opaque.pixels.size(); ++i) opaque.pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
  for (size_t i = 0; i < translucent.pixels.size(); ++i)
    translucent.pixels[i] = codec::premultiply(uint8_t(i * 40), uint8_t(255 - i * 3), uint8_t(i), uint8_t(i * 29 % 256));
  for (const Image* img : {&opaque, &translucent}) {
    const std::string path = (dir / "shot.png").string();
    ASSERT_TRUE(writePng(*img, path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto back = codec::decodePng(bytes);
    ASSERT_TRUE(back.has_value());
    // Straight alpha in the file: the round trip is what unpremultiplying
    // and premultiplying again gives.
    std::vector<uint32_t> expected;
    for (uint32_t p : img->pixels) {
      uint8_t r, g, b, a;
      codec::unpremultiply(p, r, g, b, a);
      expected.push_back(codec::premultiply(r, g, b, a));
    }
    EXPECT_EQ(back->width, img->width);
    EXPECT_EQ(back->pixels, expected);
  }
  {
    // A frame written as the screen: whatever its alpha, every pixel opaque.
    const std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(writeOpaquePng(translucent, path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto back = codec::decodePng(bytes);
    ASSERT_TRUE(back.has_value());
    std::vector<uint32_t> expected;
    for (uint32_t p : translucent.pixels) expected.push_back(p | 0xff000000u);
    EXPECT_EQ(back->pixels, expected);
  }
  std::vector<std::string> lines;
  int sink = addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  const fs::path nowhere = dir / "no-such-folder" / "shot.png";
  EXPECT_FALSE(writePng(opaque, nowhere.string()));
  EXPECT_FALSE(writePng(Image(), (dir / "empty.png").string()));
  EXPECT_FALSE(writeOpaquePng(opaque, nowhere.string()));
  removeLogSink(sink);
  EXPECT_FALSE(fs::exists(nowhere));
  EXPECT_FALSE(fs::exists(dir / "empty.png"));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("cannot write"), std::string::npos);
  fs::remove_all(dir);
}

// The clear is skipped only under a first raster that paints every pixel
// opaquely; a hole, a shifted, faded or missing background still shows the
// clear colour, never the last frame's pixels.
TEST(Compositor, ClearSkippedOnlyUnderAnOpaqueBackground) {
  const uint32_t stale = 0xff123456u, sky = 0xff2080c0u, clearColour = 0xffffffffu;
  struct Case {
    const char* what;
    int holeX;       // a transparent pixel of the background, -1 for none
    double x;        // where the background lies
    double alpha;
    bool drawn;      // whether there is a background at all
    uint32_t at00;   // pixel (0, 0) afterwards
    uint32_t atHole; // pixel (5, 3) afterwards
  } cases[] = {
      {"opaque and covering", -1, 0, 1, true, sky, sky},
      {"with a hole", 5, 0, 1, true, sky, clearColour},
      {"moved right by a pixel", -1, 1, 1, true, clearColour, sky},
      {"faded", -1, 0, 0.5, true, 0xff8fbfdfu, 0xff8fbfdfu},
      {"absent", -1, 0, 1, false, clearColour, clearColour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = std::make_shared<Container>();
    auto pixels = std::make_shared<Image>(16, 8, sky);
    if (c.holeX >= 0) pixels->at(c.holeX, 3) = 0;
    auto background = std::make_shared<Bitmap>(pixels);
    background->setX(c.x);
    background->setAlpha(c.alpha);
    if (c.drawn) root->addChild(background);
    Image frame(16, 8, stale);
    CairoPainter painter(frame);
    Compositor(painter).drawFrame(*root, Matrix{}, 0xffffff);
    EXPECT_EQ(frame.at(0, 0), c.at00);
    EXPECT_EQ(frame.at(5, 3), c.atHole);
  }
}

}  // namespace

// Shape symbols drawn from their SVG files through the factory.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "art_test_files.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/display/ShapeArt.h"
#include "runtime/core/Log.h"
#include "runtime/display/Shape.h"
#include "runtime/display/SymbolFactory.h"

namespace {

using namespace rt;

// The factory is shared by the whole process, so the fixture resets it before and after each test.
// Symbols, drawings and log lines from one test then can't reach the next.
struct ArtShapes : ::testing::Test {
  arttest::MemoryFiles files;
  std::vector<std::string> logLines;
  int sink = 0;

  void SetUp() override {
    files.files["art/shapes/two.svg"] =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
        R"(<rect id="left" x="10" y="20" width="30" height="40" fill="#f00"/>)"
        R"(<rect id="right" x="60" y="20" width="30" height="40" fill="#00f"/></svg>)";
    // Has the id the reader looks for, but is not a drawing.
    files.files["art/shapes/broken.svg"] = "<svg id=\"part\"><rect x=\"1\" y=\"oops\"/></svg>";
    SymbolFactory::instance().reset();
    // reader() copies the file map, so a file added to it after this line would not be seen by the
    // loader.
    SymbolFactory::instance().setArtLoader(art::svgArtLoader(files.reader()));
    sink = addLogSink([this](std::string_view l) { logLines.emplace_back(l); });
  }
  void TearDown() override {
    // The sink's lambda holds this, so it has to go before the fixture is destroyed.
    removeLogSink(sink);
    SymbolFactory::instance().reset();
  }

  // The library text is parsed as if it were art/lib.sym, which is why file=shapes/two.svg finds
  // art/shapes/two.svg. The result is null when the created object is not a Shape.
  std::shared_ptr<Shape> make(const std::string& libText, const std::string& symbol) {
    auto lib = std::make_shared<const art::Library>(art::parseLibrary(libText, "art/lib.sym", files.reader()));
    return std::dynamic_pointer_cast<Shape>(SymbolFactory::instance().create(lib, symbol));
  }
};

TEST_F(ArtShapes, DrawTheirElementAroundTheOrigin) {
  const std::string lib =
      "shape Left file=shapes/two.svg id=left origin=25,40\n"
      "shape Both file=shapes/two.svg\n";
  auto left = make(lib, "Left");
  ASSERT_TRUE(left && left->art());
  // Bounds are relative to the origin: the rect's corner (10, 20) less (25, 40) gives (-15, -20),
  // and the size stays 30 by 40.
  EXPECT_EQ(left->art()->bounds(), (Rect{-15, -20, 30, 40}));
  auto both = make(lib, "Both");
  ASSERT_TRUE(both && both->art());
  // With no id the whole drawing counts: x runs from 10 to 90 and y from 20 to 60.
  EXPECT_EQ(both->art()->bounds(), (Rect{10, 20, 80, 40}));

  // Drawn at (50, 50): red around that point, nothing of the right rect.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(s);
  cairo_translate(cr, 50, 50);
  left->art()->draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  auto px = [&](int x, int y) {
    // The stride is in bytes, so the row offset is added before the cast; x then counts 32-bit
    // pixels.
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
  };
  EXPECT_EQ(px(50, 50), 0xffff0000u);
  // Around (50, 50) the rect covers x 35 to 65 and y 30 to 70, so this point is just inside its
  // corner and the next two are just outside its sides.
  EXPECT_EQ(px(36, 31), 0xffff0000u);
  EXPECT_EQ(px(33, 50), 0u);
  EXPECT_EQ(px(66, 50), 0u);
  cairo_surface_destroy(s);
  EXPECT_TRUE(logLines.empty());
}

TEST_F(ArtShapes, BrokenDrawingIsLoggedOnceAndDrawsNothing) {
  const std::string lib =
      "shape A file=shapes/broken.svg id=part\n"
      "shape B file=shapes/broken.svg\n";
  auto a = make(lib, "A");
  auto b = make(lib, "B");
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->art());
  EXPECT_FALSE(b->art());
  // Both symbols use the same file, so the second failure must not add another line.
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_EQ(logLines[0].rfind("[art] art/shapes/broken.svg:1:", 0), 0u) << logLines[0];
}

}  // namespace

// Our SVG drawing against librsvg, file by file: every file under
// tests/data/svg must come out within 1 % mean per-channel difference.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/svg/Document.h"
#include "runtime/svg/Render.h"

#ifdef OVRILLA_HAVE_RSVG
#include <librsvg/rsvg.h>
#endif

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, not an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Holds the surface for the scope it lives in, so it is released even when a failed ASSERT leaves
// the test early. A new cairo image surface starts fully transparent, which the drawing and hasInk
// rely on.
struct Surface {
  cairo_surface_t* s;
  Surface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
  ~Surface() { cairo_surface_destroy(s); }
  int width() const { return cairo_image_surface_get_width(s); }
  int height() const { return cairo_image_surface_get_height(s); }
};

// Mean absolute difference over all channels of two same-size rasters, 0..1.
double meanDifference(cairo_surface_t* a, cairo_surface_t* b) {
  // Cairo may still hold pending drawing; the bytes are read directly below, so it has to be
  // written out first.
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  // Rows are stepped by each surface's own stride, which may be larger than w * 4.
  int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  double sum = 0;
  // Runs over bytes, not pixels, so alpha counts as much as the three premultiplied colours.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 4; ++x) sum += std::abs(int(pa[y * sa + x]) - int(pb[y * sb + x]));
  // Divides by the largest possible sum. On a 10 x 10 raster, one pixel off by 255 in all four
  // channels gives 1020 / 102000 = 0.01, which already fails the test below. An empty raster would
  // divide by zero, so callers need w and h above 0.
  return sum / (255.0 * w * h * 4);
}

// Any alpha above 0 counts, however faint; the colour is ignored, so opaque black is ink too.
bool hasInk(cairo_surface_t* s) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* p = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (p[y * stride + x * 4 + 3]) return true;  // little-endian alpha byte
  return false;
}

// Ours on the left, the reference on the right, on white so a reader sees both.
std::string saveSideBySide(const std::string& name, cairo_surface_t* ours, cairo_surface_t* ref) {
  int w = cairo_image_surface_get_width(ours), h = cairo_image_surface_get_height(ours);
  // Leaves a white gap of 4 pixels: for a width of 100 the picture is 204 wide and the reference
  // starts at 104. The size comes from ours alone, so both must be equally large.
  Surface both(w * 2 + 4, h);
  cairo_t* cr = cairo_create(both.s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, ours, 0, 0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, ref, w + 4, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string path = ::testing::TempDir() + "svg_" + name + "_ours_vs_rsvg.png";
  cairo_surface_write_to_png(both.s, path.c_str());
  return path;
}

std::vector<std::string> dataFiles() {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(fs::path(OVRILLA_TEST_DATA) / "svg"))
    if (e.path().extension() == ".svg") names.push_back(e.path().stem().string());
  // Directory order is unspecified; sorting keeps the order of the tests the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

class SvgMatchesReference : public ::testing::TestWithParam<std::string> {};

TEST_P(SvgMatchesReference, WithinOnePercent) {
#ifndef OVRILLA_HAVE_RSVG
  // Shows up as skipped, so a build without the reference is not mistaken for one that matched it.
  GTEST_SKIP() << "librsvg not found at configure time";
#else
  fs::path file = fs::path(OVRILLA_TEST_DATA) / "svg" / (GetParam() + ".svg");
  std::string text = readFile(file);
  rt::svg::Document doc = rt::svg::parse(text, file.filename().string());
  // Rounded up so that a fractional edge still has a pixel to land on: 24.5 becomes 25.
  int w = int(std::ceil(doc.width)), h = int(std::ceil(doc.height));
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);

  Surface ours(w, h), ref(w, h);
  cairo_t* cr = cairo_create(ours.s);
  rt::svg::render(cr, doc);
  // A cairo context keeps its first error, so one look at the end covers every call made while
  // rendering.
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);

  GError* err = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &err);
  ASSERT_NE(handle, nullptr) << (err ? err->message : "");
  cairo_t* rcr = cairo_create(ref.s);
  // Both drawings get the same whole-pixel area; librsvg scales the document to fit this viewport.
  RsvgRectangle viewport{0, 0, double(w), double(h)};
  ASSERT_TRUE(rsvg_handle_render_document(handle, rcr, &viewport, &err)) << (err ? err->message : "");
  cairo_destroy(rcr);
  g_object_unref(handle);

  ASSERT_TRUE(hasInk(ref.s)) << "the reference drew nothing; the case proves nothing";
  double diff = meanDifference(ours.s, ref.s);
  // Setting the variable, to whatever value, saves the pair for passing files too.
  if (diff >= 0.01 || std::getenv("OVRILLA_SVG_SAVE"))
    std::cerr << "mean difference " << diff * 100 << " %, see " << saveSideBySide(GetParam(), ours.s, ref.s) << "\n";
  EXPECT_LT(diff, 0.01);
#endif
}

// The file's stem becomes the test's name, and GoogleTest takes only letters, digits and
// underscores there, so files in the folder must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Files, SvgMatchesReference, ::testing::ValuesIn(dataFiles()),
                         [](const auto& info) { return info.param; });

// Told that its target is clear, the drawing may clip where it would mask;
// the pixels must be the same as drawn the general way, on whole pixels and
// between them, for clips it can take that way and for those it cannot.
TEST(SvgOnAClearTarget, ComesOutAsDrawnTheGeneralWay) {
  const std::string defs =
      R"s(<defs><clipPath id="box"><rect x="10" y="10" width="60" height="50"/></clipPath>)s"
      R"s(<rect id="inner" x="20" y="5" width="40" height="40"/>)s"
      R"s(<clipPath id="used"><use href="#inner"/></clipPath>)s"
      R"s(<clipPath id="round"><rect x="10" y="10" width="60" height="50" rx="12"/></clipPath></defs>)s";
  // The circle covers the box and the used rectangle right into their corners, so the clip edges
  // cut through paint. The half-transparent shapes would show anything blended twice or in the
  // wrong order.
  const std::string content =
      R"s(<circle cx="40" cy="35" r="45" fill="#c33"/>)s"
      R"s(<rect x="0" y="30" width="100" height="20" fill="#36c" fill-opacity="0.5"/>)s"
      R"s(<g opacity="0.6"><ellipse cx="60" cy="20" rx="30" ry="12" fill="#3a3"/></g>)s";
  // "Drawn after other things" puts paint under the clipped group, so the target is no longer
  // clear once that group's turn comes.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a rectangle first", R"s(<g clip-path="url(#box)">)s" + content + "</g>"},
      {"a used rectangle", R"s(<g clip-path="url(#used)">)s" + content + "</g>"},
      {"a rounded rectangle", R"s(<g clip-path="url(#round)">)s" + content + "</g>"},
      {"drawn after other things", R"s(<rect x="0" y="0" width="50" height="80" fill="#fc0" fill-opacity="0.7"/>)s"
                                   R"s(<g clip-path="url(#box)">)s" + content + "</g>"},
      {"a clip in a clip", R"s(<g clip-path="url(#box)"><g clip-path="url(#used)">)s" + content + "</g></g>"},
      {"faded and clipped", R"s(<g clip-path="url(#box)" opacity="0.5">)s" + content + "</g>"},
  };
  for (const auto& c : cases) {
    const std::string text =
        R"s(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">)s" + defs + c.body + "</svg>";
    const rt::svg::Document doc = rt::svg::parse(text, "clear.svg");
    // At 1.25 the box's left edge moves from 10 to 12.5, between two pixels, where edge coverage
    // matters.
    for (double scale : {1.0, 1.25}) {
      SCOPED_TRACE(std::string(c.what) + ", scale " + std::to_string(scale));
      // Room for the larger scale: 100 x 80 becomes 125 x 100. Made anew for each scale, so the
      // promise of a clear target holds.
      Surface general(130, 104), onClear(130, 104);
      for (auto [surface, clear] : {std::pair{general.s, false}, std::pair{onClear.s, true}}) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        rt::svg::render(cr, doc, "", clear);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
      }
      // Two blank surfaces would also compare equal.
      ASSERT_TRUE(hasInk(general.s));
      const int stride = cairo_image_surface_get_stride(general.s);
      // Compared byte for byte with no tolerance; the same format and width give both surfaces the
      // same stride.
      EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(general.s), cairo_image_surface_get_data(onClear.s),
                               size_t(stride) * 104));
    }
  }
}

}  // namespace

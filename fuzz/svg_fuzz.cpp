// Any bytes as SVG text: parse, measure and draw into a small surface.
// Errors are expected; crashes, leaks and undefined behaviour are not.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/Log.h"
#include "runtime/svg/Document.h"
#include "runtime/svg/Render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  try {
    rt::svg::Document doc = rt::svg::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.svg");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, 0.5, 0.5);
    rt::svg::render(cr, doc);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) __builtin_trap();  // we must never break the caller's context
    rt::svg::bounds(doc);
    if (!doc.ids.empty()) {
      const std::string id = doc.ids.begin()->first;
      rt::svg::render(cr, doc, id);
      if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) __builtin_trap();
      rt::svg::rasterize(doc, 0.25, id);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  } catch (const rt::svg::SvgError&) {
  }
  return 0;
}

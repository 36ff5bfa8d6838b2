#include "runtime/render/Compositor.h"

#include <cairo.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Container.h"
#include "runtime/display/Graphic.h"
#include "runtime/render/CairoPainter.h"

namespace rt {

bool Compositor::reachesTarget(const Rect& local, const Matrix& m) const {
  return rt::reachesTarget(local, m, painter_->targetArea());
}

void Compositor::drawFrame(DisplayObject& root, const Matrix& view, uint32_t bg) {
  drawCalls_ = 0;
  ahead_.prepare(root, view * root.transform(), painter_->targetArea());
  painter_->clear(bg);
  drawNode(root, view * root.transform(), 1.0, nullptr);
  painter_->endFrame();
}

void Compositor::drawObject(DisplayObject& obj, const Matrix& m) {
  ahead_.prepare(obj, m, painter_->targetArea());
  drawNode(obj, m, 1.0, nullptr);
  painter_->endFrame();
}

void Compositor::drawNode(DisplayObject& o, const Matrix& m, double alpha, const ColorMatrix* filter) {
  if (!o.visible()) return;
  // A zero scale draws nothing (and a singular matrix would break the painter).
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12) return;
  alpha *= o.alpha();
  if (alpha <= 0.002) return;
  ColorMatrix combined;
  if (!o.filters().empty()) {
    // This object's filters in order, then whatever its ancestors apply.
    ColorMatrix inner;
    for (auto& f : o.filters()) inner = f.after(inner);
    combined = filter ? filter->after(inner) : inner;
    filter = combined.isIdentity() ? nullptr : &combined;
  }
  if (auto* c = o.asContainer()) {
    for (auto& child : c->childList()) drawNode(*child, m * child->transform(), alpha, filter);
    return;
  }
  if (auto* g = dynamic_cast<Graphic*>(&o)) {
    // Wholly off the target (a flap waiting beside the stage), it would
    // draw nothing: its raster is not made for it.
    if (!reachesTarget(g->localBounds(), m)) return;
    const Raster& r = g->raster(m.maxScale());
    drawRaster(r.image, r.originX, r.originY, r.scale, m, alpha, filter, true);
  } else if (auto* b = dynamic_cast<Bitmap*>(&o)) {
    drawRaster(b->bitmapData(), 0, 0, 1, m, alpha, filter, b->smoothing);
  }
}

void Compositor::drawRaster(const ImagePtr& img, double ox, double oy, double scale, const Matrix& m, double alpha,
                            const ColorMatrix* filter, bool smooth) {
  if (!img || img->empty()) return;
  ++drawCalls_;
  // Raster pixels -> local units -> target pixels.
  Matrix toTarget = m * Matrix{1 / scale, 0, 0, 1 / scale, ox, oy};
  painter_->paint(img, filter, toTarget, alpha, smooth);
}

ImagePtr renderToImage(DisplayObject& obj, int width, int height, const Matrix& m, uint32_t argbFill) {
  auto out = std::make_shared<Image>(std::max(1, width), std::max(1, height), argbFill);
  CairoPainter painter(*out);
  Compositor(painter).drawObject(obj, m);
  return out;
}

namespace {

void pngError(png_structp png, png_const_charp message) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  if (why) *why = message;
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Writes rows with libpng at its fastest compression and without row
// filters: screenshots are written often, and on flat art this is about four
// times faster than the default and no larger than filtered level-1 files. Nothing with a destructor lives between setjmp and the
// end, so libpng's longjmp leaves no C++ frame unwound.
bool writePngRows(std::FILE* f, const Image& img, bool opaque, uint8_t* row, std::string* why) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, why, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y) {
    const uint32_t* px = img.pixels.data() + size_t(y) * size_t(img.width);
    uint8_t* out = row;
    for (int x = 0; x < img.width; ++x) {
      const uint32_t p = px[x];
      if (opaque) {
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
        out += 3;
      } else {
        codec::unpremultiply(p, out[0], out[1], out[2], out[3]);
        out += 4;
      }
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const Image& img, const std::string& path) {
  if (img.empty() || img.pixels.size() != size_t(img.width) * size_t(img.height)) return false;
  bool opaque = true;
  for (uint32_t p : img.pixels) {
    if ((p >> 24) != 0xff) {
      opaque = false;
      break;
    }
  }
  std::vector<uint8_t> row(size_t(img.width) * 4);
  std::string why = "cannot open the file";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && writePngRows(f, img, opaque, row.data(), &why);
  if (f && std::fclose(f) != 0 && ok) {
    ok = false;
    why = "cannot finish the file";
  }
  if (!ok) {
    log("[render] cannot write " + path + ": " + why);
    if (f) std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace rt

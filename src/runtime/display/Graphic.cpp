#include "runtime/display/Graphic.h"

#include <cmath>

#include "runtime/display/RasterStore.h"
#include "runtime/display/RasterWarmup.h"

namespace rt {

double Graphic::scaleStep(double scale) {
  scale = std::clamp(std::fabs(scale), 1.0 / 64, 16.0);
  return std::pow(2.0, std::ceil(std::log2(scale) * 4 - 1e-9) / 4);
}

bool Graphic::keptFor(double s) const {
  // Keep a raster that is somewhat sharper than needed: a clip pulsing around
  // a step boundary would otherwise be rasterised again every few frames.
  return cache_.version == contentVersion() && cache_.scale >= s && cache_.scale <= s * 1.7;
}

bool Graphic::rasterFresh(double scale) const { return cache_.image && keptFor(scaleStep(scale)); }

void Graphic::rasterLeftOut(double scale) const {
  if (rasterFresh(scale)) return;
  const double s = scaleStep(scale);
  if (noted_ && keptFor(s)) return;
  // The raster raster(scale) would make here replaces the one kept; only
  // its scale is noted, for the frame that shows it.
  cache_ = Raster{};
  cache_.scale = s;
  cache_.version = contentVersion();
  noted_ = true;
}

void Graphic::make(double s) const {
  if (auto art = sharedArt()) {
    cache_ = RasterStore::shared().get(art, s);
  } else {
    cache_ = rasterise(localBounds(), s, [this](cairo_t* cr) { paint(cr); });
  }
  cache_.version = contentVersion();
  noted_ = false;
}

bool Graphic::rasterAtHand(double scale) const {
  if (rasterFresh(scale)) return true;
  auto art = sharedArt();
  return art && RasterStore::shared().has(*art, scaleStep(scale));
}

const Raster& Graphic::raster(double scale) const {
  if (rasterFresh(scale)) return cache_;
  const double s = scaleStep(scale);
  // Left out while it was off the frame: made at the scale it would have
  // been made at then, when that raster would still serve.
  make(noted_ && keptFor(s) ? cache_.scale : s);
  return cache_;
}

Raster Graphic::rasterise(Rect b, double s, const std::function<void(cairo_t*)>& paint) {
  Raster r;
  r.scale = s;
  if (b.isEmpty()) {
    r.image = std::make_shared<Image>();
    return r;
  }
  // One pixel of margin so antialiased edges are not cut.
  int x0 = static_cast<int>(std::floor(b.left() * s)) - 1, y0 = static_cast<int>(std::floor(b.top() * s)) - 1;
  int x1 = static_cast<int>(std::ceil(b.right() * s)) + 1, y1 = static_cast<int>(std::ceil(b.bottom() * s)) + 1;
  int w = std::min(x1 - x0, 8192), h = std::min(y1 - y0, 8192);
  auto img = std::make_shared<Image>(w, h);
  cairo_surface_t* surf =
      cairo_image_surface_create_for_data(img->bytes(), CAIRO_FORMAT_ARGB32, w, h, img->stride());
  cairo_t* cr = cairo_create(surf);
  cairo_translate(cr, -x0, -y0);
  cairo_scale(cr, s, s);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  cairo_surface_destroy(surf);
  r.image = img;
  r.originX = x0 / s;
  r.originY = y0 / s;
  return r;
}

bool Graphic::hitLocal(Point local) const {
  if (!localBounds().contains(local.x, local.y)) return false;
  // Test the drawn pixels where a raster exists, so holes and corners of a
  // drawing do not catch the pointer.
  // Drawing every frame, a raster made here is the one the next frame
  // draws (often drawn ahead already); else one at the stage's scale.
  const auto& warm = RasterWarmup::instance();
  if (noted_ && cache_.version == contentVersion()) make(cache_.scale);  // the raster it would have had
  const Raster& r = cache_.image && cache_.version == contentVersion()
                        ? cache_
                        : raster(warm.enabled() ? (warm.view() * concatenatedMatrix()).maxScale() : 1);
  if (!r.image || r.image->empty()) return false;
  int px = static_cast<int>((local.x - r.originX) * r.scale), py = static_cast<int>((local.y - r.originY) * r.scale);
  if (px < 0 || py < 0 || px >= r.image->width || py >= r.image->height) return false;
  return (r.image->at(px, py) >> 24) > 8;
}

}  // namespace rt

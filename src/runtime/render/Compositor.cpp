#include "runtime/render/Compositor.h"

#include <cairo.h>

#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Container.h"
#include "runtime/display/Graphic.h"

namespace rt {
namespace {
size_t hashMatrix(const ColorMatrix* f) {
  if (!f) return 0;
  size_t h = 1469598103934665603ull;
  for (double v : f->m) {
    long long q = std::llround(v * 4096);
    h = (h ^ static_cast<size_t>(q)) * 1099511628211ull;
  }
  return h | 1;
}

// SDL blends straight alpha; our rasters are premultiplied.
void unpremultiply(const Image& src, std::vector<uint32_t>& out) {
  out.resize(src.pixels.size());
  for (size_t i = 0; i < src.pixels.size(); ++i) {
    uint32_t p = src.pixels[i];
    uint32_t a = p >> 24;
    if (a == 0) {
      out[i] = 0;
    } else if (a == 255) {
      out[i] = p;
    } else {
      uint32_t r = ((p >> 16) & 0xff) * 255 / a, g = ((p >> 8) & 0xff) * 255 / a, b = (p & 0xff) * 255 / a;
      out[i] = (a << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    }
  }
}
}  // namespace

Compositor::Compositor(SDL_Renderer* renderer) : renderer_(renderer) {}

Compositor::~Compositor() {
  for (auto& [k, e] : cache_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

void Compositor::drawFrame(DisplayObject& root, const Matrix& view, uint32_t bg) {
  ++frame_;
  drawCalls_ = 0;
  SDL_SetRenderDrawColor(renderer_, (bg >> 16) & 0xff, (bg >> 8) & 0xff, bg & 0xff, 255);
  SDL_RenderClear(renderer_);
  drawNode(root, view * root.transform(), 1.0, nullptr);
  evict();
}

void Compositor::drawObject(DisplayObject& obj, const Matrix& m) {
  ++frame_;
  drawNode(obj, m, 1.0, nullptr);
}

void Compositor::drawNode(DisplayObject& o, const Matrix& m, double alpha, const ColorMatrix* filter) {
  if (!o.visible()) return;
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
    const Raster& r = g->raster(m.maxScale());
    drawRaster(r.image, r.originX, r.originY, r.scale, m, alpha, filter, true);
  } else if (auto* b = dynamic_cast<Bitmap*>(&o)) {
    drawRaster(b->bitmapData(), 0, 0, 1, m, alpha, filter, b->smoothing);
  }
}

SDL_Texture* Compositor::texture(const ImagePtr& img, const ColorMatrix* filter, bool smooth) {
  Key key{img.get(), hashMatrix(filter), smooth};
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    if (it->second.source.lock() == img) {
      it->second.lastUsed = frame_;
      return it->second.texture;
    }
    SDL_DestroyTexture(it->second.texture);  // the address was reused by a new image
    cache_.erase(it);
  }
  std::vector<uint32_t> straight;
  if (filter) {
    Image filtered = *img;
    filter->apply(filtered);
    unpremultiply(filtered, straight);
  } else {
    unpremultiply(*img, straight);
  }
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img->width, img->height);
  if (!tex) {
    log(std::string("[render] cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(tex, nullptr, straight.data(), img->width * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  cache_[key] = Entry{img, tex, frame_};
  return tex;
}

void Compositor::drawRaster(const ImagePtr& img, double ox, double oy, double scale, const Matrix& m, double alpha,
                            const ColorMatrix* filter, bool smooth) {
  if (!img || img->empty()) return;
  SDL_Texture* tex = texture(img, filter, smooth);
  if (!tex) return;
  ++drawCalls_;
  const double w = img->width / scale, h = img->height / scale;
  const Uint8 a8 = static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  if (std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 && m.a > 0 && m.d > 0) {
    Point p = m.apply({ox, oy});
    SDL_FRect dst{float(p.x), float(p.y), float(w * m.a), float(h * m.d)};
    SDL_SetTextureAlphaMod(tex, a8);
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
    return;
  }
  Point q[4] = {m.apply({ox, oy}), m.apply({ox + w, oy}), m.apply({ox + w, oy + h}), m.apply({ox, oy + h})};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {float(q[i].x), float(q[i].y)};
    v[i].color = {255, 255, 255, a8};
    v[i].tex_coord = {uv[i][0], uv[i][1]};
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
}

void Compositor::evict() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    bool stale = it->second.source.expired() || frame_ - it->second.lastUsed > uint64_t(evictAfterFrames);
    if (stale) {
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

ImagePtr renderToImage(DisplayObject& obj, int width, int height, const Matrix& m, uint32_t argbFill) {
  auto out = std::make_shared<Image>(std::max(1, width), std::max(1, height));
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, out->width, out->height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surf) {
    log(std::string("[render] cannot make a drawing surface: ") + SDL_GetError());
    return out;
  }
  SDL_FillRect(surf, nullptr, argbFill);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surf);
  if (r) {
    {
      Compositor c(r);
      c.drawObject(obj, m);
      SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
  }
  // Back to premultiplied words.
  SDL_LockSurface(surf);
  for (int y = 0; y < out->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch);
    for (int x = 0; x < out->width; ++x) {
      uint32_t p = row[x], a = p >> 24;
      uint32_t rr = ((p >> 16) & 0xff) * a / 255, gg = ((p >> 8) & 0xff) * a / 255, bb = (p & 0xff) * a / 255;
      out->at(x, y) = (a << 24) | (rr << 16) | (gg << 8) | bb;
    }
  }
  SDL_UnlockSurface(surf);
  SDL_FreeSurface(surf);
  return out;
}

bool writePng(const Image& img, const std::string& path) {
  if (img.empty()) return false;
  cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<uint8_t*>(img.bytes()), CAIRO_FORMAT_ARGB32,
                                                           img.width, img.height, img.stride());
  cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    log("[render] cannot write " + path + ": " + cairo_status_to_string(st));
    return false;
  }
  return true;
}

}  // namespace rt

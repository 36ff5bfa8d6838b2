/*
 * Uploads premultiplied rasters as straight-alpha SDL textures and draws them through the renderer
 * the painter was given. Each paint first asks the cache, keyed by raster and filter, for a
 * texture and makes one on a miss, then draws it as a rectangle or as two triangles. The end of a
 * frame lets the cache drop old textures, and the destructor frees the rest.
 */
#include "runtime/render/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/sdl/SdlLibrary.h"

namespace rt {
namespace {
void destroyTexture(SDL_Texture*& t) {
  if (t) sdl().DestroyTexture(t);
  t = nullptr;
}

// SDL blends straight alpha; our rasters are premultiplied.
void unpremultiply(const Image& src, std::vector<uint32_t>& out) {
  out.resize(src.pixels.size());
  for (size_t i = 0; i < src.pixels.size(); ++i) {
    uint32_t p = src.pixels[i];
    uint32_t a = p >> 24;
    // A clear pixel has no colour to recover, and the division below needs a nonzero alpha.
    if (a == 0) {
      out[i] = 0;
    } else if (a == 255) {
      out[i] = p;
    } else {
      // The division truncates: red 64 at alpha 128 gives 64 * 255 / 128 = 127. The cap keeps a
      // channel above its alpha from spilling into the next byte.
      uint32_t r = ((p >> 16) & 0xff) * 255 / a, g = ((p >> 8) & 0xff) * 255 / a, b = (p & 0xff) * 255 / a;
      out[i] = (a << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    }
  }
}
}  // namespace

// SDL_DestroyRenderer frees a renderer's textures too, so the painter must go before its renderer.
SdlPainter::~SdlPainter() { textures_.clear(destroyTexture); }

void SdlPainter::clear(uint32_t bg) {
  sdl().SetRenderDrawColor(renderer_, (bg >> 16) & 0xff, (bg >> 8) & 0xff, bg & 0xff, 255);
  sdl().RenderClear(renderer_);
}

void SdlPainter::endFrame() { textures_.evict(evictAfterFrames, destroyTexture); }

SDL_Texture* SdlPainter::texture(const ImagePtr& img, const ColorMatrix* filter) {
  if (SDL_Texture** t = textures_.find(img, filter, destroyTexture)) return *t;
  std::vector<uint32_t> straight;
  if (filter) {
    // The filter works on a copy, leaving the caller's raster as it was.
    Image filtered = *img;
    filter->apply(filtered);
    unpremultiply(filtered, straight);
  } else {
    unpremultiply(*img, straight);
  }
  SDL_Texture* tex =
      sdl().CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img->width, img->height);
  // A failure is not cached, so the next paint tries again.
  if (!tex) {
    log(std::string("[render] cannot make a texture: ") + sdl().GetError());
    return nullptr;
  }
  sdl().UpdateTexture(tex, nullptr, straight.data(), img->width * 4);
  sdl().SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  return textures_.insert(img, filter, tex);
}

void SdlPainter::paint(const ImagePtr& img, const ColorMatrix* filter, const Matrix& m, double alpha, bool smooth) {
  SDL_Texture* tex = texture(img, filter);
  if (!tex) return;
  sdl().SetTextureScaleMode(tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // Clamped first so the cast cannot wrap; 0.5 becomes 128.
  const Uint8 a8 = static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  const double w = img->width, h = img->height;
  // Only an upright, unmirrored matrix fits a rectangle; turns, skews and flips take the quad
  // below.
  if (std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 && m.a > 0 && m.d > 0) {
    SDL_FRect dst{float(m.tx), float(m.ty), float(w * m.a), float(h * m.d)};
    sdl().SetTextureAlphaMod(tex, a8);
    sdl().RenderCopyF(renderer_, tex, nullptr, &dst);
    return;
  }
  Point q[4] = {m.apply({0, 0}), m.apply({w, 0}), m.apply({w, h}), m.apply({0, h})};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {float(q[i].x), float(q[i].y)};
    v[i].color = {255, 255, 255, a8};
    v[i].tex_coord = {uv[i][0], uv[i][1]};
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  sdl().SetTextureAlphaMod(tex, 255);
  sdl().RenderGeometry(renderer_, tex, v, 4, idx, 6);
}

}  // namespace rt

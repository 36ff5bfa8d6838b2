#pragma once
// Draws rasters as SDL textures: each (raster, filter) is uploaded once and
// reused while the raster lives. Used for windows with a GPU renderer.
#include <SDL.h>

#include "runtime/render/Painter.h"

namespace rt {

class SdlPainter : public Painter {
 public:
  explicit SdlPainter(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SdlPainter() override;
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  void clear(uint32_t rgb) override;
  void paint(const ImagePtr& img, const ColorMatrix* filter, const Matrix& toTarget, double alpha,
             bool smooth) override;
  void endFrame() override;
  size_t textureCount() const { return textures_.size(); }
  int evictAfterFrames = 90;

 private:
  SDL_Texture* texture(const ImagePtr& img, const ColorMatrix* filter);
  SDL_Renderer* renderer_;
  DerivedCache<SDL_Texture*> textures_;
};

}  // namespace rt

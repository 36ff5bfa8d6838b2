/*
 * Combines colour matrices, applies one to the pixels of an image and builds one from the
 * adjustment settings. matrix() folds brightness, contrast, saturation and hue, in that order,
 * into a single matrix, so apply() needs one pass over the pixels. As pixels are premultiplied,
 * apply() divides by the old alpha first and multiplies by the new one last.
 */
#include "runtime/display/ColorMatrix.h"

#include <algorithm>
#include <cmath>

namespace rt {

ColorMatrix ColorMatrix::after(const ColorMatrix& first) const {
  // Treat both as 5x5 with an implicit last row (0 0 0 0 1).
  ColorMatrix r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      double v = 0;
      for (int k = 0; k < 4; ++k) v += m[row * 5 + k] * first.m[k * 5 + col];
      // The implicit row adds this matrix's own offset in the last column only: scale 2 and offset
      // 10 after an offset of 20 give 2 * 20 + 10 = 50.
      if (col == 4) v += m[row * 5 + 4];
      r.m[row * 5 + col] = v;
    }
  }
  return r;
}

void ColorMatrix::apply(Image& img) const {
  if (isIdentity()) return;
  auto clamp = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
  for (auto& px : img.pixels) {
    double a = (px >> 24) & 0xff;
    // A premultiplied pixel with alpha 0 has no colour either, so only a positive alpha offset can
    // make it visible.
    if (a == 0 && m[19] <= 0) continue;
    double r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
    if (a > 0) {  // work on straight colour
      r = r * 255 / a;
      g = g * 255 / a;
      b = b * 255 / a;
    }
    double nr = m[0] * r + m[1] * g + m[2] * b + m[3] * a + m[4];
    double ng = m[5] * r + m[6] * g + m[7] * b + m[8] * a + m[9];
    double nb = m[10] * r + m[11] * g + m[12] * b + m[13] * a + m[14];
    double na = m[15] * r + m[16] * g + m[17] * b + m[18] * a + m[19];
    uint32_t A = clamp(na);
    // Scaling by the alpha already rounded keeps each colour at or below it, as premultiplied
    // pixels require.
    double f = A / 255.0;
    px = (A << 24) | (clamp(std::clamp(nr, 0.0, 255.0) * f) << 16) | (clamp(std::clamp(ng, 0.0, 255.0) * f) << 8) |
         clamp(std::clamp(nb, 0.0, 255.0) * f);
  }
}

ColorMatrix ColorAdjustment::matrix() const {
  ColorMatrix result;
  // Brightness: a shift of every colour channel.
  double bo = std::clamp(brightness, -100.0, 100.0) * 2.55;
  ColorMatrix b;
  b.m[4] = b.m[9] = b.m[14] = bo;
  // Contrast: a scale about mid grey.
  double c = std::clamp(contrast, -100.0, 100.0) / 100.0;
  // The scale runs from 0 at -100 to 4 at 100. At 50 it is 2.5 with an offset of -192, so 128
  // stays 128.
  double s = c >= 0 ? 1 + c * 3 : 1 + c;
  ColorMatrix k;
  k.m[0] = k.m[6] = k.m[12] = s;
  k.m[4] = k.m[9] = k.m[14] = 128 * (1 - s);
  // Saturation: a blend with the luminance.
  double sat = 1 + std::clamp(saturation, -100.0, 100.0) / 100.0;
  const double lr = 0.3086, lg = 0.6094, lb = 0.0820;
  ColorMatrix sm;
  // The weights add up to 1, so greys keep their value. At -100 sat is 0 and the three rows become
  // equal, which leaves grey.
  double ir = (1 - sat) * lr, ig = (1 - sat) * lg, ib = (1 - sat) * lb;
  sm.m = {ir + sat, ig, ib, 0, 0, ir, ig + sat, ib, 0, 0, ir, ig, ib + sat, 0, 0, 0, 0, 0, 1, 0};
  // Hue: a rotation about the grey axis.
  double h = std::clamp(hue, -180.0, 180.0) * M_PI / 180.0;
  double cs = std::cos(h), sn = std::sin(h);
  ColorMatrix hm;
  hm.m = {lr + cs * (1 - lr) + sn * (-lr),  lg + cs * (-lg) + sn * (-lg),     lb + cs * (-lb) + sn * (1 - lb), 0, 0,
          lr + cs * (-lr) + sn * 0.143,     lg + cs * (1 - lg) + sn * 0.140,  lb + cs * (-lb) + sn * (-0.283), 0, 0,
          lr + cs * (-lr) + sn * (-(1 - lr)), lg + cs * (-lg) + sn * lg,      lb + cs * (1 - lb) + sn * lb,    0, 0,
          0, 0, 0, 1, 0};
  result = hm.after(sm.after(k.after(b)));
  return result;
}

}  // namespace rt

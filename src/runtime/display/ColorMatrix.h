#pragma once
// A 4 x 5 colour matrix in the familiar filter layout: for each output channel
// (r, g, b, a) four multipliers of the input channels and an offset in 0..255
// units. The colour adjustment turns brightness, contrast, saturation and hue
// (each -100..100, hue in degrees -180..180) into such a matrix.
#include <array>
#include <cstdint>

#include "runtime/core/Image.h"

namespace rt {

struct ColorMatrix {
  std::array<double, 20> m{1, 0, 0, 0, 0,  //
                           0, 1, 0, 0, 0,  //
                           0, 0, 1, 0, 0,  //
                           0, 0, 0, 1, 0};

  static ColorMatrix identity() { return {}; }
  bool isIdentity() const { return *this == ColorMatrix{}; }
  // Applying the result is the same as applying `first`, then this.
  ColorMatrix after(const ColorMatrix& first) const;
  bool operator==(const ColorMatrix&) const = default;

  // Applies to a premultiplied ARGB32 image in place.
  void apply(Image& img) const;
};

struct ColorAdjustment {
  double brightness = 0;  // -100..100
  double contrast = 0;    // -100..100
  double saturation = 0;  // -100..100
  double hue = 0;         // -180..180 degrees
  ColorMatrix matrix() const;
};

}  // namespace rt

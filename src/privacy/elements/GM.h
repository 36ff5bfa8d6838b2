#pragma once
// Colour tints of popup pictures and vector art. A tint sets the colour
// multipliers (red, green, blue) of an object and so of all its children;
// its colour offsets and alpha stay as they are.
//
//   GM::setColorHex(*picture, 0xFF9715);   // multipliers 1, 0.59, 0.08
//   uint32_t rgb = GM::parseTint("#FF9715");
#include <cstdint>
#include <string>

#include "runtime/display/DisplayObject.h"

namespace ovrilla {

struct ColorMultipliers {
  double red = 1, green = 1, blue = 1;
};

class GM {
 public:
  // A channel 0..255 as a multiplier with two decimals (255 -> 1, 128 -> 0.5).
  static double colorHex(int c);
  static void setColor(rt::DisplayObject& obj, int r, int g, int b);
  static void setColorHex(rt::DisplayObject& obj, uint32_t rgb);
  // The multipliers the object's tint holds now (1, 1, 1 without a tint).
  static ColorMultipliers multipliers(const rt::DisplayObject& obj);
  // "#RRGGBB", "0xRRGGBB" or decimal; a text that is no number gives 0.
  static uint32_t parseTint(const std::string& text);
};

}  // namespace ovrilla

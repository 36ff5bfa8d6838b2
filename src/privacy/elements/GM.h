#pragma once
// Class-wide helpers of the consent popups: colour tints of pictures and
// vector art, and small geometry, fading and colour-easing helpers. A tint
// sets the colour multipliers (red, green, blue) of an object and so of all
// its children; its colour offsets and alpha stay as they are. Angles are in
// degrees, colours 24-bit RGB integers.
//
//   GM::setColorHex(*picture, 0xFF9715);   // multipliers 1, 0.59, 0.08
//   uint32_t rgb = GM::parseTint("#FF9715");
//   int a = GM::pdir(0, 0, 10, -10);        // 45: up and to the right
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

  // Any uniform source serves; tests seed it.
  static std::mt19937& random();
  template <class T>
  static T choose(const std::vector<T>& values) {
    return values.at(std::uniform_int_distribution<size_t>(0, values.size() - 1)(random()));
  }
  // 20 swaps of two positions chosen at random.
  template <class T>
  static void shuffle(std::vector<T>& list) {
    if (list.size() < 2) return;
    std::uniform_int_distribution<size_t> at(0, list.size() - 1);
    for (int k = 0; k < 20; ++k) std::swap(list[at(random())], list[at(random())]);
  }

  static int pdis2(int x1, int y1, int x2, int y2);
  static int pdis(int x1, int y1, int x2, int y2);
  // Counter-clockwise angle 0..359 for a y axis pointing down.
  static int pdir(int x1, int y1, int x2, int y2);
  // Whether the stage's pointer is over the object.
  static bool hitM(const rt::DisplayObject& obj, bool shapeFlag = true);
  // Shows the object and raises its alpha by step (at most 1), adds growth
  // to both scales; true once alpha is 1.
  static bool fadeIn(rt::DisplayObject& obj, double step, double growth = 0);
  // Lowers alpha by step; at 0 the object is hidden; true once alpha is 0.
  static bool fadeOut(rt::DisplayObject& obj, double step, double growth = 0);
  static void setRandomColor(rt::DisplayObject& obj);

  static std::array<int, 3> HEXtoRGB(uint32_t color);
  static uint32_t RGBToHEX(int r, int g, int b);
  // Hue 0..360 (0 for greys), saturation and value 0..1.
  static std::array<double, 3> RGBtoHSV(uint32_t color);
  static std::array<int, 3> HSVtoRGB(double hue, double saturation, double value);
  // The first hue moved half way to the second along the shorter arc.
  static int midHueColor(double hue1, double hue2);
  // One easing step of an angle towards a target, wrapped into 0..359.
  static double rotationF(double angle, double target);
  // One easing step of a colour towards a target in HSV; tints the object.
  static uint32_t updCol(rt::DisplayObject& obj, uint32_t color, uint32_t target);
  static uint32_t middleCol(uint32_t color1, uint32_t color2);
};

}  // namespace ovrilla

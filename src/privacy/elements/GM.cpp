/*
 * Tints display objects, measures distances and angles, fades, and eases colours through HSV.
 * Tints end in setColor, which turns 0..255 channels into multipliers on the object's first colour
 * matrix. The easing helpers unpack a colour to HSV, move hue, saturation and value separately,
 * and pack the result again. Nothing is remembered between calls except the shared random
 * generator, so a caller running an animation keeps the current value itself.
 */
#include "privacy/elements/GM.h"

#include <algorithm>
#include <cmath>

#include "privacy/ConsentConversions.h"
#include "runtime/display/Stage.h"

namespace ovrilla {

double GM::colorHex(int c) { return std::round(c * 100.0 / 255.0) / 100.0; }

// The tint is the object's first colour matrix; only its diagonal of colour
// multipliers changes, so offsets, alpha and later filters are kept.
void GM::setColor(rt::DisplayObject& obj, int r, int g, int b) {
  // The list is edited as a copy and handed back whole through setFilters. An object without
  // filters first gets a default matrix to write into.
  std::vector<rt::ColorMatrix> filters = obj.filters();
  if (filters.empty()) filters.emplace_back();
  rt::ColorMatrix& m = filters.front();
  m.m[0] = colorHex(r);
  m.m[6] = colorHex(g);
  m.m[12] = colorHex(b);
  obj.setFilters(std::move(filters));
}

void GM::setColorHex(rt::DisplayObject& obj, uint32_t rgb) {
  setColor(obj, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

ColorMultipliers GM::multipliers(const rt::DisplayObject& obj) {
  if (obj.filters().empty()) return {};
  const auto& m = obj.filters().front().m;
  return {m[0], m[6], m[12]};
}

uint32_t GM::parseTint(const std::string& text) {
  std::string t = text;
  // The prefix is rewritten so that "#FF9715" and "0xFF9715" take the same route through
  // textToReal.
  if (!t.empty() && t[0] == '#') t = "0x" + t.substr(1);
  double d = consent::textToReal(t);
  // The range is checked before the cast, because converting a double that does not fit into
  // uint32_t is undefined behaviour.
  if (std::isnan(d) || d < 0 || d > 4294967295.0) return 0;
  return static_cast<uint32_t>(d);
}

std::mt19937& GM::random() {
  static std::mt19937 rng{std::random_device{}()};
  return rng;
}

int GM::pdis2(int x1, int y1, int x2, int y2) { return std::abs(x2 - x1) + std::abs(y2 - y1); }

int GM::pdis(int x1, int y1, int x2, int y2) {
  return static_cast<int>(std::sqrt(double(x2 - x1) * (x2 - x1) + double(y2 - y1) * (y2 - y1)));
}

int GM::pdir(int x1, int y1, int x2, int y2) {
  // atan2 grows clockwise when y points down, so the sign is flipped below: (0,0) to (10,-10)
  // gives -45 and returns 45, while (10,10) gives 45 and returns 315.
  int a = static_cast<int>(std::atan2(double(y2 - y1), double(x2 - x1)) * 57.32);
  if (a > 0) return 360 - a;
  return -a;
}

bool GM::hitM(const rt::DisplayObject& obj, bool shapeFlag) {
  rt::Stage* s = obj.stage();
  // An object that is not on a stage is tested against the current stage; with neither, the answer
  // is false.
  if (!s) s = rt::Stage::current();
  if (!s) return false;
  return obj.hitTestPoint(s->mouseX(), s->mouseY(), shapeFlag);
}

bool GM::fadeIn(rt::DisplayObject& obj, double step, double growth) {
  obj.setVisible(true);
  obj.setAlpha(std::min(1.0, obj.alpha() + step));
  obj.setScaleX(obj.scaleX() + growth);
  obj.setScaleY(obj.scaleY() + growth);
  return obj.alpha() >= 1;
}

bool GM::fadeOut(rt::DisplayObject& obj, double step, double growth) {
  obj.setAlpha(std::max(0.0, obj.alpha() - step));
  if (obj.alpha() <= 0) obj.setVisible(false);
  obj.setScaleX(obj.scaleX() + growth);
  obj.setScaleY(obj.scaleY() + growth);
  return obj.alpha() <= 0;
}

void GM::setRandomColor(rt::DisplayObject& obj) {
  std::uniform_int_distribution<int> part(0, 204);
  int r = 70 + part(random()), g = 70 + part(random()), b = 70 + part(random());
  setColor(obj, r, g, b);
}

std::array<int, 3> GM::HEXtoRGB(uint32_t c) {
  return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// Channels must lie in 0..255. They are added without masking, so a larger one would carry into
// its neighbour.
uint32_t GM::RGBToHEX(int r, int g, int b) {
  return static_cast<uint32_t>(r) * 65536u + static_cast<uint32_t>(g) * 256u + static_cast<uint32_t>(b);
}

std::array<double, 3> GM::RGBtoHSV(uint32_t color) {
  auto [ri, gi, bi] = HEXtoRGB(color);
  double r = ri / 255.0, g = gi / 255.0, b = bi / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double h = 0;
  if (d > 0) {
    // With red largest and blue above green this is negative, and the line after the branches
    // lifts it by 360: 0xFF0080 gives about -30, then 330.
    if (mx == r) h = 60 * std::fmod((g - b) / d, 6.0);
    else if (mx == g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
    if (h < 0) h += 360;
  }
  // Black has mx 0, so its saturation is set to 0 instead of dividing by zero.
  return {h, mx == 0 ? 0 : d / mx, mx};
}

std::array<int, 3> GM::HSVtoRGB(double hue, double s, double v) {
  double h = std::fmod(hue, 360.0);
  if (h < 0) h += 360;
  // c is the spread between the strongest and weakest channel, x the middle channel and m the
  // amount added to all three. Hue 120 with s and v at 1 gives c 1, x 0, m 0 and so pure green.
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h / 60) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return {static_cast<int>((r + m) * 255), static_cast<int>((g + m) * 255), static_cast<int>((b + m) * 255)};
}

namespace {
// d brought into -180..180.
double shortest(double d) {
  // fmod keeps the sign of d, so both ends are checked: 350 becomes -10 and -350 becomes 10.
  d = std::fmod(d, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}
double wrap(double a, double full) {
  a = std::fmod(a, full);
  return a < 0 ? a + full : a;
}
uint32_t fromHsv(double h, double s, double v) {
  auto [r, g, b] = GM::HSVtoRGB(h, s, v);
  return GM::RGBToHEX(r, g, b);
}
}  // namespace

int GM::midHueColor(double hue1, double hue2) {
  // For hues 350 and 20 the shorter arc is 30, so 350 + 15 = 365, which wraps to 5.
  int h = static_cast<int>(hue1 + shortest(hue2 - hue1) / 2);
  return static_cast<int>(wrap(h, 360));
}

double GM::rotationF(double angle, double target) {
  double d = shortest(target - angle);
  // A gap of 50 turns by 7 degrees: a tenth of it plus 2, so that the turn does not fade out near
  // the target. Within one degree the whole gap is added.
  double step = d > 1 ? 0.1 * d + 2 : d < -1 ? 0.1 * d - 2 : d;
  return wrap(std::trunc(angle) + step, 360);
}

uint32_t GM::updCol(rt::DisplayObject& obj, uint32_t color, uint32_t target) {
  auto [h, s, v] = RGBtoHSV(color);
  auto [th, ts, tv] = RGBtoHSV(target);
  // Saturation and value close a tenth of their gap per call. The easing goes on only if the
  // caller passes the returned colour back as color.
  uint32_t next = fromHsv(rotationF(h, th), s + (ts - s) / 10, v + (tv - v) / 10);
  setColorHex(obj, next);
  return next;
}

uint32_t GM::middleCol(uint32_t color1, uint32_t color2) {
  if ((color1 & 0xFFFFFF) == 0xFFFFFF) return color2;
  auto [h, s, v] = RGBtoHSV(color1);
  auto [h2, s2, v2] = RGBtoHSV(color2);
  uint32_t c2 = color2 & 0xFFFFFF;
  // Black and white have no hue of their own, so the halfway hue is used only for other values of
  // color2; otherwise color1 keeps its hue.
  if (c2 != 0 && c2 != 0xFFFFFF) return fromHsv(midHueColor(h, h2), s + (s2 - s) / 2, v + (v2 - v) / 4);
  return fromHsv(h, s + (s2 - s) / 3, v + (v2 - v) / 2);
}

}  // namespace ovrilla

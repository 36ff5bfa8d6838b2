#include "privacy/elements/GM.h"

#include <cmath>

#include "privacy/ConsentConversions.h"

namespace ovrilla {

double GM::colorHex(int c) { return std::round(c * 100.0 / 255.0) / 100.0; }

// The tint is the object's first colour matrix; only its diagonal of colour
// multipliers changes, so offsets, alpha and later filters are kept.
void GM::setColor(rt::DisplayObject& obj, int r, int g, int b) {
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
  if (!t.empty() && t[0] == '#') t = "0x" + t.substr(1);
  double d = consent::textToReal(t);
  if (std::isnan(d) || d < 0 || d > 4294967295.0) return 0;
  return static_cast<uint32_t>(d);
}

}  // namespace ovrilla

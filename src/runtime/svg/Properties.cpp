// Presentation properties, from attributes and from style="" declarations.
#include <algorithm>
#include <string>

#include "runtime/svg/Properties.h"
#include "runtime/svg/Values.h"

namespace rt::svg {

namespace {

// Turns the text of presentation properties into typed fields of Properties. applyProperty() is
// the one place that parses and stores a value; applyStyle() splits a declaration list and sends
// each name that isPresentationProperty() accepts through it. Later calls overwrite earlier ones,
// so the order in which a caller applies its sources decides which wins. Opacities are clamped to
// 0..1 and may be percentages, so 40% gives 0.4, while unknown keywords and negative stroke widths
// throw ValueError.
double parseOpacity(std::string_view v) {
  v = trim(v);
  if (!v.empty() && v.back() == '%') return std::clamp(parseNumber(v.substr(0, v.size() - 1)) / 100, 0.0, 1.0);
  return std::clamp(parseNumber(v), 0.0, 1.0);
}

double parseNonNegative(std::string_view v) {
  double d = parseLength(v).value;  // percentages are not used by our art
  if (d < 0) throw ValueError("negative value");
  return d;
}

// The match is exact and case-sensitive, and a word outside the table throws.
template <class E, size_t N>
E keyword(std::string_view v, const std::pair<const char*, E> (&table)[N]) {
  for (auto& [name, value] : table)
    if (v == name) return value;
  throw ValueError("unknown keyword \"" + std::string(v) + "\"");
}

std::string parseUrlId(std::string_view v) {
  if (v == "none") return {};
  // An empty value fails the first test, so back() is not called on it.
  if (v.substr(0, 4) != "url(" || v.back() != ')') throw ValueError("expected url(#id) or none");
  // Cuts off url( and the closing bracket: url('#clip') leaves '#clip' with its quotes, which the
  // next lines reduce to clip.
  std::string_view ref = trim(v.substr(4, v.size() - 5));
  if (ref.size() >= 2 && (ref[0] == '\'' || ref[0] == '"')) ref = ref.substr(1, ref.size() - 2);
  if (ref.empty() || ref[0] != '#') throw ValueError("url must name an id in this file");
  return std::string(ref.substr(1));
}

}  // namespace

// A property needs an entry here and a branch in applyProperty() to take effect; a name missing
// from this list is passed over without an error.
bool isPresentationProperty(std::string_view name) {
  static const char* names[] = {"fill", "fill-opacity", "fill-rule", "stroke", "stroke-width", "stroke-opacity",
                                "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray",
                                "stroke-dashoffset", "opacity", "display", "visibility", "color", "clip-rule",
                                "clip-path"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

void applyProperty(Properties& p, std::string_view name, std::string_view rawValue) {
  std::string_view v = trim(rawValue);
  // Only the marker is cut off, so red !important is stored as plain red with no extra priority.
  if (v.size() > 10 && v.substr(v.size() - 10) == "!important") v = trim(v.substr(0, v.size() - 10));
  if (v == "inherit") return;
  static const std::pair<const char*, FillRule> rules[] = {{"nonzero", FillRule::NonZero},
                                                           {"evenodd", FillRule::EvenOdd}};
  if (name == "fill") p.fill = parsePaint(v);
  else if (name == "stroke") p.stroke = parsePaint(v);
  else if (name == "fill-opacity") p.fillOpacity = parseOpacity(v);
  else if (name == "stroke-opacity") p.strokeOpacity = parseOpacity(v);
  else if (name == "opacity") p.opacity = parseOpacity(v);
  else if (name == "stroke-width") p.strokeWidth = parseNonNegative(v);
  else if (name == "stroke-miterlimit") {
    double m = parseNumber(v);
    if (m < 1) throw ValueError("miter limit below 1");
    p.miterLimit = m;
  } else if (name == "stroke-dashoffset") p.dashOffset = parseLength(v).value;
  else if (name == "stroke-dasharray") {
    std::vector<double> dashes;
    if (v != "none") {
      Scanner sc(v);
      sc.skipSpace();
      while (!sc.atEnd()) {
        size_t start = sc.pos();
        // Called to check the number and step over it. The value is parsed together with its unit
        // below, so 5px, 3 gives the slices 5px and 3.
        sc.number();
        while (!sc.atEnd() && sc.peek() != ',' && sc.peek() != ' ') sc.advance();  // unit
        dashes.push_back(parseNonNegative(v.substr(start, sc.pos() - start)));
        sc.skipCommaSpace();
      }
    }
    p.dashArray = std::move(dashes);
  } else if (name == "stroke-linecap") {
    static const std::pair<const char*, LineCap> caps[] = {
        {"butt", LineCap::Butt}, {"round", LineCap::Round}, {"square", LineCap::Square}};
    p.lineCap = keyword(v, caps);
  } else if (name == "stroke-linejoin") {
    static const std::pair<const char*, LineJoin> joins[] = {
        {"miter", LineJoin::Miter}, {"round", LineJoin::Round}, {"bevel", LineJoin::Bevel}};
    p.lineJoin = keyword(v, joins);
  } else if (name == "fill-rule") p.fillRule = keyword(v, rules);
  else if (name == "clip-rule") p.clipRule = keyword(v, rules);
  else if (name == "display") p.display = (v != "none");
  else if (name == "visibility") {
    // collapse is treated as hidden.
    static const std::pair<const char*, bool> vis[] = {{"visible", true}, {"hidden", false}, {"collapse", false}};
    p.visible = keyword(v, vis);
  } else if (name == "color") p.color = parseColor(v);
  else if (name == "clip-path") p.clipPath = parseUrlId(v);
}

void applyStyle(Properties& p, std::string_view style) {
  size_t pos = 0;
  while (pos <= style.size()) {
    size_t end = style.find(';', pos);
    if (end == std::string_view::npos) end = style.size();
    std::string_view decl = style.substr(pos, end - pos);
    // Moved on before the continue statements below, which would otherwise loop forever. After the
    // last declaration pos is size + 1, which ends the loop.
    pos = end + 1;
    size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trim(decl.substr(0, colon));
    if (!isPresentationProperty(name)) continue;
    try {
      applyProperty(p, name, decl.substr(colon + 1));
    } catch (const ValueError& e) {
      // The caller's message names only the style attribute, so the property goes in front, as in
      // stroke-width: negative value.
      throw ValueError(std::string(name) + ": " + e.what());
    }
  }
}

}  // namespace rt::svg

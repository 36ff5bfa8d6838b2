// Numbers, lengths, lists, transform lists, colours and paints.
#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/svg/Values.h"

namespace rt::svg {

namespace {

// Taking each character as unsigned char matters: std::tolower is undefined for the negative
// values that bytes above 127 have where char is signed.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Only `s` is lowered, so `prefix` must already be lower case to match.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

}  // namespace

// Returns a view into the caller's text, which must outlive it; blank input gives an empty view.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n\f");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n\f");
  return s.substr(b, e - b + 1);
}

double parseNumber(std::string_view s) {
  Scanner sc(trim(s));
  double v = sc.number();
  // Outer blanks are already trimmed, so whatever remains here is real text: "12px" fails.
  if (!sc.atEnd()) sc.fail("unexpected text after number");
  return v;
}

Length parseLength(std::string_view s) {
  Scanner sc(trim(s));
  double v = sc.number();
  std::string unit = lower(sc.rest());
  if (unit.empty() || unit == "px") return {v};
  if (unit == "%") return {v, true};
  // Absolute units convert at 96 pixels to the inch, so 72pt gives 72 * 96 / 72 = 96. The em and
  // ex factors are fixed, not taken from a font size.
  static const struct { const char* name; double factor; } units[] = {
      {"pt", 96.0 / 72}, {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}, {"em", 16}, {"ex", 8}};
  for (auto& u : units)
    if (unit == u.name) return {v * u.factor};
  throw ValueError("unknown unit \"" + unit + "\"");
}

std::vector<double> parseNumberList(std::string_view s) {
  Scanner sc(s);
  std::vector<double> out;
  sc.skipSpace();
  while (!sc.atEnd()) {
    // Each pass consumes a number or throws, so the loop ends; a second comma in a row is not
    // skipped and fails here.
    out.push_back(sc.number());
    sc.skipCommaSpace();
  }
  return out;
}

Matrix parseTransform(std::string_view s) {
  Scanner sc(s);
  Matrix m;
  sc.skipSpace();
  while (!sc.atEnd()) {
    std::string_view rest = sc.rest();
    size_t paren = rest.find('(');
    if (paren == std::string_view::npos) sc.fail("expected a transform");
    std::string name(trim(rest.substr(0, paren)));
    // Steps over the name and the parenthesis itself: for "scale(2)" `paren` is 5, and six
    // advances leave the scanner on the 2.
    for (size_t i = 0; i <= paren; ++i) sc.advance();
    std::vector<double> a;
    sc.skipSpace();
    while (sc.peek() != ')') {
      // At the end of the text peek() gives '\0', which is not ')', so an unclosed list enters the
      // loop and is caught here.
      if (sc.atEnd()) sc.fail("missing ')'");
      a.push_back(sc.number());
      sc.skipCommaSpace();
    }
    sc.advance();
    // Must run before `a` is indexed, as the branches read its elements unchecked.
    auto need = [&](size_t lo, size_t hi) {
      if (a.size() < lo || a.size() > hi) throw ValueError("wrong number of arguments to " + name + "()");
    };
    Matrix t;
    if (name == "matrix") {
      need(6, 6);
      t = {a[0], a[1], a[2], a[3], a[4], a[5]};
    } else if (name == "translate") {
      need(1, 2);
      t = Matrix::translation(a[0], a.size() > 1 ? a[1] : 0);
    } else if (name == "scale") {
      need(1, 2);
      // A single factor scales both axes, whereas a missing second translation is 0.
      t = Matrix::scaling(a[0], a.size() > 1 ? a[1] : a[0]);
    } else if (name == "rotate") {
      if (a.size() != 1 && a.size() != 3) throw ValueError("wrong number of arguments to rotate()");
      t = Matrix::rotation(a[0] * M_PI / 180);
      // Moves the centre to the origin, rotates, then moves it back, so rotate(90 10 0) leaves the
      // point (10, 0) in place.
      if (a.size() == 3) t = Matrix::translation(a[1], a[2]) * t * Matrix::translation(-a[1], -a[2]);
    } else if (name == "skewX") {
      need(1, 1);
      // Adds tan(angle) * y to x: skewX(45) takes (0, 10) to about (10, 10).
      t = {1, 0, std::tan(a[0] * M_PI / 180), 1, 0, 0};
    } else if (name == "skewY") {
      need(1, 1);
      t = {1, std::tan(a[0] * M_PI / 180), 0, 1, 0, 0};
    } else {
      throw ValueError("unknown transform \"" + name + "\"");
    }
    // Appending on the right makes the last transform listed the first applied to a point.
    m = m * t;
    sc.skipCommaSpace();
  }
  return m;
}

Color parseColor(std::string_view text) {
  std::string_view s = trim(text);
  if (s.size() > 1 && s[0] == '#') {
    auto hex = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      throw ValueError("bad colour \"" + std::string(s) + "\"");
    };
    // Multiplying by 17 repeats the digit, as #rgb requires: 8 becomes 136, which is 0x88, and f
    // becomes 255.
    if (s.size() == 4)
      return {hex(s[1]) * 17 / 255.0, hex(s[2]) * 17 / 255.0, hex(s[3]) * 17 / 255.0};
    if (s.size() == 7)
      return {(hex(s[1]) * 16 + hex(s[2])) / 255.0, (hex(s[3]) * 16 + hex(s[4])) / 255.0,
              (hex(s[5]) * 16 + hex(s[6])) / 255.0};
    throw ValueError("bad colour \"" + std::string(s) + "\"");
  }
  if (startsWithNoCase(s, "rgb(")) {
    Scanner sc(s.substr(4));
    double c[3];
    for (int i = 0; i < 3; ++i) {
      sc.skipSpace();
      double v = sc.number();
      if (sc.peek() == '%') {
        sc.advance();
        // Percentages join the 0 to 255 range before the clamp: 50% becomes 127.5 and ends as 0.5.
        v = v * 255 / 100;
      }
      c[i] = std::clamp(v, 0.0, 255.0) / 255.0;
      sc.skipCommaSpace();
    }
    // Nothing but blanks may follow the closing parenthesis, so a fourth component is refused.
    if (sc.peek() != ')' || trim(sc.rest()).size() != 1) sc.fail("bad rgb() colour");
    return {c[0], c[1], c[2]};
  }
  if (auto named = namedColor(lower(s))) return *named;
  throw ValueError("unknown colour \"" + std::string(s) + "\"");
}

Paint parsePaint(std::string_view text) {
  std::string_view s = trim(text);
  Paint p;
  // Shared by the main paint and the fallback after a url, writing to whichever pair of fields it
  // is given.
  auto simple = [](std::string_view v, Paint::Type& type, Color& color) {
    std::string l = lower(v);
    if (l == "none") type = Paint::Type::None;
    else if (l == "currentcolor") type = Paint::Type::CurrentColor;
    else {
      type = Paint::Type::Color;
      color = parseColor(v);
    }
  };
  if (startsWithNoCase(s, "url(")) {
    size_t close = s.find(')');
    if (close == std::string_view::npos) throw ValueError("missing ')' in paint url");
    std::string_view ref = trim(s.substr(4, close - 4));
    if (ref.size() >= 2 && (ref[0] == '\'' || ref[0] == '"')) ref = ref.substr(1, ref.size() - 2);
    if (ref.empty() || ref[0] != '#') throw ValueError("paint url must name an id in this file");
    p.type = Paint::Type::Url;
    // The id is kept without its '#' and is not looked up here, so an unknown one raises no error
    // at this point.
    p.url = std::string(ref.substr(1));
    std::string_view fb = trim(s.substr(close + 1));
    // For "url(#g) red" the fallback becomes the colour red; with nothing after the parenthesis
    // its fields keep their defaults.
    if (!fb.empty()) simple(fb, p.fallback, p.fallbackColor);
    return p;
  }
  simple(s, p.type, p.color);
  return p;
}

}  // namespace rt::svg

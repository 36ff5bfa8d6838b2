/*
 * Holds the text names of alignments, the built-in look, and the field-by-field merging and
 * intersecting of formats. Layout code starts from defaults() and merges a run's format over it.
 */
#include "runtime/text/TextFormat.h"

#include <algorithm>
#include <cctype>

namespace rt {

TextAlign parseTextAlign(const std::string& s) {
  std::string l = s;
  // Taking unsigned char keeps UTF-8 bytes above 0x7F from reaching tolower as negative values,
  // which is undefined.
  std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
  if (l == "center" || l == "centre") return TextAlign::Center;
  if (l == "right") return TextAlign::Right;
  if (l == "justify") return TextAlign::Justify;
  return TextAlign::Left;
}

std::string toString(TextAlign a) {
  switch (a) {
    case TextAlign::Center: return "center";
    case TextAlign::Right: return "right";
    case TextAlign::Justify: return "justify";
    default: return "left";
  }
}

// Every field must be set here, since the layout dereferences them after a merge without checking.
TextFormat TextFormat::defaults() {
  TextFormat f;
  f.font = "Comfortaa";
  f.size = 12;
  f.color = 0x000000;
  f.bold = false;
  f.italic = false;
  f.underline = false;
  f.align = TextAlign::Left;
  f.leading = 0;
  f.letterSpacing = 0;
  f.url = "";
  return f;
}

namespace {
template <class T>
void take(std::optional<T>& a, const std::optional<T>& b) {
  // Tests presence, not value: a set false or 0 still replaces what was there.
  if (b) a = b;
}
template <class T>
void keepEqual(std::optional<T>& a, const std::optional<T>& b) {
  // Once unset, a field stays unset: sizes 12, 30, 12 intersected in turn end with none.
  if (a != b) a.reset();
}
}  // namespace

void TextFormat::merge(const TextFormat& o) {
  take(font, o.font);
  take(size, o.size);
  take(color, o.color);
  take(bold, o.bold);
  take(italic, o.italic);
  take(underline, o.underline);
  take(align, o.align);
  take(leading, o.leading);
  take(letterSpacing, o.letterSpacing);
  take(url, o.url);
}

void TextFormat::intersect(const TextFormat& o) {
  keepEqual(font, o.font);
  keepEqual(size, o.size);
  keepEqual(color, o.color);
  keepEqual(bold, o.bold);
  keepEqual(italic, o.italic);
  keepEqual(underline, o.underline);
  keepEqual(align, o.align);
  keepEqual(leading, o.leading);
  keepEqual(letterSpacing, o.letterSpacing);
  keepEqual(url, o.url);
}

}  // namespace rt

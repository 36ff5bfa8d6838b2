#pragma once
// How a run of text looks. Every field is optional: an unset field leaves
// what is there alone when the format is applied, and reads as "mixed" when a
// format is taken from a range whose characters differ in it.
//
//   rt::TextFormat f;
//   f.size = 32; f.bold = true; f.color = 0xFF9715;
//   field->setTextFormat(f, 4, 9);
#include <cstdint>
#include <optional>
#include <string>

namespace rt {

enum class TextAlign { Left, Center, Right, Justify };

// "left", "center", "right", "justify" (any case); anything else is left.
TextAlign parseTextAlign(const std::string& s);
std::string toString(TextAlign a);

struct TextFormat {
  std::optional<std::string> font;
  std::optional<double> size;       // points (stage pixels)
  std::optional<uint32_t> color;    // 0xRRGGBB
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<TextAlign> align;
  std::optional<double> leading;        // extra space between lines
  std::optional<double> letterSpacing;  // extra space between characters
  std::optional<std::string> url;       // a link; "" is no link

  // The look of a field before anything is set.
  static TextFormat defaults();

  // Sets every field that `over` sets.
  void merge(const TextFormat& over);
  // Keeps only the fields that are equal in both (for mixed ranges).
  void intersect(const TextFormat& other);

  bool operator==(const TextFormat&) const = default;
};

}  // namespace rt

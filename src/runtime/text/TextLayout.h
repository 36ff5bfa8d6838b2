#pragma once
// Lays a styled text out with Pango inside a text field's box, and answers
// the questions a field is asked about it: sizes, lines, where a character
// is. Every position is in the field's own space, where the text starts
// 2 points in from the box's edges (the gutter).
#include <cairo.h>
#include <pango/pango.h>

#include <optional>
#include <string>

#include "runtime/core/Geometry.h"
#include "runtime/text/StyledText.h"

namespace rt::text {

constexpr double kGutter = 2;

// Which CJK face a text wants first: "JP" for one with kana, "KR" with
// hangul, else "SC"; `any` tells whether it holds CJK characters at all.
const char* cjkFaceOf(const std::string& text, bool& any);

struct LineInfo {
  size_t offset = 0;  // first character
  size_t length = 0;  // characters, the line break that ends it included
  double x = 0, y = 0, width = 0, height = 0;
  double ascent = 0, descent = 0;
};

class TextLayout {
 public:
  TextLayout();
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Lays `text` out for a box of `boxWidth`; with wordWrap lines break to
  // fit inside the box's gutters. The Chinese, Japanese or Korean face is
  // chosen by the characters of `cjkFrom` when given, else of the text.
  void update(const StyledText& text, double boxWidth, bool wordWrap, const std::string* cjkFrom = nullptr);

  // The width and height `text` would measure after update(text, any box,
  // wordWrap), found by shaping it without laying it out (the height only
  // when asked for). Only for a text of one line in one format without
  // letter spacing or underline that has a letter of either direction;
  // false (nothing measured) for others. The laid-out text, if any, is left
  // as it was.
  bool measureLine(const StyledText& text, bool wordWrap, const std::string* cjkFrom, double& width,
                   double* height = nullptr);

  // Size of the laid-out text: the widest line and the lines' total height
  // (both 0 for an empty text).
  double textWidth() const { return textWidth_; }
  double textHeight() const { return textHeight_; }
  int numLines() const;
  std::optional<LineInfo> line(int i) const;
  // The line holding character `index` (-1 when out of range).
  int lineOfChar(size_t index) const;
  // The box of character `index`, or nothing when out of range.
  std::optional<Rect> charBounds(size_t index) const;
  // The character under a point, or -1.
  long charAt(Point p) const;

  // Family of the face that draws character `index` ("" when out of
  // range), and the number of characters no loaded face has a glyph for.
  std::string familyAt(size_t index) const;
  int unknownGlyphs() const;

  // Draws the text, clipped to the box.
  void draw(cairo_t* cr, double boxWidth, double boxHeight) const;

 private:
  // What a text's attributes are made of when every character shares them.
  struct Look {
    TextFormat first, last;
    std::string cjk;
    bool anyCjk = false;
    double boxWidth = 0;
    bool wrap = false;
    bool operator==(const Look&) const = default;
  };
  void applyLook(const StyledText& text, const Look& look);
  PangoAttrList* formatAttrs(const StyledText& text, const Look& look);
  void measure(TextAlign align, bool wordWrap);
  static bool hasVirama(const std::string& text);
  static void addViramaHolds(PangoAttrList* attrs, const std::string& text);
  void holdFontsets();

  Point origin() const;
  PangoLayout* layout_;
  std::optional<Look> look_;  // the attributes in place, when reusable
  std::optional<Look> heldFor_;
  PangoAttrList* lineAttrs_ = nullptr;  // for measureLine, in lineLook_
  std::optional<Look> lineLook_;
  PangoGlyphString* glyphs_ = nullptr;
  // Characters without a break opportunity beyond which a wrapped text
  // breaks at any character (see update).
  static constexpr int kLongRun = 200;
  static bool hasLongUnbreakableRun(const std::string& text);
  std::string text_;
  size_t length_ = 0;
  double boxWidth_ = 0;
  bool wrap_ = false;
  double textWidth_ = 0, textHeight_ = 0;
  double blockWidth_ = 0, blockX_ = 0;
  double alignFactor_ = 0;
};

}  // namespace rt::text

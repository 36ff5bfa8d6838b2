#pragma once
// Lays a styled text out with Pango inside a text field's box, and answers
// the questions a field is asked about it: sizes, lines, where a character
// is. Every position is in the field's own space, where the text starts
// 2 points in from the box's edges (the gutter).
#include <cairo.h>
#include <hb.h>
#include <pango/pango.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // The width measureLine(the part alone) gives the part of `text` of
  // `bytes` bytes from `begin`, found from the shaping of `text` when
  // measureLine measured its height last (in a format whose runs take
  // `format`, its CJK face chosen by `cjkFrom` or by itself): for a part
  // inside one item that starts with a letter of either direction and is
  // made of its script's letters and marks, and perhaps a space at its
  // end. It is read from that shaping where HarfBuzz says it may be cut at
  // both ends of the part, and the part is shaped again alone (with its
  // item's face and settings) where not. False (nothing measured) for
  // other parts.
  bool measurePart(const std::string& text, const TextFormat& format, const std::string* cjkFrom, size_t begin,
                   size_t bytes, double& width);

  // Shapes a word once so that the widths of its beginnings cost little:
  // each beginning measures as measureLine(the beginning alone) would, read
  // from the word's shaping where HarfBuzz says it may be cut there, and
  // shaped again (by HarfBuzz, with the word's face and settings) where it
  // may not. The word is a text measureLine measures, without spaces but
  // one at its end, that starts with a letter of either direction; the
  // beginnings measured are those inside the word's first item (one face,
  // direction and script) made of its script's letters and marks, and the
  // space ending it. False, with nothing to measure, for other words.
  bool shapeWord(const StyledText& word, const std::string* cjkFrom);
  // The width of the shaped word's first `bytes` bytes (a character
  // boundary); false (nothing measured) for none, more than the word, or a
  // beginning whose shaping meets a character without a glyph.
  bool wordStartWidth(size_t bytes, double& width);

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
  std::optional<Look> lineLook(const StyledText& text, const std::string* cjkFrom, PangoDirection& dir) const;
  void useLineAttrs(const StyledText& text, const Look& look);
  // Shapes `length` bytes from `offset` of the paragraph `text` as Pango
  // shapes an item with analysis `a` in it (the rest of the paragraph its
  // context), into hbBuffer_; false when a character has no glyph in the
  // face.
  // with `font`, the HarfBuzz font of the item's face at the size shaped.
  bool shapeDirect(const PangoAnalysis& a, hb_font_t* font, std::string_view text, size_t offset, size_t length);
  bool shapeWordStart(size_t bytes) {
    return shapeDirect(wordItem_->analysis, wordFont_, std::string_view(word_).substr(0, bytes), 0, bytes);
  }
  // The items of a one-line text in `look` and the HarfBuzz font of each
  // one's face at the look's size. With `anySize` they may be the items of
  // another size (`sized`): the same faces and boundaries, each font its
  // face at the look's size; a text whose faces cannot be so is itemized
  // at its own size.
  struct Items {
    GList* list = nullptr;
    std::vector<hb_font_t*> fonts;  // references, one per item
    bool sized = false;
  };
  Items measureItems(const StyledText& text, const Look& look, PangoDirection dir, bool anySize);
  static void freeItems(Items& items);
  // Shapes the items of a text measureLine measures, keeping what
  // measurePart reads (and the items); false (nothing kept, the items left
  // to the caller) where a character has no glyph in its face.
  bool shapeParagraph(const std::string& text, const Look& look, Items& items, int& width, int& top, int& bottom);
  void dropParagraph();
  void dropWord();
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
  PangoAttrList* itemAttrs_ = nullptr;  // lineAttrs_ at the size items are found at, for itemLook_
  std::optional<Look> itemLook_;
  PangoGlyphString* glyphs_ = nullptr;
  // The word shaped by shapeWord: its item (face, level, script, language),
  // its text, and for each byte the width of the word up to it where the
  // shaping may be cut there (-1 where not).
  PangoItem* wordItem_ = nullptr;
  hb_font_t* wordFont_ = nullptr;  // its face at the word's size
  std::string word_;
  std::vector<int> wordCuts_;
  hb_buffer_t* hbBuffer_ = nullptr;
  std::vector<hb_feature_t> features_;
  // The text whose height measureLine measured last, shaped item by item:
  // for each byte its item, the width of the text before it and whether
  // the shaping may be cut there.
  struct Paragraph {
    std::string text;
    std::optional<Look> look;
    std::vector<PangoItem*> items;
    std::vector<hb_font_t*> fonts;  // each item's face at the text's size (references)
    std::vector<int> itemOf, before;
    std::vector<char> cut;
  } para_;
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

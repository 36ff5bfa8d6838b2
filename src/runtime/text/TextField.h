#pragma once
// A text on screen, laid out by Pango and drawn through the Graphic raster
// cache like any shape. It behaves as the familiar runtime's text field: a
// box with a 2-point gutter around the text, a default format for new text,
// formats on character ranges, simple HTML, word wrap and auto-size.
//
//   auto tf = std::make_shared<rt::TextField>();
//   rt::TextFormat f; f.size = 30; f.align = rt::TextAlign::Center;
//   tf->setDefaultTextFormat(f);
//   tf->setWidth(300);
//   tf->setHtmlText("Tap <b>here</b>");
//   double w = tf->textWidth();
//
// Character positions count Unicode characters; line breaks are "\n".
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Event.h"
#include "runtime/display/Graphic.h"
#include "runtime/text/StyledText.h"
#include "runtime/text/TextFormat.h"

namespace rt {

namespace text {
class TextLayout;
struct LineInfo;
}  // namespace text

enum class AutoSize { None, Left, Center, Right };
AutoSize parseAutoSize(const std::string& s);  // "none", "left", "center", "right"
std::string toString(AutoSize a);

namespace events {
inline constexpr const char* LINK = "link";
}

// Sent (bubbling) when a link whose address starts with "event:" is clicked;
// `text` is the address without that prefix.
class TextEvent : public Event {
 public:
  TextEvent(std::string type, std::string text) : Event(std::move(type), true, false), text(std::move(text)) {}
  std::string text;
};

struct LineMetrics {
  double x = 0, width = 0, height = 0, ascent = 0, descent = 0, leading = 0;
};

struct TextSize {
  double width = 0, height = 0;
};

class TextField : public Graphic {
 public:
  TextField();
  ~TextField() override;

  // The plain text. Setting it gives the whole text the default format.
  std::string text() const { return content_.text(); }
  void setText(const std::string& t);
  void appendText(const std::string& t);
  // The text as HTML; setting it reads the subset of text/HtmlText.h on top
  // of the default format.
  std::string htmlText() const;
  void setHtmlText(const std::string& html);
  size_t length() const { return content_.length(); }

  // The format new text gets. Unset fields keep the built-in defaults
  // (Comfortaa 12, black, left).
  const TextFormat& defaultTextFormat() const { return defaultFormat_; }
  void setDefaultTextFormat(const TextFormat& f);
  // Formats of a range; -1 for begin means the whole text, -1 for end means
  // begin + 1. Reading a range gives only the fields all its characters share.
  TextFormat getTextFormat(long begin = -1, long end = -1) const;
  void setTextFormat(const TextFormat& f, long begin = -1, long end = -1);
  // The colour of the whole text (and of the default format when set).
  uint32_t textColor() const;
  void setTextColor(uint32_t rgb);

  // The field's box in the parent's space (it scales with the object). Set
  // sizes change the box, not the scale.
  void setWidth(double w);
  void setHeight(double h);
  double width() const { return DisplayObject::width(); }
  double height() const { return DisplayObject::height(); }

  // Line breaks in the text always show; multiline only tells scripts what
  // kind of field the art made (nothing here is typed into).
  bool multiline() const { return multiline_; }
  void setMultiline(bool on);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool on);
  AutoSize autoSize() const { return autoSize_; }
  void setAutoSize(AutoSize a);
  // Texts longer than this (when above 0) are cut on setting.
  int maxChars() const { return maxChars_; }
  void setMaxChars(int n);
  bool selectable = true;   // kept for scripts; no selection is drawn
  bool embedFonts = false;  // every font is embedded here; kept for scripts
  void setBackground(bool on, uint32_t rgb = 0xFFFFFF);
  void setBorder(bool on, uint32_t rgb = 0x000000);

  // Measured layout.
  double textWidth() const;
  double textHeight() const;
  int numLines() const;
  std::string getLineText(int line) const;   // "" when out of range
  long getLineLength(int line) const;        // -1 when out of range; includes its "\n"
  long getLineOffset(int line) const;        // -1 when out of range
  std::optional<LineMetrics> getLineMetrics(int line) const;
  long getLineIndexOfChar(long index) const;  // -1 when out of range
  // Box of a character in the field's space, or nothing when out of range.
  std::optional<Rect> getCharBoundaries(long index) const;
  long getCharIndexAtPoint(double x, double y) const;
  // The link address under a local point ("" for none).
  std::string linkAt(Point local) const;

  // The width and height `text` would measure after setText(text) and then
  // setTextFormat(format) on the whole of it, without changing the field:
  // a fit can try many texts this way and set only the one it keeps.
  TextSize measureText(const std::string& text, const TextFormat& format) const;
  // The width alone, which costs less to find. A `cjkFrom` text chooses the
  // Chinese, Japanese or Korean face as its own characters would (a line
  // measured on its own, with the text it belongs to deciding the face).
  // `shaped` tells whether the text was measured by shaping alone (one line
  // in one format), which adds up: a line measures as its words up to a
  // space plus the words after it.
  double measureTextWidth(const std::string& text, const TextFormat& format, const std::string* cjkFrom = nullptr,
                          bool* shaped = nullptr) const;
  // The width measureTextWidth(the part, format, cjkFrom) gives the part
  // of `text` of `bytes` bytes from `begin`, read from the shaping of the
  // text measureText(text, format) measured last, where the shaping allows
  // it; false (nothing measured) where not.
  bool measureTextPart(const std::string& text, const TextFormat& format, const std::string* cjkFrom, size_t begin,
                       size_t bytes, double& width) const;
  // A word (no spaces but one at its end, one line) is shaped once by
  // shapeWord, after which the width of each of its beginnings (its first
  // `bytes` bytes) is read as measureTextWidth(that beginning, format,
  // cjkFrom) would give it, with little shaping again. shapeWord is false
  // for a word it cannot do this for, and measureWordStart for a beginning
  // it cannot measure: those are measured with measureTextWidth.
  bool shapeWord(const std::string& word, const TextFormat& format, const std::string* cjkFrom = nullptr) const;
  bool measureWordStart(size_t bytes, double& width) const;

  // The layout as it stands (diagnostics and tests).
  const text::TextLayout& layout() const {
    ensureLayout();
    return *layout_;
  }

  // Where addresses of plain (not "event:") links are sent; the platform
  // layer sets it to open the system browser.
  static std::function<void(const std::string&)>& urlOpener();

  Rect localBounds() const override;
  void paint(cairo_t* cr) const override;
  bool hitLocal(Point local) const override { return localBounds().contains(local.x, local.y); }
  bool interactive() const override { return true; }

  Value getProperty(const std::string& name) const override;
  bool setProperty(const std::string& name, const Value& v) override;

 private:
  void changed();
  void assignPlain(text::StyledText& content, const std::string& t) const;
  static void formatRange(text::StyledText& content, const TextFormat& f, size_t begin, size_t end);
  TextSize measure(const std::string& t, const TextFormat& format, const std::string* cjkFrom, bool* shaped,
                   bool withHeight) const;
  void ensureLayout() const;
  TextSize textSize() const;
  TextFormat fullDefault() const;
  void onClick(Event& e);

  text::StyledText content_;
  TextFormat defaultFormat_;
  bool multiline_ = false, wordWrap_ = false;
  AutoSize autoSize_ = AutoSize::None;
  int maxChars_ = 0;
  bool background_ = false, border_ = false;
  uint32_t backgroundColor_ = 0xFFFFFF, borderColor_ = 0x000000;

  // Box in local space; auto-size moves its left edge rather than the
  // object, so timelines keep their hold on the field's position.
  mutable double boxX_ = 0, boxWidth_ = 100, boxHeight_ = 100;
  mutable std::unique_ptr<text::TextLayout> layout_;
  mutable std::unique_ptr<text::TextLayout> measuring_;  // for measureText
  mutable bool dirty_ = true;
  // The text's size found by shaping alone while the layout is not made:
  // a field measured but never drawn (a hidden one) is never laid out.
  mutable std::optional<TextSize> measured_;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace rt

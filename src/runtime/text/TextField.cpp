/*
 * A text field: styled content, the box it sits in and the layout that places its lines. Setters
 * change the content or the box and call changed(), which only marks the layout as stale;
 * ensureLayout() rebuilds it when a line, a character position or a painting is asked for. With
 * autoSize on, that step also rewrites the box, so the box must not be read before it. Measuring
 * other texts uses a second layout, measuring_, and leaves the field's own untouched. Clicks are
 * mapped to a character and from there to its link.
 */
#include "runtime/text/TextField.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/text/HtmlText.h"
#include "runtime/text/TextLayout.h"

namespace rt {

AutoSize parseAutoSize(const std::string& s) {
  if (s == "left") return AutoSize::Left;
  if (s == "center") return AutoSize::Center;
  if (s == "right") return AutoSize::Right;
  return AutoSize::None;
}

std::string toString(AutoSize a) {
  switch (a) {
    case AutoSize::Left: return "left";
    case AutoSize::Center: return "center";
    case AutoSize::Right: return "right";
    default: return "none";
  }
}

// One opener shared by all fields of the process, set by assigning through the returned reference.
// It starts empty, and onClick then only logs.
std::function<void(const std::string&)>& TextField::urlOpener() {
  static std::function<void(const std::string&)> f;
  return f;
}

TextField::TextField() : layout_(std::make_unique<text::TextLayout>()) {
  // Gives the content its one empty run, so formatOf has a format to return before any text is
  // set.
  content_.assign("", fullDefault());
  on(events::CLICK, [this](Event& e) { onClick(e); });
}

// Defined here, where TextLayout.h is included: deleting the layouts needs the complete type.
TextField::~TextField() = default;

// The built-in defaults with the field's own default format on top, so a field left unset in
// defaultFormat_ falls back to the built-in one.
TextFormat TextField::fullDefault() const {
  TextFormat f = TextFormat::defaults();
  f.merge(defaultFormat_);
  return f;
}

// Every change that can affect the layout has to end here. Without the reset, textSize() would go
// on returning the size measured for the old content.
void TextField::changed() {
  dirty_ = true;
  measured_.reset();
  invalidateContent();
}

// Takes the content as a parameter so that setText and the measuring methods clean, format and cut
// a text alike. A limit of 0 means none, and the limit counts characters, not bytes.
void TextField::assignPlain(text::StyledText& content, const std::string& t) const {
  content.assign(t, fullDefault());
  if (maxChars_ > 0) content.truncate(maxChars_);
}

void TextField::formatRange(text::StyledText& content, const TextFormat& f, size_t begin, size_t end) {
  if (content.length() == 0) {
    // Nothing to format; the familiar runtime then formats the caret line.
    TextFormat merged = content.formatOf(0, 0);
    merged.merge(f);
    content.assign("", merged);
  } else {
    content.apply(f, begin, end);
  }
}

void TextField::setText(const std::string& t) {
  assignPlain(content_, t);
  changed();
}

TextSize TextField::measureText(const std::string& t, const TextFormat& format) const {
  return measure(t, format, nullptr, nullptr, true);
}

double TextField::measureTextWidth(const std::string& t, const TextFormat& format, const std::string* cjkFrom,
                                   bool* shaped) const {
  return measure(t, format, cjkFrom, shaped, false).width;
}

// Builds the content as setText followed by setTextFormat would, but in a scratch object, so the
// field keeps its text and layout. `shaped`, when given, tells whether the short way by
// measureLine was enough; otherwise the text is laid out in full. Without withHeight the short way
// leaves the height unset.
TextSize TextField::measure(const std::string& t, const TextFormat& format, const std::string* cjkFrom, bool* shaped,
                            bool withHeight) const {
  text::StyledText content;
  assignPlain(content, t);
  formatRange(content, format, 0, content.length());
  if (!measuring_) measuring_ = std::make_unique<text::TextLayout>();
  // A single line is shaped without being laid out, which measures the same
  // for a fraction of the work.
  TextSize size;
  const bool byShaping =
      measuring_->measureLine(content, wordWrap_, cjkFrom, size.width, withHeight ? &size.height : nullptr);
  if (shaped) *shaped = byShaping;
  if (byShaping) return size;
  // The box only matters to wrapping, and a field sized to its text keeps
  // its width when it wraps: the current box measures as the field would.
  measuring_->update(content, boxWidth_, wordWrap_, cjkFrom);
  return {measuring_->textWidth(), measuring_->textHeight()};
}

// Works on the layout of an earlier measurement, so it returns false, with `width` untouched, when
// none was made yet or when the field wraps. `begin` and `bytes` are byte positions in `t`.
bool TextField::measureTextPart(const std::string& t, const TextFormat& format, const std::string* cjkFrom,
                                size_t begin, size_t bytes, double& width) const {
  if (!measuring_ || wordWrap_) return false;
  TextFormat run = fullDefault();  // the format a whole text set to `format` takes
  run.merge(format);
  return measuring_->measurePart(t, run, cjkFrom, begin, bytes, width);
}

// First half of a pair: shape the word here, then ask measureWordStart for the width of its first
// bytes. Those byte counts refer to `word`, so a word that cleaning has altered is refused by the
// same comparison that catches a cut one.
bool TextField::shapeWord(const std::string& word, const TextFormat& format, const std::string* cjkFrom) const {
  if (!measuring_) measuring_ = std::make_unique<text::TextLayout>();
  text::StyledText content;
  assignPlain(content, word);
  formatRange(content, format, 0, content.length());
  // A wrapping field lays even one line out in its box, and a cut text
  // measures shorter than its beginnings; an empty text forgets the word
  // shaped before.
  if (wordWrap_ || content.text() != word) content = text::StyledText();
  return measuring_->shapeWord(content, cjkFrom);
}

bool TextField::measureWordStart(size_t bytes, double& width) const {
  return measuring_ && measuring_->wordStartWidth(bytes, width);
}

void TextField::appendText(const std::string& t) {
  // New text continues the format of the last character: an empty range at the end yields the
  // format of the character before it. An empty field uses the default format.
  content_.append(t, content_.length() ? content_.formatOf(content_.length(), content_.length()) : fullDefault());
  changed();
}

std::string TextField::htmlText() const { return text::toHtml(content_, fullDefault()); }

void TextField::setHtmlText(const std::string& html) {
  content_ = text::parseHtml(html, fullDefault());
  // Cut after parsing, so tags and entities do not count towards the limit, only the characters
  // they leave.
  if (maxChars_ > 0) content_.truncate(maxChars_);
  changed();
}

// Text already in the field keeps its format; the new default shows up in what is set later.
void TextField::setDefaultTextFormat(const TextFormat& f) {
  defaultFormat_ = f;
  // An empty field shows its default format (its caret line has that size).
  if (content_.length() == 0) content_.assign("", fullDefault());
  changed();
}

// A negative `begin` means the whole text, a negative `end` the single character at `begin`. An
// `end` before `begin` is raised to it, which makes the range empty and gives the format of the
// character before.
TextFormat TextField::getTextFormat(long begin, long end) const {
  if (begin < 0) return content_.length() ? content_.formatOf(0, content_.length()) : content_.formatOf(0, 0);
  if (end < 0) end = begin + 1;
  return content_.formatOf(static_cast<size_t>(begin), static_cast<size_t>(std::max(end, begin)));
}

void TextField::setTextFormat(const TextFormat& f, long begin, long end) {
  // A negative `begin` selects the whole text, and `end` is then ignored.
  if (begin < 0) {
    begin = 0;
    end = static_cast<long>(content_.length());
  } else if (end < 0) {
    end = begin + 1;
  }
  formatRange(content_, f, static_cast<size_t>(begin), static_cast<size_t>(end));
  changed();
}

// The color of the first character. The argument of value_or is evaluated even when that color is
// set, so TextFormat::defaults() has to provide one.
uint32_t TextField::textColor() const { return getTextFormat(0, 1).color.value_or(*fullDefault().color); }

void TextField::setTextColor(uint32_t rgb) {
  // Set on the default as well as on the present text, or the next setText would return to the old
  // color. The mask drops anything above 24 bits.
  defaultFormat_.color = rgb & 0xFFFFFF;
  TextFormat f;
  f.color = rgb & 0xFFFFFF;
  setTextFormat(f);
}

// `w` is the width after scaling, while the box is kept unscaled: 200 at scaleX 2 gives a box of
// 100. The sign of a mirrored field is ignored, and at scale 0 the value is taken as it is. A
// field sized to its text without wrapping replaces this width at its next layout.
void TextField::setWidth(double w) {
  double s = std::fabs(scaleX());
  boxWidth_ = std::max(0.0, s > 0 ? w / s : w);
  changed();
}

void TextField::setHeight(double h) {
  double s = std::fabs(scaleY());
  boxHeight_ = std::max(0.0, s > 0 ? h / s : h);
  changed();
}

void TextField::setMultiline(bool on) {
  multiline_ = on;
  changed();
}
void TextField::setWordWrap(bool on) {
  wordWrap_ = on;
  changed();
}
void TextField::setAutoSize(AutoSize a) {
  autoSize_ = a;
  changed();
}
void TextField::setMaxChars(int n) {
  // Negative limits become 0, no limit. Raising the limit later does not bring back what was cut.
  maxChars_ = std::max(0, n);
  if (maxChars_ > 0 && content_.length() > size_t(maxChars_)) {
    content_.truncate(maxChars_);
    changed();
  }
}
void TextField::setBackground(bool on, uint32_t rgb) {
  background_ = on;
  backgroundColor_ = rgb;
  changed();
}
void TextField::setBorder(bool on, uint32_t rgb) {
  border_ = on;
  borderColor_ = rgb;
  changed();
}

void TextField::ensureLayout() const {
  if (!dirty_) return;
  dirty_ = false;
  layout_->update(content_, boxWidth_, wordWrap_);
  if (autoSize_ == AutoSize::None) return;
  double h = layout_->textHeight() + 2 * text::kGutter;
  // Only the height follows the text of a wrapping field; its width is what the lines were broken
  // to.
  boxHeight_ = h;
  if (wordWrap_) return;  // a wrapping field keeps its width and grows down
  double w = layout_->textWidth() + 2 * text::kGutter;
  // Needs the old boxWidth_, so it comes before the assignment below. A box of 100 around a text
  // needing 60 moves right by 20 when centred and by 40 when right-aligned. Later changes shift
  // from there: growing to 80 moves it back by 10, and the centre stays at 50.
  if (autoSize_ == AutoSize::Center) boxX_ += (boxWidth_ - w) / 2;
  else if (autoSize_ == AutoSize::Right) boxX_ += boxWidth_ - w;
  boxWidth_ = w;
  // The lines are laid out again for the new box so alignment follows it.
  layout_->update(content_, boxWidth_, false);
}

// With a fixed box, a stale layout is not rebuilt just for the size: the content is measured as a
// single line and the result kept in measured_ until changed() clears it. When measureLine
// refuses, or the layout is current, the size comes from the layout.
TextSize TextField::textSize() const {
  // A field sized to its text needs its layout for its box.
  if (dirty_ && autoSize_ == AutoSize::None) {
    if (!measured_) {
      if (!measuring_) measuring_ = std::make_unique<text::TextLayout>();
      TextSize size;
      if (measuring_->measureLine(content_, wordWrap_, nullptr, size.width, &size.height)) measured_ = size;
    }
    if (measured_) return *measured_;
  }
  ensureLayout();
  return {layout_->textWidth(), layout_->textHeight()};
}

double TextField::textWidth() const { return textSize().width; }
double TextField::textHeight() const { return textSize().height; }
int TextField::numLines() const {
  ensureLayout();
  return layout_->numLines();
}

std::string TextField::getLineText(int line) const {
  ensureLayout();
  auto l = layout_->line(line);
  if (!l) return "";
  const std::string& t = content_.text();
  // The layout counts in characters and the string in bytes, so both ends are converted before
  // cutting.
  size_t b = text::utf8Offset(t, l->offset), e = text::utf8Offset(t, l->offset + l->length);
  return t.substr(b, e - b);
}

long TextField::getLineLength(int line) const {
  ensureLayout();
  auto l = layout_->line(line);
  return l ? static_cast<long>(l->length) : -1;
}

long TextField::getLineOffset(int line) const {
  ensureLayout();
  auto l = layout_->line(line);
  return l ? static_cast<long>(l->offset) : -1;
}

std::optional<LineMetrics> TextField::getLineMetrics(int line) const {
  ensureLayout();
  auto l = layout_->line(line);
  if (!l) return std::nullopt;
  // The leading is that of the first character, whichever line is asked for.
  double leading = getTextFormat(0, 1).leading.value_or(0);
  return LineMetrics{boxX_ + l->x, l->width, l->height, l->ascent, l->descent, leading};
}

long TextField::getLineIndexOfChar(long index) const {
  ensureLayout();
  // Checked before the cast, which would turn -1 into a huge index.
  return index < 0 ? -1 : layout_->lineOfChar(static_cast<size_t>(index));
}

std::optional<Rect> TextField::getCharBoundaries(long index) const {
  ensureLayout();
  if (index < 0) return std::nullopt;
  auto r = layout_->charBounds(static_cast<size_t>(index));
  // The layout knows nothing of the shift autoSize gives the box, so it is added here and taken
  // off again in getCharIndexAtPoint. There is no vertical shift to add.
  if (r) r->x += boxX_;
  return r;
}

long TextField::getCharIndexAtPoint(double x, double y) const {
  ensureLayout();
  return layout_->charAt({x - boxX_, y});
}

std::string TextField::linkAt(Point local) const {
  long i = getCharIndexAtPoint(local.x, local.y);
  if (i < 0) return "";
  return getTextFormat(i, i + 1).url.value_or("");
}

void TextField::onClick(Event& e) {
  auto* me = dynamic_cast<MouseEvent*>(&e);
  // Clicks whose target is another object are ignored, as are click events that carry no mouse
  // position.
  if (!me || e.target() != this) return;
  std::string url = linkAt(globalToLocal({me->stageX, me->stageY}));
  if (url.empty()) return;
  // "event:open" is not opened as an address: listeners of LINK get the text "open", and the
  // opener is not called.
  if (url.rfind("event:", 0) == 0) {
    TextEvent link(events::LINK, url.substr(6));
    dispatchEvent(link);
  } else if (urlOpener()) {
    urlOpener()(url);
  } else {
    log("[text] no way to open links here");
  }
}

Rect TextField::localBounds() const {
  // Only a field sized to its text takes its box from the layout.
  if (autoSize_ != AutoSize::None) ensureLayout();
  return {boxX_, 0, boxWidth_, boxHeight_};
}

void TextField::paint(cairo_t* cr) const {
  ensureLayout();
  auto rgb = [&](uint32_t c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  };
  cairo_save(cr);
  // Moves the origin to the left edge of the box, so everything below draws from 0. This has to
  // follow ensureLayout(), which may change boxX_.
  cairo_translate(cr, boxX_, 0);
  if (background_) {
    rgb(backgroundColor_);
    cairo_rectangle(cr, 0, 0, boxWidth_, boxHeight_);
    cairo_fill(cr);
  }
  layout_->draw(cr, boxWidth_, boxHeight_);
  if (border_) {
    rgb(borderColor_);
    cairo_set_line_width(cr, 1);
    // A line of width 1 covers half a unit on each side of its path. In a box 100 wide the path
    // runs from 0.5 to 99.5, so the border fills the outermost unit and stays inside. It is drawn
    // last, over the text.
    cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, boxWidth_ - 1), std::max(0.0, boxHeight_ - 1));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

Value TextField::getProperty(const std::string& n) const {
  if (n == "text") return text();
  if (n == "htmlText") return htmlText();
  if (n == "length") return static_cast<int64_t>(length());
  if (n == "textWidth") return textWidth();
  if (n == "textHeight") return textHeight();
  if (n == "numLines") return numLines();
  if (n == "multiline") return multiline_;
  if (n == "wordWrap") return wordWrap_;
  if (n == "autoSize") return toString(autoSize_);
  if (n == "selectable") return selectable;
  if (n == "embedFonts") return embedFonts;
  if (n == "maxChars") return maxChars_;
  if (n == "textColor") return static_cast<int64_t>(textColor());
  if (n == "background") return background_;
  if (n == "backgroundColor") return static_cast<int64_t>(backgroundColor_);
  if (n == "border") return border_;
  if (n == "borderColor") return static_cast<int64_t>(borderColor_);
  // Names not listed above, width and height among them, are answered by Graphic.
  return Graphic::getProperty(n);
}

// Returns true for a property handled here. Width and height go to the box setters and never reach
// Graphic. A color and its switch share one setter, so each passes the other's present value
// along. The measured names return false at once instead of being offered to Graphic.
bool TextField::setProperty(const std::string& n, const Value& v) {
  if (n == "text") setText(v.toText());
  else if (n == "htmlText") setHtmlText(v.toText());
  else if (n == "width") setWidth(v.toReal());
  else if (n == "height") setHeight(v.toReal());
  else if (n == "multiline") setMultiline(v.toBool());
  else if (n == "wordWrap") setWordWrap(v.toBool());
  else if (n == "autoSize") setAutoSize(parseAutoSize(v.toText()));
  else if (n == "selectable") selectable = v.toBool();
  else if (n == "embedFonts") embedFonts = v.toBool();
  else if (n == "maxChars") setMaxChars(static_cast<int>(v.toInt()));
  else if (n == "textColor") setTextColor(static_cast<uint32_t>(v.toInt()));
  else if (n == "background") setBackground(v.toBool(), backgroundColor_);
  else if (n == "backgroundColor") setBackground(background_, static_cast<uint32_t>(v.toInt()));
  else if (n == "border") setBorder(v.toBool(), borderColor_);
  else if (n == "borderColor") setBorder(border_, static_cast<uint32_t>(v.toInt()));
  else if (n == "textWidth" || n == "textHeight" || n == "numLines" || n == "length") return false;  // measured
  else return Graphic::setProperty(n, v);
  return true;
}

}  // namespace rt

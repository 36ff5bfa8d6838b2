#include "localization/TextFitting.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovrilla::textfit {

namespace {

// Byte offsets of every grapheme-cluster boundary of a UTF-8 text, the
// text's end included (its start is not listed).
std::vector<size_t> clusterEnds(const std::string& text) {
  std::vector<size_t> ends;
  if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
    for (size_t i = 1; i <= text.size(); ++i) ends.push_back(i);
    return ends;
  }
  const glong chars = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  if (chars <= 0) return ends;
  std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
  pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
                      static_cast<int>(attrs.size()));
  const char* p = text.c_str();
  for (glong i = 1; i <= chars; ++i) {
    const gunichar before = g_utf8_get_char(p);
    p = g_utf8_next_char(p);
    if (i == chars) {
      ends.push_back(static_cast<size_t>(p - text.c_str()));
      break;
    }
    // A virama joins the next letter into one conjunct (Devanagari and the
    // other Indic scripts), which the cursor positions do not yet know.
    const bool conjunct = g_unichar_combining_class(before) == 9 && g_unichar_isalpha(g_utf8_get_char(p));
    if (attrs[static_cast<size_t>(i)].is_cursor_position && !conjunct)
      ends.push_back(static_cast<size_t>(p - text.c_str()));
  }
  return ends;
}

void setFormatted(rt::TextField& field, const std::string& text, const rt::TextFormat& format) {
  field.setText(text);
  field.setTextFormat(format);
}

int measuredWidth(const rt::TextField& field, double factor) { return static_cast<int>(field.textWidth() * factor); }

}  // namespace

int clampLines(int lines) { return std::clamp(lines, MIN_LINES, MAX_LINES); }

int fontSize(const rt::TextField& field) {
  std::optional<double> size = field.getTextFormat().size;
  if (!size) size = field.defaultTextFormat().size;
  if (!size) size = rt::TextFormat::defaults().size;
  return static_cast<int>(size.value_or(12));
}

double transformRatio(const rt::TextField& field) {
  const rt::Matrix m = field.concatenatedMatrix();
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  return sy > 0 ? sx / sy : 1.0;
}

double widthFactor(const rt::TextField& field) {
  const long r = std::lround(transformRatio(field) * 100);
  return r == 75 || r == 80 ? 1.1 : 1.0;
}

// The line count of `text`, which the field holds in `format`. Gives up with
// a count past `stopAbove` as soon as the lines are too many or the text,
// still unbroken, is taller than `maxHeight` (breaking only adds height).
int countLinesWithin(rt::TextField& field, const std::string& text, const rt::TextFormat& format, double factor,
                     double fieldWidth, int stopAbove, double maxHeight) {
  if (measuredWidth(field, factor) <= fieldWidth) return 1;
  if (field.textHeight() + SPARE_HEIGHT > maxHeight) return stopAbove + 1;
  if (stopAbove < 2) return 2;

  const std::vector<size_t> ends = clusterEnds(text);
  std::vector<bool> boundary(text.size() + 1, false);
  for (size_t end : ends) boundary[end] = true;

  int lines = 1;
  std::string built;
  built.reserve(text.size());
  size_t start = 0;
  for (size_t end : ends) {
    built.append(text, start, end - start);
    start = end;
    setFormatted(field, built, format);
    if (measuredWidth(field, factor) <= fieldWidth) continue;
    if (++lines > stopAbove) return lines;
    // The last space that is a cluster of its own (a space that carries a
    // combining mark belongs with it). Breaks keep every byte offset, so the
    // boundaries of the whole text hold for the text built so far.
    size_t space = std::string::npos;
    for (size_t i = built.size(); i-- > 0;) {
      if (built[i] == ' ' && boundary[i + 1]) {
        space = i;
        break;
      }
    }
    if (space == std::string::npos) return lines + FORCED_BREAK_PENALTY;
    built[space] = '\n';
  }
  return lines;
}

int countLines(rt::TextField& field, const rt::TextFormat& format, double factor, int stopAbove) {
  const std::string text = field.text();
  field.setText("");
  const double fieldWidth = field.width() - LINE_MARGIN;
  setFormatted(field, text, format);
  return countLinesWithin(field, text, format, factor, fieldWidth, stopAbove, HUGE_VAL);
}

FitResult fit(rt::TextField& field, const std::string& text, rt::TextFormat& format, int startSize, int lines,
              double factor, int width, int height) {
  FitResult result;
  lines = clampLines(lines);
  // The box of a field that is not auto-sized does not follow its text, so
  // its width is measured once rather than emptied for every trial.
  const bool fixedBox = field.autoSize() == rt::AutoSize::None;
  const double fixedWidth = fixedBox ? field.width() - LINE_MARGIN : 0;
  int size = startSize;
  while (true) {
    field.setText(text);
    if (++result.trials > MAX_TRIALS) {
      field.setTextFormat(format);
      break;
    }
    --size;
    result.size = size;
    format.size = std::max(size, MIN_APPLIED_SIZE);
    double fieldWidth = fixedWidth;
    if (!fixedBox) {
      field.setText("");
      fieldWidth = field.width() - LINE_MARGIN;
      field.setText(text);
    }
    field.setTextFormat(format);
    // A count past `lines` fails the trial, however far it went.
    const int count = countLinesWithin(field, text, format, factor, fieldWidth, lines, height);
    if (count <= lines && field.textHeight() + SPARE_HEIGHT <= height &&
        field.textWidth() * factor + SPARE_WIDTH <= width) {
      result.fitted = true;
      break;
    }
  }
  return result;
}

void recentre(rt::TextField& field, double centre) {
  field.setY(RECENTRE_OFFSET + centre - field.textHeight() * transformRatio(field) / 2);
}

}  // namespace ovrilla::textfit

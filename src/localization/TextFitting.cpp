#include "localization/TextFitting.h"

#include "runtime/text/StyledText.h"
#include "runtime/text/TextLayout.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovrilla::textfit {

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

namespace {

void setFormatted(rt::TextField& field, const std::string& text, const rt::TextFormat& format) {
  field.setText(text);
  field.setTextFormat(format);
}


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

// The text a line count builds, measured line by line. The width of a text
// is that of its widest line, and every line is laid out on its own (its
// line break plays no part), so a step measures only the line being built
// against the widest finished one.
// Where a line could measure differently on its own (a line without a
// letter of either direction takes its direction from the line before) the
// whole text is measured instead.
class BuiltText {
 public:
  BuiltText(const rt::TextField& field, const rt::TextFormat& format, double factor, const std::string& whole)
      : field_(field), format_(format), factor_(factor), whole_(whole), wholeOnly_(hasDirectionMarks(whole)) {}

  std::string text;

  // The width of `text` as the field would measure it, times the factor,
  // cut to a whole number.
  int width() {
    bool any = false;
    // Which CJK face the text chooses, and whether it holds CJK at all
    // (which gives it a language): lines measured for another choice are
    // measured again.
    const std::string cjk = std::string(rt::text::cjkFaceOf(text, any)) + (any ? "+" : "");
    if (cjk != finishedCjk_) remeasureFinished(cjk);
    const std::string_view line = std::string_view(text).substr(lineStart_);
    if (wholeOnly_ || neutral(line)) return measure(text);
    return std::max(finishedWidth_, lineWidth(line));
  }

  // `text[at]`, a space, becomes a line break.
  void breakAt(size_t at) {
    text[at] = '\n';
    if (at >= lineStart_) {
      finished_.push_back({lineStart_, at, 0});
      lineStart_ = at + 1;
      measureFinished(finished_.back());
    } else {
      for (size_t i = 0; i < finished_.size(); ++i) {
        Line& l = finished_[i];
        if (at < l.begin || at >= l.end) continue;
        const Line after{at + 1, l.end, 0};
        l.end = at;
        measureFinished(l);
        finished_.insert(finished_.begin() + static_cast<long>(i) + 1, after);
        measureFinished(finished_[i + 1]);
        break;
      }
    }
    finishedWidth_ = 0;
    for (const Line& l : finished_) finishedWidth_ = std::max(finishedWidth_, l.width);
  }

 private:
  struct Line {
    size_t begin, end;  // the line break at `end` is not part of it
    int width;
  };

  // Marks and embeddings that set directions (U+200E, U+200F, U+202A to
  // U+202E, U+2066 to U+2069) reach across a whole paragraph: a text with any
  // is measured whole.
  static bool hasDirectionMarks(const std::string& s) {
    for (size_t i = 0; i + 2 < s.size(); ++i) {
      if (static_cast<unsigned char>(s[i]) != 0xE2) continue;
      const unsigned char b1 = s[i + 1], b2 = s[i + 2];
      if ((b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) ||
          (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9))
        return true;
    }
    return false;
  }

  static bool ownScript(std::string_view s) {
    if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return false;
    const GUnicodeScript script = g_unichar_get_script(g_utf8_get_char(s.data()));
    return script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
           script != G_UNICODE_SCRIPT_UNKNOWN;
  }

  // The direction Pango gives a paragraph from its first strong letter.
  static bool neutral(std::string_view s) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return pango_find_base_dir(s.data(), static_cast<int>(s.size())) == PANGO_DIRECTION_NEUTRAL;
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  int measure(const std::string& s) const {
    return static_cast<int>(field_.measureTextWidth(s, format_, &text) * factor_);
  }

  // The line being built, measured as its words up to its last space plus
  // the word after it when both are shaped (shaped widths add up at a
  // space): the head is measured once for all the clusters the last word
  // grows by. The word must begin with a letter of a script of its own: a
  // digit or a sign takes its script, and so its face, from what stands
  // before it. A word's beginnings are read from the word shaped once.
  int lineWidth(std::string_view line) {
    const size_t space = line.rfind(' ');
    double width = 0;
    if (space == std::string_view::npos) {
      if (wordStartWidth(lineStart_, line.size(), width)) return static_cast<int>(width * factor_);
    } else if (space + 1 == line.size()) {
      return static_cast<int>(head(line, space).width * factor_);
    } else if (ownScript(line.substr(space + 1))) {
      const Head& h = head(line, space);
      if (h.shaped) {
        double tail = 0;
        if (wordStartWidth(h.end, line.size() - space - 1, tail)) return static_cast<int>((h.width + tail) * factor_);
        bool shaped = false;
        tail = field_.measureTextWidth(std::string(line.substr(space + 1)), format_, &text, &shaped);
        if (shaped) return static_cast<int>((h.width + tail) * factor_);
      }
    }
    return measure(std::string(line));
  }

  struct Head {
    size_t begin = std::string::npos, end = 0;
    std::string cjk;
    double width = 0;
    bool shaped = false;
  };

  // The line up to and with its space at `space`, measured as the field
  // measures it; when the head before it is known and shaped, as that head
  // plus the word after it, its space included, read from the word's
  // shaping.
  const Head& head(std::string_view line, size_t space) {
    const size_t end = lineStart_ + space + 1;
    if (head_.begin == lineStart_ && head_.end == end && head_.cjk == finishedCjk_) return head_;
    const size_t before = space == 0 ? std::string_view::npos : line.rfind(' ', space - 1);
    const size_t wordBegin = before == std::string_view::npos ? lineStart_ : lineStart_ + before + 1;
    const bool after = before == std::string_view::npos ||
                       (head_.begin == lineStart_ && head_.end == wordBegin && head_.cjk == finishedCjk_ && head_.shaped);
    double word = 0;
    if (after && wordStartWidth(wordBegin, end - wordBegin, word)) {
      head_ = {lineStart_, end, finishedCjk_, (before == std::string_view::npos ? 0 : head_.width) + word, true};
    } else {
      bool shaped = false;
      const double width = field_.measureTextWidth(std::string(line.substr(0, space + 1)), format_, &text, &shaped);
      head_ = {lineStart_, end, finishedCjk_, width, shaped};
    }
    return head_;
  }

  // The width of the first `bytes` bytes of the word of the whole text that
  // starts at `begin` (its space included), from the whole text's shaping
  // or from the word shaped once for all its beginnings.
  bool wordStartWidth(size_t begin, size_t bytes, double& width) {
    // Most are read from the whole text as the trial measured it.
    if (field_.measureTextPart(whole_, format_, &text, begin, bytes, width)) return true;
    if (word_.begin != begin || word_.cjk != finishedCjk_) {
      size_t end = whole_.find_first_of(" \n\r\t", begin);
      end = end == std::string::npos ? whole_.size() : whole_[end] == ' ' ? end + 1 : end;
      word_ = {begin, end, finishedCjk_, field_.shapeWord(whole_.substr(begin, end - begin), format_, &text)};
    }
    return word_.shaped && begin + bytes <= word_.end && field_.measureWordStart(bytes, width);
  }

  void measureFinished(Line& l) {
    const std::string_view line = std::string_view(text).substr(l.begin, l.end - l.begin);
    if (neutral(line)) wholeOnly_ = true;
    l.width = measure(std::string(line));
  }

  void remeasureFinished(const std::string& cjk) {
    finishedCjk_ = cjk;
    finishedWidth_ = 0;
    for (Line& l : finished_) {
      measureFinished(l);
      finishedWidth_ = std::max(finishedWidth_, l.width);
    }
  }

  const rt::TextField& field_;
  const rt::TextFormat& format_;
  const double factor_;
  const std::string& whole_;
  std::vector<Line> finished_;
  size_t lineStart_ = 0;
  Head head_;
  struct Word {
    size_t begin = std::string::npos, end = 0;
    std::string cjk;
    bool shaped = false;
  } word_;
  int finishedWidth_ = 0;
  std::string finishedCjk_ = "SC";  // what a text without CJK chooses
  bool wholeOnly_ = false;
};

enum class Caller { Count, Fit };

// Whether every character of the text is of a script where adding a letter
// only adds width: Latin, Greek, Cyrillic, Hebrew, Thai, the CJK ideographs,
// kana and composed hangul, with their punctuation. Joining scripts (Arabic)
// and those whose letters combine and reorder (Devanagari, conjoining jamo)
// can measure narrower after a letter is added.
bool widthGrowsWithText(const std::string& text) {
  if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return false;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const bool steady = c < 0x0600 || (c >= 0x0E00 && c <= 0x0E7F) || (c >= 0x1E00 && c <= 0x2BFF) ||
                        (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFF60);
    if (!steady) return false;
  }
  return true;
}

struct Count {
  int lines = 1;
  std::string laidOut;  // the text as last measured, its breaks put in
};

// The line count of `text` in `format`, which measures `whole` in the field.
// Gives up with a count past `stopAbove` as soon as the lines are too many
// or the text, still unbroken, is taller than `maxHeight` (breaking only
// adds height). The field itself is not changed. `ends` holds the text's
// cluster ends (clusterEnds), found here when empty.
Count countLinesWithin(const rt::TextField& field, const std::string& text, const rt::TextFormat& format,
                       double factor, double fieldWidth, int stopAbove, double maxHeight, rt::TextSize whole,
                       Caller caller, std::vector<size_t>& ends) {
  if (static_cast<int>(whole.width * factor) <= fieldWidth) return {1, text};
  if (whole.height + SPARE_HEIGHT > maxHeight) return {stopAbove + 1, text};
  if (stopAbove < 2) return {2, text};

  if (ends.empty()) ends = clusterEnds(text);
  std::vector<bool> boundary(text.size() + 1, false);
  for (size_t end : ends) boundary[end] = true;
  // A space that is a cluster of its own (a space that carries a combining
  // mark belongs with it) is where a line may break.
  auto breakable = [&](const std::string& s, size_t i) { return s[i] == ' ' && boundary[i + 1]; };

  // With nowhere to break, the first line that grows too wide (the whole
  // text is, so one does) ends the count with a forced break.
  if (caller == Caller::Fit) {
    bool anySpace = false;
    for (size_t i = 0; i < text.size() && !anySpace; ++i) anySpace = breakable(text, i);
    if (!anySpace) return {2 + FORCED_BREAK_PENALTY, text};
  }

  int lines = 1;
  BuiltText built(field, format, factor, text);
  built.text.reserve(text.size());
  std::string laidOut;
  auto leave = [&](int count) { return Count{count, std::move(laidOut)}; };
  // Clusters are added one at a time until the text grows too wide. Where
  // adding a cluster never makes the text narrower the first cluster that
  // does it is searched for, galloping ahead and then halving, instead of
  // measuring after each one.
  const bool steady = widthGrowsWithText(text);
  const size_t n = ends.size();
  auto tooWideWith = [&](size_t last) {
    const size_t keep = built.text.size();
    built.text.append(text, keep, ends[last] - keep);
    const bool over = built.width() > fieldWidth;
    built.text.resize(keep);
    return over;
  };
  size_t next = 0;  // the first cluster not yet in the built text
  while (next < n) {
    size_t over = n;  // the cluster whose adding makes the text too wide
    if (!steady) {
      for (size_t c = next; c < n && over == n; ++c)
        if (tooWideWith(c)) over = c;
    } else {
      size_t fits = n, probe = next, step = 1;
      while (true) {
        if (tooWideWith(probe)) {
          over = probe;
          break;
        }
        fits = probe;
        if (probe == n - 1) break;
        probe = std::min(n - 1, probe + step);
        step *= 2;
      }
      if (over < n) {
        size_t lo = fits == n ? next : fits + 1, hi = over;
        while (lo < hi) {
          const size_t mid = lo + (hi - lo) / 2;
          if (tooWideWith(mid)) hi = mid;
          else lo = mid + 1;
        }
        over = lo;
      }
    }
    const size_t upTo = over == n ? text.size() : ends[over];
    built.text.append(text, built.text.size(), upTo - built.text.size());
    laidOut = built.text;
    if (over == n) break;
    next = over + 1;
    if (++lines > stopAbove) return leave(lines);
    // The last space anywhere in the text built so far. Breaks keep every
    // byte offset, so the boundaries of the whole text hold for it.
    size_t space = std::string::npos;
    for (size_t i = built.text.size(); i-- > 0;) {
      if (breakable(built.text, i)) {
        space = i;
        break;
      }
    }
    if (space == std::string::npos) return leave(lines + FORCED_BREAK_PENALTY);
    built.breakAt(space);
  }
  return leave(lines);
}

int countLines(rt::TextField& field, const rt::TextFormat& format, double factor, int stopAbove) {
  const std::string text = field.text();
  field.setText("");
  const double fieldWidth = field.width() - LINE_MARGIN;
  setFormatted(field, text, format);
  const rt::TextSize whole{field.textWidth(), field.textHeight()};
  std::vector<size_t> ends;
  Count count =
      countLinesWithin(field, text, format, factor, fieldWidth, stopAbove, HUGE_VAL, whole, Caller::Count, ends);
  if (count.laidOut != text) setFormatted(field, count.laidOut, format);
  return count.lines;
}

FitResult fit(rt::TextField& field, const std::string& given, rt::TextFormat& format, int startSize, int lines,
              double factor, int width, int height) {
  // The text as the field will hold it: broken UTF-8 is replaced, so lines
  // are built of whole characters rather than of bytes.
  const std::string text = rt::text::cleanText(given);
  FitResult result;
  lines = clampLines(lines);
  // The box of a field that is not auto-sized does not follow its text, so
  // its width is measured once rather than emptied for every trial.
  const bool fixedBox = field.autoSize() == rt::AutoSize::None;
  const double fixedWidth = fixedBox ? field.width() - LINE_MARGIN : 0;
  // Trials measure their texts without setting them; the field is set once,
  // to the text that fitted or, after the last trial, to the given text.
  int size = startSize;
  std::vector<size_t> ends;  // the text's cluster ends, found once for all trials that need them
  while (true) {
    if (++result.trials > MAX_TRIALS) {
      field.setText(text);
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
    }
    const rt::TextSize whole = field.measureText(text, format);
    // A count past `lines` fails the trial, however far it went.
    const Count count =
        countLinesWithin(field, text, format, factor, fieldWidth, lines, height, whole, Caller::Fit, ends);
    if (count.lines > lines) continue;
    const rt::TextSize shown = count.laidOut == text ? whole : field.measureText(count.laidOut, format);
    if (shown.height + SPARE_HEIGHT <= height && shown.width * factor + SPARE_WIDTH <= width) {
      setFormatted(field, count.laidOut, format);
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

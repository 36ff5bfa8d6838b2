/*
 * Keeps a UTF-8 text together with runs of equal format, and holds the UTF-8 helpers this rests
 * on. Text enters through cleanText, so the rest can count and cut characters by their lead bytes.
 * Runs store only their end, each starting where the one before stops; the ends rise and the last
 * equals length_, which every edit has to preserve. An assigned text that is empty keeps one run
 * ending at 0, which carries its format.
 */
#include "runtime/text/StyledText.h"

#include <algorithm>

namespace rt::text {

size_t utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

size_t utf8Offset(std::string_view s, size_t index) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // In "aé€" the characters start at bytes 0, 1 and 3, so index 2 gives 3 and index 3 gives
      // the size, 6.
      if (n == index) return i;
      ++n;
    }
  }
  return s.size();
}

// A byte inside a character counts that character as passed: byte 1 of "é" gives 1.
size_t utf8Index(std::string_view s, size_t byte) { return utf8Length(s.substr(0, std::min(byte, s.size()))); }

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string cleanText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c == 0) { ++i; continue; }
    if (c == '\r') {
      out += '\n';
      i += (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c < 0x80) { out += char(c); ++i; continue; }
    // C0 and C1 could only start overlong two-byte forms and F5 upward lies past U+10FFFF, so they
    // get 0 and fail like a stray continuation byte.
    int extra = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
    uint32_t cp = extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    bool ok = extra > 0 && i + extra < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms and surrogates are as broken as cut sequences.
    if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      appendUtf8(out, 0xFFFD);
      // Only one byte is skipped, so a valid character right after the broken one is kept. A cut
      // "€" (E2 82) thus gives two U+FFFD.
      ++i;
      continue;
    }
    out.append(s.substr(i, extra + 1));
    i += extra + 1;
  }
  return out;
}

void StyledText::assign(std::string_view text, const TextFormat& format) {
  text_ = cleanText(text);
  length_ = utf8Length(text_);
  runs_.clear();
  runs_.push_back({length_, format});
}

void StyledText::append(std::string_view text, const TextFormat& format) {
  std::string t = cleanText(text);
  if (t.empty()) return;
  text_ += t;
  length_ += utf8Length(t);
  // An empty text has one empty run, which the new text takes over.
  if (!runs_.empty() && (runs_.back().format == format || runs_.back().end == 0)) {
    runs_.back() = {length_, format};
    return;
  }
  runs_.push_back({length_, format});
}

void StyledText::truncate(size_t n) {
  if (n >= length_) return;
  text_.resize(utf8Offset(text_, n));
  length_ = n;
  while (runs_.size() > 1 && runs_[runs_.size() - 2].end >= n) runs_.pop_back();
  if (!runs_.empty()) runs_.back().end = n;
}

// Makes `at` a run boundary. One run ending at 9 split at 4 gives ends 4 and 9 in the same format;
// an existing boundary or a position outside the text changes nothing.
void StyledText::split(size_t at) {
  size_t start = 0;
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (at > start && at < runs_[i].end) {
      Run head{at, runs_[i].format};
      runs_.insert(runs_.begin() + i, head);
      return;
    }
    start = runs_[i].end;
  }
}

void StyledText::mergeNeighbours() {
  std::vector<Run> out;
  for (auto& r : runs_) {
    if (!out.empty() && out.back().format == r.format) out.back().end = r.end;
    else out.push_back(r);
  }
  runs_ = std::move(out);
}

// Once both ends are boundaries, each run lies wholly inside or outside the range. Bold on [1, 3)
// of a plain "Hello" leaves ends 1, 3, 5; neighbours that became equal are joined again.
void StyledText::apply(const TextFormat& format, size_t begin, size_t end) {
  end = std::min(end, length_);
  if (begin >= end) return;
  split(begin);
  split(end);
  size_t start = 0;
  for (auto& r : runs_) {
    if (start >= begin && r.end <= end) r.format.merge(format);
    start = r.end;
  }
  mergeNeighbours();
}

TextFormat StyledText::formatOf(size_t begin, size_t end) const {
  if (runs_.empty()) return {};
  end = std::min(end, length_);
  if (begin >= end) {
    // The format a character typed at `begin` would take.
    size_t at = begin == 0 ? 0 : std::min(begin, length_) - 1;
    for (auto& r : runs_)
      if (at < r.end) return r.format;
    // Reached for an empty text, whose only run ends at 0 and so holds no character.
    return runs_.back().format;
  }
  std::optional<TextFormat> acc;
  size_t start = 0;
  for (auto& r : runs_) {
    if (r.end > begin && start < end) {
      if (!acc) acc = r.format;
      else acc->intersect(r.format);
    }
    start = r.end;
  }
  return acc ? *acc : TextFormat{};
}

}  // namespace rt::text

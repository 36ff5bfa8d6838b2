/*
 * Turns tagged text into a StyledText and writes one back as HTML. Parser::run walks the input
 * from front to back, cutting it at each "<": the stretches between go through decodeText into the
 * output, the tags through parseTag into tag() and close(). Those two keep a stack of formats
 * whose top is the format of the text that follows and whose bottom is the caller's base. toHtml
 * goes the other way, run by run, writing differences from its base, so both directions need the
 * same base for a text to come back unchanged.
 */
#include "runtime/text/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <vector>

namespace rt::text {
namespace {

// Deeper nesting than this is not followed (keeps hostile input cheap).
constexpr size_t kMaxDepth = 256;

std::string lower(std::string_view s) {
  std::string l(s);
  std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
  return l;
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

// Decodes the entity starting at s[i] == '&'; returns the characters used
// (0 when it is no entity, and the '&' is then plain text).
size_t decodeEntity(std::string_view s, size_t i, std::string& out) {
  size_t semi = s.find(';', i);
  // The longest references written without leading zeros, "&#1114111;" and "&#x10FFFF;", have
  // their ";" nine bytes after the "&", so they pass, while a plain "&" is not paired with a ";"
  // far behind it.
  if (semi == std::string_view::npos || semi - i > 10) return 0;
  std::string_view name = s.substr(i + 1, semi - i - 1);
  static const std::map<std::string, uint32_t, std::less<>> named = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  if (auto it = named.find(lower(name)); it != named.end()) {
    appendUtf8(out, it->second);
    return semi - i + 1;
  }
  if (name.size() >= 2 && name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t cp = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    // The digits have to be used up to the last one: "&#12x;" and "&#x;" return 0 and stay in the
    // text as written.
    if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty()) return 0;
    // cleanText removes NULs when the text is appended, so "&#0;" would vanish without this
    // replacement.
    appendUtf8(out, cp == 0 ? 0xFFFD : cp);
    return semi - i + 1;
  }
  return 0;
}

// Decodes in a single pass and never looks at its own output again: "&amp;lt;" becomes the text
// "&lt;", not "<".
std::string decodeText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (size_t used = decodeEntity(s, i, out)) {
        i += used - 1;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  std::map<std::string, std::string> attrs;  // lower-case names, decoded values
};

// Parses the inside of "<...>".
Tag parseTag(std::string_view in) {
  Tag t;
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < in.size() && std::isspace(static_cast<unsigned char>(in[i]))) ++i;
  };
  skipSpace();
  // A "/" counts as closing just before the name; the one in "<br/>" comes after it and is skipped
  // with the attributes.
  if (i < in.size() && in[i] == '/') {
    t.closing = true;
    ++i;
  }
  size_t n0 = i;
  while (i < in.size() && isNameChar(in[i])) ++i;
  // The name stays empty for "<!DOCTYPE html>" and "<?xml ...>", since "!" and "?" are no name
  // characters. Parser::tag drops such tags.
  t.name = lower(in.substr(n0, i - n0));
  while (i < in.size()) {
    skipSpace();
    size_t a0 = i;
    while (i < in.size() && isNameChar(in[i])) ++i;
    if (i == a0) {
      ++i;  // a stray character such as the "/" of "<br/>"
      continue;
    }
    std::string name = lower(in.substr(a0, i - a0));
    skipSpace();
    std::string value;
    if (i < in.size() && in[i] == '=') {
      ++i;
      skipSpace();
      if (i < in.size() && (in[i] == '"' || in[i] == '\'')) {
        char q = in[i++];
        size_t end = in.find(q, i);
        // A quote that is never closed takes the rest of the tag as its value.
        if (end == std::string_view::npos) end = in.size();
        value = decodeText(in.substr(i, end - i));
        i = std::min(end + 1, in.size());
      } else {
        size_t v0 = i;
        while (i < in.size() && !std::isspace(static_cast<unsigned char>(in[i]))) ++i;
        value = decodeText(in.substr(v0, i - v0));
      }
    }
    // emplace keeps the first of two equal names, so size="10" size="20" gives 10. An attribute
    // without "=" is stored with an empty value.
    t.attrs.emplace(std::move(name), std::move(value));
  }
  return t;
}

// Accepts "#FF8800", "0xFF8800", "FF8800" and the short "#F80", whose digits are doubled to
// FF8800. Any other length or a non-hex digit gives no color, and the caller then leaves the
// format as it was.
std::optional<uint32_t> parseColor(std::string v) {
  if (!v.empty() && v[0] == '#') v.erase(0, 1);
  else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.erase(0, 2);
  if (v.size() == 3) v = {v[0], v[0], v[1], v[1], v[2], v[2]};
  if (v.size() != 6) return std::nullopt;
  uint32_t c = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), c, 16);
  if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
  return c;
}

// A leading sign makes the size relative: with `current` 12, "+2" gives 14 and "-3" gives 9.
// from_chars reads a minus but no plus, so just the plus is stepped over. The result is clamped to
// 1 to 512, and text after the number makes the whole value invalid.
std::optional<double> parseSize(const std::string& v, double current) {
  if (v.empty()) return std::nullopt;
  bool rel = v[0] == '+' || v[0] == '-';
  double n = 0;
  const char* b = v.data() + (v[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(b, v.data() + v.size(), n);
  if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
  double size = rel ? current + n : n;
  return std::clamp(size, 1.0, 512.0);
}

// Where the closing tag of `name` ends, searching from `from` (npos when
// there is none).
size_t findClosing(std::string_view html, const std::string& name, size_t from) {
  for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    std::string_view rest = html.substr(at + 2, name.size());
    if (rest.size() == name.size() && lower(rest) == name) {
      size_t gt = html.find('>', at);
      return gt == std::string_view::npos ? gt : gt + 1;
    }
  }
  return std::string_view::npos;
}

class Parser {
 public:
  // The bottom level has no tag name and is never popped, so stack_.back() is valid at any point
  // of the parse.
  explicit Parser(const TextFormat& base) { stack_.push_back({"", base}); }

  StyledText run(std::string_view html) {
    // Gives the output one empty run in the base format, so an input without text still carries a
    // format. The result is moved out at the end, so a Parser serves for one run.
    out_.assign("", stack_.back().format);
    size_t i = 0;
    while (i < html.size()) {
      size_t lt = html.find('<', i);
      if (lt == std::string_view::npos) lt = html.size();
      text(html.substr(i, lt - i));
      if (lt >= html.size()) break;
      if (html.compare(lt, 4, "<!--") == 0) {
        size_t end = html.find("-->", lt + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      size_t gt = html.find('>', lt + 1);
      char next = lt + 1 < html.size() ? html[lt + 1] : 0;
      // In "a < b > c" the "<" is followed by a space, so it is text even though a ">" comes
      // later.
      bool tagStart = std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!' || next == '?';
      if (gt == std::string_view::npos || !tagStart) {
        // Not a tag: the "<" is part of the text.
        text("<");
        i = lt + 1;
        continue;
      }
      Tag t = parseTag(html.substr(lt + 1, gt - lt - 1));
      i = gt + 1;
      // What a page keeps in its head, styles and scripts is never shown.
      if (!t.closing && (t.name == "head" || t.name == "title" || t.name == "style" || t.name == "script")) {
        size_t end = findClosing(html, t.name, i);
        // Without a closing tag the rest of the input is dropped, as with a comment that does not
        // end.
        i = end == std::string_view::npos ? html.size() : end;
        continue;
      }
      tag(t);
    }
    return std::move(out_);
  }

 private:
  struct Level {
    std::string tag;
    TextFormat format;
  };

  void text(std::string_view raw) {
    if (raw.empty()) return;
    breakIfPending();
    out_.append(decodeText(raw), stack_.back().format);
  }
  // A closed paragraph only asks for a line break, and the break is written when something
  // follows. "<p>a</p><p>b</p>" gives "a\nb" with no newline at the end, and a newline already
  // there is not doubled.
  void breakIfPending() {
    if (pendingBreak_ && out_.length() > 0 && out_.text().back() != '\n') out_.append("\n", stack_.back().format);
    pendingBreak_ = false;
  }

  void tag(const Tag& t) {
    if (t.name.empty()) return;
    if (t.closing) return close(t.name);
    // Starts from a copy of the enclosing format, so nested tags add up and popping a level
    // restores everything at once.
    TextFormat f = stack_.back().format;
    const std::string& n = t.name;
    auto attr = [&](const char* k) -> const std::string* {
      auto it = t.attrs.find(k);
      return it == t.attrs.end() ? nullptr : &it->second;
    };
    if (n == "br") {
      // The break takes the place of one still owed by a closed paragraph: "<p>a</p><br>b" has a
      // single newline.
      pendingBreak_ = false;
      out_.append("\n", f);
      return;
    }
    if (n == "b" || n == "strong") f.bold = true;
    else if (n == "i" || n == "em") f.italic = true;
    else if (n == "u") f.underline = true;
    else if (n == "a") {
      // An "a" without href sets an empty url, which overrides the link of an enclosing "a" rather
      // than inheriting it.
      f.url = attr("href") ? *attr("href") : "";
    } else if (n == "font") {
      if (auto* v = attr("face"); v && !v->empty()) f.font = *v;
      if (auto* v = attr("size"))
        if (auto s = parseSize(*v, f.size.value_or(12))) f.size = s;
      if (auto* v = attr("color"))
        if (auto c = parseColor(*v)) f.color = c;
      if (auto* v = attr("letterspacing")) f.letterSpacing = std::atof(v->c_str());
    } else if (n == "p") {
      // Settles a break owed by the paragraph before, then starts a new line if text stands on the
      // current one. At the very start neither adds anything.
      breakIfPending();
      if (out_.length() > 0 && out_.text().back() != '\n') out_.append("\n", stack_.back().format);
      if (auto* v = attr("align")) f.align = parseTextAlign(*v);
    } else if (n == "textformat") {
      if (auto* v = attr("leading")) f.leading = std::atof(v->c_str());
    } else {
      return;  // not one of ours: dropped
    }
    // Both spellings are stored under the short name, so "<strong>x</b>" closes properly. At the
    // depth limit the tag is not pushed, and its text keeps the format of the level around it.
    if (stack_.size() < kMaxDepth) stack_.push_back({n == "strong" ? "b" : n == "em" ? "i" : n, f});
  }

  void close(std::string name) {
    if (name == "strong") name = "b";
    if (name == "em") name = "i";
    // Searches from the innermost level down to 1, leaving the base alone. Closing a level also
    // closes what was opened inside it: after "<b><i>x</b>y" the y is neither bold nor italic.
    for (size_t k = stack_.size(); k-- > 1;) {
      if (stack_[k].tag == name) {
        stack_.resize(k);
        if (name == "p") pendingBreak_ = true;
        return;
      }
    }
  }

  std::vector<Level> stack_;
  StyledText out_;
  bool pendingBreak_ = false;
};

// Six significant digits without trailing zeros: 12 gives "12" and 12.3456789 gives "12.3457".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

StyledText parseHtml(std::string_view html, const TextFormat& base) { return Parser(base).run(html); }

// Quotes are escaped too, so the same function serves for text and for attribute values in double
// quotes.
std::string escapeHtml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string toHtml(const StyledText& st, const TextFormat& base) {
  std::string out;
  const std::string& t = st.text();
  const auto& runs = st.runs();
  // The alignment of the first run stands for the whole text, which gets a single enclosing
  // paragraph. An unset alignment in `base` counts as left.
  std::optional<TextAlign> align = runs.empty() ? std::nullopt : runs.front().format.align;
  bool alignTag = align && *align != base.align.value_or(TextAlign::Left);
  if (alignTag) out += "<p align=\"" + toString(*align) + "\">";
  size_t byte = 0, chars = 0;
  for (auto& r : runs) {
    // From the last run's end on: a long text of many runs stays linear.
    size_t endByte = byte + utf8Offset(std::string_view(t).substr(byte), r.end - chars);
    chars = r.end;
    std::string body;
    for (size_t i = byte; i < endByte; ++i) {
      if (t[i] == '\n') body += "<br/>";
      else body += escapeHtml(std::string_view(&t[i], 1));
    }
    byte = endByte;
    // The empty run of an empty text writes no tags.
    if (body.empty()) continue;
    // Only what differs from the format the text is read back on top of.
    const TextFormat& f = r.format;
    std::string attrs;
    if (f.font && f.font != base.font) attrs += " face=\"" + escapeHtml(*f.font) + "\"";
    if (f.size && f.size != base.size) attrs += " size=\"" + number(*f.size) + "\"";
    if (f.color && f.color != base.color) {
      char c[16];
      std::snprintf(c, sizeof c, "#%06X", *f.color & 0xFFFFFF);
      attrs += std::string(" color=\"") + c + "\"";
    }
    // The mixed case is read back all right, because parseTag lowers attribute names.
    if (f.letterSpacing && f.letterSpacing != base.letterSpacing)
      attrs += " letterSpacing=\"" + number(*f.letterSpacing) + "\"";
    std::string open, close;
    if (!attrs.empty()) {
      open = "<font" + attrs + ">";
      close = "</font>";
    }
    // Opening tags are added at the end and closing ones at the front, which keeps them nested: a
    // red bold run becomes <font color="#FF0000"><b>x</b></font>. Each run closes all it opened,
    // so runs do not depend on each other.
    auto wrap = [&](const std::optional<bool>& on, const std::optional<bool>& baseOn, const char* tag) {
      if (on.value_or(false) && !baseOn.value_or(false)) {
        open += std::string("<") + tag + ">";
        close = std::string("</") + tag + ">" + close;
      }
    };
    wrap(f.bold, base.bold, "b");
    wrap(f.italic, base.italic, "i");
    wrap(f.underline, base.underline, "u");
    if (f.url && !f.url->empty()) {
      open += "<a href=\"" + escapeHtml(*f.url) + "\">";
      close = "</a>" + close;
    }
    out += open + body + close;
  }
  if (alignTag) out += "</p>";
  return out;
}

}  // namespace rt::text

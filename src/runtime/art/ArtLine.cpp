/*
 * Splits one line into tokens, then answers questions about them and converts their values. The
 * constructor does all the splitting, so a syntax error throws before the object exists.
 * expectAttrs then marks flags on the stored tokens; words() and flag() read those marks, so it
 * has to run before them on lines that take flags. The conversions use nothing of the line but its
 * position, which fail() puts into the ArtError.
 */
#include "runtime/art/ArtLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rt::art {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string list(const std::vector<std::string_view>& names) {
  std::string s;
  for (auto n : names) s += (s.empty() ? "" : ", ") + std::string(n);
  return s.empty() ? "none" : s;
}

}  // namespace

// Compares with plain ASCII ranges, so the answer does not depend on the locale and the bytes of
// an accented UTF-8 letter are refused.
bool isIdentifier(std::string_view s) {
  if (s.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

bool isChildPath(std::string_view s) {
  while (true) {
    size_t dot = s.find('.');
    // An empty piece fails here, which refuses "", ".a", "a." and "a..b". Without a dot left,
    // substr(0, npos) is the whole rest.
    if (!isIdentifier(s.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

// Says nothing about size: a long run of digits passes here and is refused later by toInt when it
// overflows.
bool isAllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string quote(std::string_view s) {
  // Counts characters of the input, so escapes can make the shown text longer than this.
  constexpr size_t kMax = 40;
  std::string out = "'";
  for (size_t i = 0; i < s.size() && i < kMax; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7f) {
      // The two halves of the byte become two hex digits: 0x1b gives 1 and 11, shown as \x1b.
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else
      out += static_cast<char>(c);
  }
  if (s.size() > kMax) out += "...";
  return out + "'";
}

// The quoted text that starts at text[i] (a '"'), escapes undone; i ends
// past the closing quote.
std::string ArtLine::quoted(std::string_view text, size_t& i) const {
  const size_t n = text.size();
  std::string value;
  ++i;
  bool closed = false;
  while (i < n) {
    // Up to the next quote or escape in one piece.
    size_t stop = i;
    while (stop < n && text[stop] != '"' && text[stop] != '\\') ++stop;
    value.append(text.substr(i, stop - i));
    i = stop;
    if (i >= n) break;
    const char q = text[i++];
    if (q == '"') {
      closed = true;
      break;
    }
    // A backslash as the last character ends the loop with closed still false, so it is reported
    // as an unclosed quote.
    if (i >= n) break;
    const char e = text[i++];
    switch (e) {
      case '"':
        value += '"';
        break;
      case '\\':
        value += '\\';
        break;
      case 'n':
        value += '\n';
        break;
      case 't':
        value += '\t';
        break;
      default:
        fail(std::string("unknown escape \\") + e + " in quoted text");
    }
  }
  if (!closed) fail("quoted text is not closed");
  // A closing quote must end the token: "ab"cd is an error, not two words or one joined word.
  if (i < n && !isBlank(text[i])) fail("text right after a closing quote: " + quote(text.substr(i)));
  return value;
}

ArtLine::ArtLine(std::string_view text, SourcePos pos) : pos_(std::move(pos)) {
  size_t i = 0;
  const size_t n = text.size();
  tokens_.reserve(8);
  // Stops at a blank, a quote or, for the first part of a token, an '='. The caller looks at the
  // stopping character to tell the token forms apart.
  auto wordEnd = [&](size_t from, bool stopAtEquals) {
    while (from < n && !isBlank(text[from]) && text[from] != '"' && !(stopAtEquals && text[from] == '=')) ++from;
    return from;
  };
  while (true) {
    while (i < n && isBlank(text[i])) ++i;
    // A '#' is tested only where a token would begin, so an unquoted value such as #ff8800
    // survives after '=' and a#b stays one word.
    if (i >= n || text[i] == '#') break;
    Token tok;
    // A word, key=value or key="quoted value", or a "quoted word".
    size_t j = wordEnd(i, true);
    if (j < n && text[j] == '=') {
      tok.key = text.substr(i, j - i);
      const size_t valueStart = ++j;
      // Further '=' signs belong to the value: k=a=b gives key k and value a=b.
      j = wordEnd(j, false);
      if (j < n && text[j] == '"') {
        if (j != valueStart) fail("a quote inside a word: " + quote(text.substr(j)));
        tok.value = quoted(text, j);
      } else {
        tok.value = text.substr(valueStart, j - valueStart);
      }
      // Also catches a missing key: =5 arrives here with an empty one.
      if (!isIdentifier(tok.key)) fail("malformed attribute " + quote(tok.key + "=" + tok.value));
      tok.isAttr = true;
      // Refusing duplicates here lets attrValue return the first match without hiding a second
      // value.
      for (const auto& t : tokens_)
        if (t.isAttr && t.key == tok.key) fail("attribute " + tok.key + " given twice");
    } else if (j < n && text[j] == '"') {
      if (j != i) fail("a quote inside a word: " + quote(text.substr(j)));
      tok.quoted = true;
      tok.value = quoted(text, j);
    } else {
      tok.value = text.substr(i, j - i);
    }
    i = j;
    tokens_.push_back(std::move(tok));
  }
}

std::vector<std::string> ArtLine::words() const {
  std::vector<std::string> out;
  for (const auto& t : tokens_)
    if (!t.isAttr && !t.isFlag) out.push_back(t.value);
  return out;
}

// Only attributes can fail here. A bare word that is not a listed flag stays a word, so the caller
// has to check the word count to refuse it.
void ArtLine::expectAttrs(const std::vector<std::string_view>& keys, const std::vector<std::string_view>& flags) {
  for (auto& t : tokens_) {
    if (!t.isAttr) {
      if (!t.quoted && std::find(flags.begin(), flags.end(), t.value) != flags.end()) t.isFlag = true;
      continue;
    }
    if (std::find(keys.begin(), keys.end(), t.key) == keys.end())
      fail("unknown attribute " + t.key + " (this line takes: " + list(keys) + ")");
  }
}

std::optional<std::string> ArtLine::attr(std::string_view key) const {
  if (const std::string* v = attrValue(key)) return *v;
  return std::nullopt;
}

// The pointer leads into tokens_, so it must not outlive this ArtLine.
const std::string* ArtLine::attrValue(std::string_view key) const {
  for (const auto& t : tokens_)
    if (t.isAttr && t.key == key) return &t.value;
  return nullptr;
}

bool ArtLine::flag(std::string_view name) const {
  return std::any_of(tokens_.begin(), tokens_.end(), [&](const Token& t) { return t.isFlag && t.value == name; });
}

int ArtLine::toInt(const std::string& text, std::string_view what) const {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars takes no leading blank or plus sign. The end test refuses trailing text such as
  // 12px, and ec reports a value too large for int.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    fail("bad whole number " + quote(text) + " for " + std::string(what));
  return v;
}

double ArtLine::toNumber(const std::string& text, std::string_view what) const {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars accepts inf and nan as numbers, so the finite test is needed to keep them out of
  // the art.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    fail("bad number " + quote(text) + " for " + std::string(what));
  return v;
}

bool ArtLine::toBool(const std::string& text, std::string_view what) const {
  if (text == "true" || text == "yes" || text == "1") return true;
  if (text == "false" || text == "no" || text == "0") return false;
  fail("bad yes/no value " + quote(text) + " for " + std::string(what) + " (use true or false)");
}

unsigned ArtLine::toColor(const std::string& text, std::string_view what) const {
  auto bad = [&] { fail("bad colour " + quote(text) + " for " + std::string(what) + " (use #rrggbb or #rgb)"); };
  // The length is settled first, so text[0] below exists even when the value given was empty.
  if (text.size() != 4 && text.size() != 7) bad();
  if (text[0] != '#') bad();
  unsigned v = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    unsigned d = 0;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      bad();
    v = v * 16 + d;
    // Worked through for #1af: 1 gives 0x11, a gives 0x11aa, f gives 0x11aaff, the same as
    // #11aaff.
    if (text.size() == 4) v = v * 16 + d;  // #rgb doubles each digit
  }
  return v;
}

std::pair<int, int> ArtLine::toRange(const std::string& text, std::string_view what) const {
  size_t dash = text.find('-');
  int a = 0, b = 0;
  if (dash == std::string::npos) {
    if (!isAllDigits(text)) fail("bad frame range " + quote(text) + " for " + std::string(what) + " (use 3 or 3-20)");
    a = b = toInt(text, what);
  } else {
    std::string l = text.substr(0, dash), r = text.substr(dash + 1);
    // Checking digits on both sides refuses -3 (empty left side) and 3-4-5 (right side 4-5), which
    // toInt alone would not explain as a range error.
    if (!isAllDigits(l) || !isAllDigits(r))
      fail("bad frame range " + quote(text) + " for " + std::string(what) + " (use 3 or 3-20)");
    a = toInt(l, what);
    b = toInt(r, what);
  }
  if (a < 1) fail(std::string(what) + " start at frame 1, not " + std::to_string(a));
  if (b < a) fail("frame range " + text + " for " + std::string(what) + " ends before it starts");
  return {a, b};
}

std::pair<double, double> ArtLine::toPoint(const std::string& text, std::string_view what) const {
  size_t comma = text.find(',');
  if (comma == std::string::npos) fail("bad point " + quote(text) + " for " + std::string(what) + " (use x,y)");
  // Splits at the first comma only; 1,2,3 fails because toNumber will not accept 2,3 as one
  // number.
  return {toNumber(text.substr(0, comma), what), toNumber(text.substr(comma + 1), what)};
}

}  // namespace rt::art

/*
 * Breaks a script line into words and classifies single words as numbers, whole numbers or paths.
 * The lexer reports an unclosed quote through the error field and still returns the words it has,
 * while the parse functions return nullopt for text they cannot take whole.
 */
#include "runtime/autopilot/Lexer.h"

#include <charconv>
#include <cmath>

namespace rt::autopilot {
namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}
}  // namespace

LexedLine lexLine(std::string_view line) {
  LexedLine out;
  // First find where the comment starts, honouring quotes, so that the kept
  // text is exactly what the words were taken from.
  size_t i = 0, n = line.size();
  std::vector<Token> tokens;
  while (i < n) {
    while (i < n && isBlank(line[i])) ++i;
    // A # counts only where a word could start, so a#b is one word and a # inside quotes is kept.
    if (i >= n || line[i] == '#') break;
    Token t;
    t.offset = i;
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
          t.text += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          t.text += c;
        }
      }
      if (!closed && !out.error) out.error = "unterminated quoted text";
    } else {
      // A quote inside a word ends the word: a=="x" reads as a== and "x".
      while (i < n && !isBlank(line[i]) && line[i] != '"') t.text += line[i++];
    }
    tokens.push_back(std::move(t));
  }
  // i stopped at the # or at the end of the line, so the comment is cut off here.
  size_t end = i;
  while (end > 0 && isBlank(line[end - 1])) --end;
  size_t start = 0;
  while (start < end && isBlank(line[start])) ++start;
  out.text = std::string(line.substr(start, end - start));
  // Offsets were taken in the raw line and must match the trimmed text: with two leading blanks, a
  // word at 7 moves to 5. No offset is below start, since the first word begins at the first
  // character that is not blank.
  for (auto& t : tokens) t.offset -= start;
  out.tokens = std::move(tokens);
  return out;
}

std::optional<double> parseNumber(std::string_view s) {
  // from_chars accepts a leading minus but not a plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  // from_chars would take "inf" and "nan"; a script number starts with a
  // digit, a sign or a point.
  char c = s.front() == '-' && s.size() > 1 ? s[1] : s.front();
  if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;
  double d = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // The end check refuses trailing characters, as in 12px; a number too large for a double sets
  // ec.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<long long> parseWhole(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Parsing 3.0 stops at the point, so it is not whole. Overflow of long long also gives nullopt.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool isPath(std::string_view s) {
  if (s.empty()) return false;
  char f = s.front();
  if ((f >= '0' && f <= '9') || !isNameChar(f)) return false;
  // True while the current segment has no characters yet, which refuses .a, a..b and a trailing
  // dot.
  bool segmentStart = true;
  for (char c : s) {
    if (c == '.') {
      if (segmentStart) return false;
      segmentStart = true;
    } else if (isNameChar(c)) {
      segmentStart = false;
    } else {
      return false;
    }
  }
  return !segmentStart;
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace rt::autopilot

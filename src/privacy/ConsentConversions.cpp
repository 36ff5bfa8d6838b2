/*
 * Converts loosely typed values to integers, reals, booleans and text with script-like rules
 * instead of failing. Numbers held as text go through toText(), textToReal() and, for integers,
 * realToInt(). Text that is no number becomes NaN as a real and 0 as an integer, while none counts
 * as 0, false or "null".
 */
#include "privacy/ConsentConversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ovrilla::consent {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Summed as a double, so long input loses precision instead of wrapping: "1F" gives 1 * 16 + 15 =
// 31. One bad digit makes the whole text NaN.
double hexToReal(std::string_view digits) {
  if (digits.empty()) return std::numeric_limits<double>::quiet_NaN();
  double value = 0;
  for (char c : digits) {
    int d = hexDigit(c);
    if (d < 0) return std::numeric_limits<double>::quiet_NaN();
    value = value * 16 + d;
  }
  return value;
}

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], nothing else.
bool isDecimal(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

// The power of ten of the first significant digit of a checked decimal
// without sign ("0.05" gives -2, "12e3" gives 4).
long decimalExponent(std::string_view s) {
  size_t e = s.find_first_of("eE");
  std::string_view mantissa = s.substr(0, e);
  long exp = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = s.substr(e + 1);
    bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    // Capped at 100000 so that a long row of exponent digits cannot overflow; that is already far
    // beyond a double's range.
    for (char c : digits) exp = std::min(exp * 10 + (c - '0'), 100000L);
    if (negative) exp = -exp;
  }
  size_t point = mantissa.find('.');
  long intDigits = long(point == std::string_view::npos ? mantissa.size() : point);
  long index = 0;  // among the digits, the point left out
  for (char c : mantissa) {
    if (c == '.') continue;
    // For "0.05" there is one integer digit and two zeros come before the 5, so 0 + 1 - 1 - 2 =
    // -2.
    if (c != '0') return exp + intDigits - 1 - index;
    ++index;
  }
  return 0;  // all zeros
}

}  // namespace

// Blank text is 0, not NaN. A hexadecimal text takes no sign, so "-0x10" falls through to the
// decimal check and gives NaN.
double textToReal(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.empty()) return 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return hexToReal(s.substr(2));
  // The text form of the infinities reads back.
  if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<double>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  if (!isDecimal(s)) return std::numeric_limits<double>::quiet_NaN();
  // The sign is set aside because from_chars rejects a leading plus, and put back last so that
  // "-0" keeps its negative zero.
  bool negative = s.front() == '-';
  if (s.front() == '+' || s.front() == '-') s.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero; from_chars leaves value alone.
    value = decimalExponent(s) < 0 ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return negative ? -value : value;
}

// Drops the fraction and wraps modulo 2^32 into the signed range: 4294967301 gives 5, 3000000000
// gives -1294967296 and -1.9 gives -1. The step through uint32_t matters, since casting a double
// outside int32_t's range directly is undefined.
int32_t realToInt(double d) {
  if (!std::isfinite(d)) return 0;
  double t = std::fmod(std::trunc(d), 4294967296.0);  // exact for every double
  if (t < 0) t += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(t));
}

std::string realToText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  if (d == 0) return "0";  // negative zero too
  char buf[64];
  // Without a precision to_chars writes the shortest text that reads back as the same double. It
  // adds no terminator, hence the string built from two pointers.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  if (ec != std::errc()) return "NaN";
  return std::string(buf, end);
}

// Integers skip the detour through double, which would lose low bits above 2^53. Text goes the
// long way: "12.7" becomes 12.7, then 12.
int32_t toInt(const rt::Value& v) {
  if (v.isNone()) return 0;
  if (v.isBool()) return v.toBool() ? 1 : 0;
  if (v.isInt()) return static_cast<int32_t>(v.toInt());  // wraps to 32 bits
  return realToInt(toReal(v));
}

double toReal(const rt::Value& v) {
  if (v.isNone()) return 0;
  if (v.isBool()) return v.toBool() ? 1 : 0;
  if (v.isInt()) return static_cast<double>(v.toInt());
  if (v.isReal()) return v.toReal();
  return textToReal(toText(v));
}

// Text is judged by length alone, so "false" and "0" are both true. NaN is false although it
// differs from 0.
bool toBool(const rt::Value& v) {
  if (v.isNone()) return false;
  if (v.isBool()) return std::get<bool>(v.storage());
  if (v.isInt()) return v.toInt() != 0;
  if (v.isReal()) {
    double d = v.toReal();
    return d != 0 && !std::isnan(d);
  }
  return !toText(v).empty();
}

std::string toText(const rt::Value& v) {
  if (v.isNone()) return "null";
  if (v.isBool()) return std::get<bool>(v.storage()) ? "true" : "false";
  if (v.isInt()) return std::to_string(v.toInt());
  if (v.isReal()) return realToText(v.toReal());
  if (v.isText()) return std::get<std::string>(v.storage());
  return v.toObject() ? "[object]" : "null";
}

}  // namespace ovrilla::consent

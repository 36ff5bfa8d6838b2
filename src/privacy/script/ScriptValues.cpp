/*
 * Converts script values between integer, real, truth value and text. scriptReal is the hub for
 * numbers: texts pass through textToReal there, and scriptInt sends everything but integers
 * through it to wrap32. No conversion reports failure; a text that is no number becomes NaN, and a
 * NaN gives 0 as an integer and false as a truth value. convertTo picks the conversion by a type
 * such as typeOfName reads from a name's prefix.
 */
#include "privacy/script/ScriptValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ovrilla {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole decimal literal: sign, digits with an optional fraction (at least
// one digit on either side of the point), optional exponent.
bool isDecimal(const std::string& s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && isDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-"
  // fail.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp = 0;
    while (i < n && isDigit(s[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  // Leftover characters fail the whole text: "3.9abc" stops at the "a".
  return i == n;
}

int32_t wrap32(double d) {
  if (std::isnan(d) || std::isinf(d)) return 0;
  double t = std::trunc(d);
  // Casting a double outside the range of uint32_t is undefined, so it is first reduced modulo
  // 2^32. 4294967295 stays as it is and becomes -1; -1 is lifted to 4294967295 and becomes -1
  // again.
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

}  // namespace

double textToReal(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  std::string s = text.substr(b, e - b);
  if (s.empty()) return 0;
  // Needs a character after the prefix and takes no sign: "0x" and "-0x10" go on to isDecimal and
  // give NaN.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    double r = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      int d = hexDigit(s[i]);
      if (d < 0) return std::numeric_limits<double>::quiet_NaN();
      // Gathered in a double, so long texts do not wrap around; "0x1F" gives 1 * 16 + 15 = 31.
      r = r * 16 + d;
    }
    return r;
  }
  if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<double>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  // Checked first because from_chars is content with a valid beginning and also takes spellings
  // such as "inf", which must give NaN here.
  if (!isDecimal(s)) return std::numeric_limits<double>::quiet_NaN();
  const char* first = s.data();
  // from_chars accepts a minus sign but no plus.
  if (*first == '+') ++first;
  double d = 0;
  auto res = std::from_chars(first, s.data() + s.size(), d);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves d alone on overflow or underflow.
    bool neg = s[0] == '-';
    bool tiny = s.find_first_of("eE") != std::string::npos && s.find("e-") != std::string::npos;
    if (tiny) return neg ? -0.0 : 0.0;
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  return d;
}

std::string realToText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Also catches -0.0, which to_chars would write as "-0".
  if (d == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

int32_t scriptInt(const rt::Value& v) {
  // Keeps the low 32 bits directly, so 4294967297 gives 1; a detour through double would lose low
  // bits beyond 2^53.
  if (v.isInt()) return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::get<int64_t>(v.storage()))));
  return wrap32(scriptReal(v));
}

double scriptReal(const rt::Value& v) {
  if (v.isNone()) return 0;
  if (v.isBool()) return v.toBool() ? 1 : 0;
  if (v.isInt()) return static_cast<double>(std::get<int64_t>(v.storage()));
  if (v.isReal()) return std::get<double>(v.storage());
  if (v.isText()) return textToReal(std::get<std::string>(v.storage()));
  return std::numeric_limits<double>::quiet_NaN();
}

bool scriptBool(const rt::Value& v) {
  if (v.isReal()) {
    double d = std::get<double>(v.storage());
    // NaN needs its own test, since NaN != 0 is true.
    return d != 0 && !std::isnan(d);
  }
  return v.toBool();
}

std::string scriptText(const rt::Value& v) {
  if (v.isReal()) return realToText(std::get<double>(v.storage()));
  return v.toText();
}

ValueType typeOfName(const std::string& name) {
  // The whole part before "_" must match: "num_age" and "num" give Real, "number" gives Untyped.
  std::string prefix = name.substr(0, name.find('_'));
  if (prefix == "bol") return ValueType::Bool;
  if (prefix == "str") return ValueType::Text;
  if (prefix == "num") return ValueType::Real;
  if (prefix == "int") return ValueType::Int;
  return ValueType::Untyped;
}

rt::Value convertTo(ValueType t, const rt::Value& v) {
  // Comes first because the conversions would make a value of none, such as 0 from scriptReal.
  if (v.isNone()) return {};
  switch (t) {
    case ValueType::Bool: return scriptBool(v);
    case ValueType::Text: return scriptText(v);
    case ValueType::Real: return scriptReal(v);
    case ValueType::Int: return static_cast<int>(scriptInt(v));
    case ValueType::Untyped: break;
  }
  return v;
}

}  // namespace ovrilla

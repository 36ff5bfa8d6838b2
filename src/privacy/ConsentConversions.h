#pragma once
// The conversions between the kinds of consent value: none, truth value,
// 32-bit integer, real and text. The global values store by them and the
// popup command language compares and assigns by them, so both read a value
// the same way:
//
//   consent::toInt(rt::Value("0x1F"))   // 31
//   consent::toText(rt::Value(1.0))     // "1"
//   consent::toReal(rt::Value(" 2.5 ")) // 2.5
//   consent::toBool(rt::Value("false")) // true: any non-empty text
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/Value.h"

namespace ovrilla::consent {

// Integers: truth values give 1 or 0; reals are truncated toward zero and
// wrapped to 32 bits (NaN and the infinities give 0); texts are read as reals.
int32_t toInt(const rt::Value& v);
// Reals: texts are decimal numbers, or hexadecimal after "0x"; surrounding
// white space is ignored, the empty text gives 0, "Infinity" and
// "-Infinity" read back as themselves and anything else is NaN.
double toReal(const rt::Value& v);
// Truth values: numbers are true when non-zero (NaN is false), texts when not empty.
bool toBool(const rt::Value& v);
// Texts: none is "null"; reals take the shortest form that reads back equal
// ("1" for 1.0, "0.5", "NaN", "Infinity").
std::string toText(const rt::Value& v);

// A text read as a real, by the rules of toReal.
double textToReal(std::string_view text);
// A real as a 32-bit integer, by the rules of toInt.
int32_t realToInt(double d);
// A real in its shortest text form, by the rules of toText.
std::string realToText(double d);

}  // namespace ovrilla::consent

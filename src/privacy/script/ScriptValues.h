#pragma once
// The conversions shared by the consent values and the popup command language.
// A value is none, a truth value, a 32-bit integer, a 64-bit real or a text.
//
//   scriptReal(rt::Value("0x10"))  -> 16
//   scriptText(rt::Value(1.0))     -> "1"
//   scriptInt(rt::Value("3.9abc")) -> 0 (the text is no number, NaN gives 0)
#include <cstdint>
#include <string>

#include "runtime/core/Value.h"

namespace ovrilla {

// Decimal number, or hexadecimal after "0x"; surrounding white space is
// ignored, the empty text gives 0 and anything else NaN.
double textToReal(const std::string& text);
// Shortest decimal form that reads back equal ("1" for 1.0, "0.5", "NaN").
std::string realToText(double d);

int32_t scriptInt(const rt::Value& v);
double scriptReal(const rt::Value& v);
bool scriptBool(const rt::Value& v);
std::string scriptText(const rt::Value& v);

// The type a global value's name prefix gives ("bol", "str", "num", "int").
enum class ValueType { Untyped, Bool, Text, Real, Int };
ValueType typeOfName(const std::string& name);
// v converted to the type; none stays none, Untyped keeps v as it is.
rt::Value convertTo(ValueType t, const rt::Value& v);

}  // namespace ovrilla

#pragma once
// Reading and writing JSON text for web answers and small data files. A parse
// never throws: a fault is logged with the caller's component prefix and the
// line and column where the text went wrong, and the caller gets nothing.
//
//   auto doc = rt::json::parse(answer, "[PROMVISTA]");
//   if (!doc) return;  // already logged
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace rt::json {

using Json = nlohmann::json;

// Where and why a text failed to parse. Line and column count from 1.
struct ParseError {
  std::string message;
  size_t offset = 0;  // byte offset of the fault, counted from 0
  int line = 1;
  int column = 1;
};

// Line and column (both from 1) of a byte offset inside text.
void locate(std::string_view text, size_t offset, int& line, int& column);

// Parses text; on a fault logs "<component> JSON error at line L, column C: ..."
// and fills *error when given.
std::optional<Json> parse(std::string_view text, std::string_view component,
                          ParseError* error = nullptr);

// Parses text that must hold an object; anything else is logged and refused.
std::optional<Json> parseObject(std::string_view text, std::string_view component,
                                ParseError* error = nullptr);

// Compact (indent < 0) or indented text. Invalid UTF-8 inside strings is
// replaced by U+FFFD instead of throwing.
std::string write(const Json& value, int indent = -1);

}  // namespace rt::json

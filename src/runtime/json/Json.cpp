/*
 * Wraps nlohmann's parser and writer so that a bad text ends in a log line and an empty result
 * instead of an exception. parseObject builds on parse, which turns the parser's byte position
 * into a line and column through locate and shortens the message through reason. A caller's error
 * record is filled on failure and left untouched on success.
 */
#include "runtime/json/Json.h"

#include "runtime/core/Log.h"

namespace rt::json {

void locate(std::string_view text, size_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  // An offset past the end is clamped and gives the position just after the last character.
  size_t end = std::min(offset, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;  // count characters, not UTF-8 continuation bytes
    }
  }
}

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] parse
// error at line 1, column 5: "; keep only the reason after the last ": ".
std::string reason(const std::string& what) {
  // The tag in front spells parse_error with an underscore, so this finds the wording after it.
  auto cut = what.find("parse error");
  if (cut == std::string::npos) return what;
  auto colon = what.find(": ", cut);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

std::optional<Json> parse(std::string_view text, std::string_view component, ParseError* error) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    ParseError err;
    // e.byte is the 1-based position of the last character read.
    err.offset = e.byte > 0 ? e.byte - 1 : 0;
    locate(text, err.offset, err.line, err.column);
    err.message = reason(e.what());
    rt::log(std::string(component) + " JSON error at line " + std::to_string(err.line) + ", column " +
            std::to_string(err.column) + ": " + err.message);
    if (error) *error = std::move(err);
  } catch (const std::exception& e) {
    rt::log(std::string(component) + " JSON error: " + e.what());
    if (error) *error = ParseError{e.what()};
  }
  return std::nullopt;
}

std::optional<Json> parseObject(std::string_view text, std::string_view component, ParseError* error) {
  auto doc = parse(text, component, error);
  // When doc is empty, parse has logged the fault already; only a well-formed text of another
  // type, such as a list, is reported here.
  if (doc && !doc->is_object()) {
    std::string msg = std::string("expected an object, got ") + doc->type_name();
    rt::log(std::string(component) + " JSON error: " + msg);
    if (error) *error = ParseError{msg};
    return std::nullopt;
  }
  return doc;
}

std::string write(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace rt::json

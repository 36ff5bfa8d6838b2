/*
 * Splits raw query or form text into ordered name/value pairs and turns such pairs into JSON. The
 * text is cut while still encoded and decoded afterwards, so an escaped & or = stays inside its
 * name or value. Malformed escapes and missing = signs are tolerated, not reported.
 */
#include "Query.h"

namespace stub {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must exist: "%41" has size 3, so at i = 0 the test 2 < 3 holds and 4 * 16 + 1
    // gives 65, 'A'. "%4" fails it and is copied as written.
    if (c == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

Params parseQuery(std::string_view text) {
  Params out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      // Only the first = splits, so "a=b=c" gives (a, b=c).
      size_t eq = piece.find('=');
      if (eq == std::string_view::npos) {
        out.emplace_back(percentDecode(piece), std::string());
      } else {
        out.emplace_back(percentDecode(piece.substr(0, eq)), percentDecode(piece.substr(eq + 1)));
      }
    }
    start = end + 1;
  }
  return out;
}

const std::string* findParam(const Params& params, std::string_view name) {
  for (const auto& [key, value] : params) {
    if (key == name) return &value;
  }
  return nullptr;
}

nlohmann::ordered_json paramsToJson(const Params& params) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params) {
    auto it = out.find(key);
    if (it == out.end()) {
      out[key] = value;
    } else {
      // The second value wraps the first in an array and later ones just append: a=1&a=2&a=3 gives
      // ["1","2","3"].
      if (!it->is_array()) *it = nlohmann::ordered_json::array({*it});
      it->push_back(value);
    }
  }
  return out;
}

}  // namespace stub

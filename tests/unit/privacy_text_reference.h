#pragma once
// The privacy page's cleaning in its plain form: 500 passes, each searching
// from the start. The game's own cleaning must give exactly this; the unit
// test and the fuzz target compare the two.
#include <string>

namespace privacy_reference {

inline std::string clean(std::string text) {
  auto eraseFirst = [&](const std::string& what) {
    size_t at = text.find(what);
    if (at != std::string::npos) text.erase(at, what.size());
  };
  for (int pass = 0; pass < 500; ++pass) {
    eraseFirst("  ");
    eraseFirst("\t");
    size_t at = text.find("<br /><br />");
    if (at != std::string::npos) text.replace(at, 12, "<br />");
    eraseFirst("<br />");
  }
  size_t begin = text.find("<body>");
  if (begin == std::string::npos) begin = 0;
  size_t close = text.find("</body>");
  size_t end = close == std::string::npos ? text.size() : close + 7;
  if (end < begin) return {};
  return text.substr(begin, end - begin);
}

}  // namespace privacy_reference

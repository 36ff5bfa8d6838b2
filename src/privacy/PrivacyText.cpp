#include "privacy/PrivacyText.h"

namespace ovrilla {

namespace {

constexpr int kCleaningPasses = 500;

void eraseFirst(std::string& s, const std::string& what) {
  size_t at = s.find(what);
  if (at != std::string::npos) s.erase(at, what.size());
}

void replaceFirst(std::string& s, const std::string& what, const std::string& with) {
  size_t at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), with);
}

}  // namespace

std::string cleanPrivacyText(std::string text) {
  for (int pass = 0; pass < kCleaningPasses; ++pass) {
    eraseFirst(text, "  ");
    eraseFirst(text, "\t");
    replaceFirst(text, "<br /><br />", "<br />");
    eraseFirst(text, "<br />");
  }
  size_t begin = text.find("<body>");
  if (begin == std::string::npos) begin = 0;
  size_t close = text.find("</body>");
  size_t end = close == std::string::npos ? text.size() : close + 7;
  if (end < begin) return {};  // "</body>" before "<body>": nothing lies between
  return text.substr(begin, end - begin);
}

std::string styleLinks(const std::string& html, const std::string& color) {
  const std::string open = "<font color=\"" + color + "\"><b>";
  const std::string close = "</b></font>";
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t a = html.find("<a", pos);
    // Only a real anchor tag: "<a>" or "<a" followed by white space.
    while (a != std::string::npos && a + 2 < html.size() && html[a + 2] != '>' && html[a + 2] != ' ' &&
           html[a + 2] != '\t' && html[a + 2] != '\n' && html[a + 2] != '\r')
      a = html.find("<a", a + 2);
    if (a == std::string::npos) break;
    size_t tagEnd = html.find('>', a);
    if (tagEnd == std::string::npos) break;
    size_t end = html.find("</a>", tagEnd);
    if (end == std::string::npos) break;
    out.append(html, pos, tagEnd + 1 - pos);
    out += open;
    out.append(html, tagEnd + 1, end - tagEnd - 1);
    out += close;
    out += "</a>";
    pos = end + 4;
  }
  out.append(html, pos, std::string::npos);
  return out;
}

}  // namespace ovrilla

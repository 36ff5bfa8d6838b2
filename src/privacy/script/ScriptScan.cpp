#include "privacy/script/ScriptScan.h"

namespace ovrilla {

DocumentCut cutDocument(const std::string& document) {
  size_t at = document.find(POPUP_GROUP_MARK);
  if (at == std::string::npos) return {document, {}};
  return {document.substr(0, at), document.substr(at)};
}

std::string scanName(const std::string& text, size_t open) {
  std::optional<size_t> colon;
  for (size_t k = open + 1; k-- > 0;) {
    char c = text[k];
    if (c == ':') {
      colon = k;
      continue;
    }
    if (colon && (c == ' ' || c == '\t' || c == ',')) return text.substr(k + 1, *colon - (k + 1));
  }
  if (!colon) return {};
  return text.substr(0, *colon);
}

NamedTexts scanParameters(const std::string& text) {
  NamedTexts out;
  size_t pos = 0;
  while (true) {
    size_t open = text.find('\'', pos);
    if (open == std::string::npos) break;
    size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) break;
    out.emplace_back(scanName(text, open), text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  return out;
}

std::optional<size_t> matchingClose(const std::string& text, size_t open, char openCh, char closeCh) {
  int depth = 0;
  for (size_t k = open; k < text.size(); ++k) {
    if (text[k] == openCh) ++depth;
    else if (text[k] == closeCh && --depth == 0) return k;
  }
  return std::nullopt;
}

NamedTexts parseObj(const std::string& text) {
  NamedTexts out;
  size_t pos = 0;
  while (true) {
    size_t open = text.find('{', pos);
    if (open == std::string::npos) break;
    auto close = matchingClose(text, open, '{', '}');
    if (!close) break;
    out.emplace_back(scanName(text, open), text.substr(open + 1, *close - open - 1));
    pos = *close + 1;
  }
  return out;
}

std::optional<std::string> firstBracedBody(const std::string& text) { return bracketed(text, '{', '}'); }

std::optional<std::vector<std::string>> cutPieces(const std::string& t) {
  std::vector<std::string> pieces;
  size_t start = 0, i = 0;
  const size_t n = t.size();
  while (i < n) {
    if (t[i] == '[') {
      size_t first = t.find('[', start);
      auto close = matchingClose(t, first, '[', ']');
      if (!close) return std::nullopt;
      size_t len = *close - first - 1;
      size_t e = i + len + 2;
      if (start < n) pieces.push_back(t.substr(start, e - start + 1));
      start = e + 1;
      i = e + 2;
    } else if (t[i] == ';') {
      pieces.push_back(t.substr(start, i - start + 1));
      start = i + 1;
      i = i + 2;
    } else {
      ++i;
    }
  }
  return pieces;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ';') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

std::string lastWord(const std::string& text) {
  auto w = splitWords(text);
  return w.empty() ? std::string() : w.back();
}

std::string firstWord(const std::string& text) {
  auto w = splitWords(text);
  return w.empty() ? std::string() : w.front();
}

std::optional<std::string> bracketed(const std::string& text, char openCh, char closeCh) {
  size_t open = text.find(openCh);
  if (open == std::string::npos) return std::nullopt;
  auto close = matchingClose(text, open, openCh, closeCh);
  if (!close) return std::nullopt;
  return text.substr(open + 1, *close - open - 1);
}

}  // namespace ovrilla

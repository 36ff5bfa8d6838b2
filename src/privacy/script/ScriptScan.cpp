/*
 * Cuts documents and command texts into names, values, bodies and pieces by looking at single
 * characters, without a grammar. scanParameters and parseObj share one scheme: find an opening,
 * find its end, ask a NameScanner for the name in front and go on behind the end. matchingClose
 * does the nesting for parseObj, cutPieces and bracketed. An opening without its end stops the two
 * list scans, which keep what they have found, but makes cutPieces and bracketed give nullopt.
 */
#include "privacy/script/ScriptScan.h"

namespace ovrilla {

DocumentCut cutDocument(const std::string& document) {
  size_t at = document.find(POPUP_GROUP_MARK);
  if (at == std::string::npos) return {document, {}};
  // The mark stays in the group: "a popup_group b" gives "a " and "popup_group b".
  return {document.substr(0, at), document.substr(at)};
}

std::string scanName(const std::string& text, size_t open) {
  std::optional<size_t> colon;
  // The decrement inside the test lets k reach 0 and still ends the loop; a test for k >= 0 would
  // always hold on an unsigned type.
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

namespace {

// The names in front of a run of opening quotes or braces, met from left to
// right, in one pass over the text: the same names as scanName, which walks
// left from each opening and so would read a long text again for every name.
class NameScanner {
 public:
  explicit NameScanner(const std::string& text) : t_(text) {}

  // open must not lie before the opening of the previous call.
  std::string nameAt(size_t open) {
    // Everything already passed lives on only in the members. In "a: 'x', b:c:'y'" the colon at 9
    // records the separator at 7 and itself as the end; the colon at 11 leaves both as they are,
    // so the name is "b".
    for (; next_ <= open && next_ < t_.size(); ++next_) {
      char c = t_[next_];
      if (c == ':') {
        if (!colonSinceSep_) {
          colonSinceSep_ = true;
          firstColonSinceSep_ = next_;
        }
        haveColon_ = true;
        // Saved at the colon, because a separator behind it must not move the start: in "a: 'x'"
        // the space at 2 follows the colon at 1, and the name is still "a".
        nameEnd_ = firstColonSinceSep_;
        nameHasSep_ = haveSep_;
        nameSep_ = lastSep_;
      } else if (c == ' ' || c == '\t' || c == ',') {
        haveSep_ = true;
        lastSep_ = next_;
        colonSinceSep_ = false;
      }
    }
    // The last colon stays in force for later openings, so in "a:'x' 'y'" both values are named
    // "a".
    if (!haveColon_) return {};
    size_t from = nameHasSep_ ? nameSep_ + 1 : 0;
    return t_.substr(from, nameEnd_ - from);
  }

 private:
  const std::string& t_;
  size_t next_ = 0;
  bool haveSep_ = false;
  size_t lastSep_ = 0;
  bool colonSinceSep_ = false;
  size_t firstColonSinceSep_ = 0;
  // For the last colon met: the separator before it and the leftmost colon
  // after that separator, where its name ends.
  bool haveColon_ = false;
  size_t nameEnd_ = 0;
  bool nameHasSep_ = false;
  size_t nameSep_ = 0;
};

}  // namespace

NamedTexts scanParameters(const std::string& text) {
  NamedTexts out;
  NameScanner names(text);
  size_t pos = 0;
  while (true) {
    size_t open = text.find('\'', pos);
    if (open == std::string::npos) break;
    size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) break;
    out.emplace_back(names.nameAt(open), text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  return out;
}

// The character at open must be openCh, so that depth starts at 1. In "{a{b}c}" it goes 1, 2, 1, 0
// and the result is 6.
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
  NameScanner names(text);
  size_t pos = 0;
  while (true) {
    size_t open = text.find('{', pos);
    if (open == std::string::npos) break;
    auto close = matchingClose(text, open, '{', '}');
    if (!close) break;
    // Inner braces stay in the body untouched.
    out.emplace_back(names.nameAt(open), text.substr(open + 1, *close - open - 1));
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
      // The character behind the closing bracket joins the piece. In "if[a;b];c;" the bracket
      // opens at 2, len is 3 and e is 7, so the piece is "if[a;b];" and the inner ";" cuts
      // nothing.
      size_t e = i + len + 2;
      if (start < n) pieces.push_back(t.substr(start, e - start + 1));
      start = e + 1;
      i = e + 2;
    } else if (t[i] == ';') {
      pieces.push_back(t.substr(start, i - start + 1));
      start = i + 1;
      // The first character of the next piece is not examined, so "a;;b;" gives "a;" and ";b;"
      // instead of a lone ";".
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
      // A moved-from string has an unspecified value, so it is cleared before it is filled again.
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

// A closing character in front of the first opening is ignored, and inner pairs stay in the
// result: "f(a(b)c)d" gives "a(b)c".
std::optional<std::string> bracketed(const std::string& text, char openCh, char closeCh) {
  size_t open = text.find(openCh);
  if (open == std::string::npos) return std::nullopt;
  auto close = matchingClose(text, open, openCh, closeCh);
  if (!close) return std::nullopt;
  return text.substr(open + 1, *close - open - 1);
}

}  // namespace ovrilla

#pragma once
// Splits one line of an art text file (symbol library or contract) into words
// and `key=value` attributes, and converts their values with errors that name
// the file and line. Both readers share it so the two formats quote, comment
// and number things the same way.
//
//   child Fish name=fishMc depth=3 x=100   ->  words {child, Fish}
//                                               attrs {name: fishMc, depth: 3, x: 100}
//
// Words are separated by blanks; "double quotes" keep blanks inside a word
// (escapes \" \\ \n \t); a '#' outside quotes starts a comment.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/art/ArtError.h"

namespace rt::art {

class ArtLine {
 public:
  // Tokenises `text`; throws ArtError for an unterminated quote, a bad escape
  // or an attribute given twice.
  ArtLine(std::string_view text, SourcePos pos);

  const SourcePos& pos() const { return pos_; }
  bool empty() const { return tokens_.empty(); }
  struct Token {
    std::string key;    // for attributes: the part before '='
    std::string value;  // the word, or the part after '=' (quotes removed)
    bool isAttr = false;
    bool quoted = false;  // written in quotes: never an attribute or a flag
    bool isFlag = false;  // a bare word accepted as a flag by expectAttrs
  };
  // Every token in order.
  const std::vector<Token>& tokens() const { return tokens_; }

  // Plain words (neither attributes nor accepted flags), in order.
  std::vector<std::string> words() const;
  // Checks the attributes against the keys this directive accepts; a bare
  // unquoted word listed in `flags` (e.g. "bold") becomes a flag.
  void expectAttrs(const std::vector<std::string_view>& keys, const std::vector<std::string_view>& flags = {});
  std::optional<std::string> attr(std::string_view key) const;
  // The same without a copy: the value, or null when the line has none.
  const std::string* attrValue(std::string_view key) const;
  bool has(std::string_view key) const { return attrValue(key) != nullptr; }
  bool flag(std::string_view name) const;

  [[noreturn]] void fail(const std::string& what) const { throw ArtError(pos_, what); }

  // Value conversions; `what` names the value in the error ("frames").
  int toInt(const std::string& text, std::string_view what) const;
  double toNumber(const std::string& text, std::string_view what) const;
  bool toBool(const std::string& text, std::string_view what) const;
  unsigned toColor(const std::string& text, std::string_view what) const;
  // "3" or "3-20"; both ends inclusive and at least 1.
  std::pair<int, int> toRange(const std::string& text, std::string_view what) const;
  // "100,80"
  std::pair<double, double> toPoint(const std::string& text, std::string_view what) const;

 private:
  std::string quoted(std::string_view text, size_t& i) const;

  std::vector<Token> tokens_;
  SourcePos pos_;
};

// A name as symbols, instances and steps use it: a letter or '_' first, then
// letters, digits and '_'.
bool isIdentifier(std::string_view s);
// Names joined by dots ("panelMc.okBtn").
bool isChildPath(std::string_view s);
// True when s is not empty and every character is a digit (a frame number,
// not a label).
bool isAllDigits(std::string_view s);
// Shows a value in a message: quoted, with control characters escaped and
// long values cut.
std::string quote(std::string_view s);

// Calls fn(line, pos) for every line of `text`; handles LF and CR LF and a
// leading UTF-8 byte-order mark.
template <class F>
void forEachLine(std::string_view text, const std::string& file, F&& fn) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  SourcePos pos{file, 0};
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++pos.line;
    fn(line, static_cast<const SourcePos&>(pos));
  }
}

}  // namespace rt::art

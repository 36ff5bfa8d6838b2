#pragma once
// Walks the words of one script line for the reader. A parse error is thrown
// as ParseError and turned into a FILE:LINE message by the reader, which then
// goes on with the next line.
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/autopilot/Lexer.h"
#include "runtime/autopilot/Script.h"

namespace rt::autopilot {

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ParseCursor {
 public:
  ParseCursor(std::vector<Token> tokens, size_t pos = 0) : tokens_(std::move(tokens)), pos_(pos) {}

  bool atEnd() const { return pos_ >= tokens_.size(); }
  // The next word, or nullptr at the end.
  const Token* peek(size_t ahead = 0) const {
    return pos_ + ahead < tokens_.size() ? &tokens_[pos_ + ahead] : nullptr;
  }
  bool peekIs(const char* w, size_t ahead = 0) const {
    auto* t = peek(ahead);
    return t && t->is(w);
  }
  // Takes the next word; `what` names it in the error when there is none.
  const Token& take(const std::string& what) {
    if (atEnd()) throw ParseError("missing " + what);
    return tokens_[pos_++];
  }
  bool accept(const char* w) {
    if (!peekIs(w)) return false;
    ++pos_;
    return true;
  }
  void expectWord(const char* w, const std::string& after) {
    if (atEnd()) throw ParseError("missing \"" + std::string(w) + "\" after " + after);
    if (!accept(w)) throw ParseError("expected \"" + std::string(w) + "\" after " + after + ", found " + quoted(peek()->text));
  }
  void finish() const {
    if (!atEnd()) throw ParseError("unexpected " + quoted(peek()->text) + " at the end");
  }
  size_t remaining() const { return tokens_.size() - pos_; }

  double number(const std::string& what) {
    const Token& t = take(what);
    auto v = t.quoted ? std::nullopt : parseNumber(t.text);
    if (!v) throw ParseError("bad number " + quoted(t.text) + " for " + what);
    return *v;
  }
  long long whole(const std::string& what, long long lo, long long hi) {
    const Token& t = take(what);
    auto v = t.quoted ? std::nullopt : parseWhole(t.text);
    if (!v || *v < lo || *v > hi)
      throw ParseError("bad " + what + " " + quoted(t.text) + " (a whole number from " + std::to_string(lo) +
                       " to " + std::to_string(hi) + ")");
    return *v;
  }
  std::string path(const std::string& what) {
    const Token& t = take(what);
    if (t.quoted || !isPath(t.text)) throw ParseError(quoted(t.text) + " is not a path");
    return t.text;
  }
  // A word or quoted text, as for names and labels.
  std::string word(const std::string& what) {
    const Token& t = take(what);
    if (t.text.empty()) throw ParseError("empty " + what);
    return t.text;
  }

 private:
  std::vector<Token> tokens_;
  size_t pos_;
};

}  // namespace rt::autopilot

/*
 * Turns the words of a condition into a Condition. The first word picks the form: label, sound,
 * request or "no request" each have their own grammar, and anything else is read as a path
 * followed by an operator or by exists or missing. Each branch walks its words with a ParseCursor
 * and calls finish, so leftover words are an error.
 */
#include "runtime/autopilot/ConditionReader.h"

#include <array>
#include <utility>

#include "runtime/autopilot/ParseCursor.h"

namespace rt::autopilot {
namespace {

bool isOpChar(char c) { return c == '=' || c == '!' || c == '<' || c == '>'; }

const std::array<std::pair<const char*, CompareOp>, 6> kOps{{
    {"==", CompareOp::Equal},
    {"!=", CompareOp::NotEqual},
    {"<", CompareOp::Less},
    {"<=", CompareOp::LessEqual},
    {">", CompareOp::Greater},
    {">=", CompareOp::GreaterEqual},
}};

Condition readLabel(ParseCursor& c) {
  Condition cond;
  cond.kind = Condition::Kind::Label;
  // A path is present only when "is" comes second and a label follows: "label a.b is start" leaves
  // three words here. "label is start" leaves two, so "is" is skipped and the subject stays empty,
  // which stands for the root.
  if (c.remaining() >= 3 && c.peekIs("is", 1)) {
    cond.subject = c.path("clip path");
    c.take("is");
  } else {
    c.accept("is");
  }
  cond.label = c.word("LABEL");
  return cond;
}

Condition readSound(ParseCursor& c) {
  Condition cond;
  cond.subject = c.word("sound NAME");
  cond.negated = c.accept("not");
  if (c.accept("played")) {
    cond.kind = Condition::Kind::SoundPlayed;
  } else if (c.accept("playing")) {
    cond.kind = Condition::Kind::SoundPlaying;
  } else {
    std::string found = c.atEnd() ? "nothing" : quoted(c.peek()->text);
    throw ParseError("expected played, not played, playing or not playing after the sound name, found " + found);
  }
  return cond;
}

Condition readCompare(ParseCursor& c) {
  Condition cond;
  cond.subject = c.path("PATH");
  if (c.accept("exists")) {
    cond.kind = Condition::Kind::Exists;
    return cond;
  }
  if (c.accept("missing")) {
    cond.kind = Condition::Kind::Missing;
    return cond;
  }
  // The reference stays good through the later take, because the cursor only moves its position
  // and does not change its word list.
  const Token& op = c.take("operator after " + cond.subject + " (== != < <= > >=, exists or missing)");
  bool found = false;
  for (auto& [name, value] : kOps) {
    if (op.is(name)) {
      cond.op = value;
      found = true;
    }
  }
  if (!found) throw ParseError("unknown operator " + quoted(op.text) + " (use == != < <= > >=, exists or missing)");
  cond.kind = Condition::Kind::Compare;
  cond.value = readValue(c.take("VALUE after " + op.text));
  return cond;
}

}  // namespace

// The order of the tests decides the type: quoted "5" stays text, 5 becomes a whole number, and
// 5.0 fails parseWhole and becomes a real.
rt::Value readValue(const Token& t) {
  if (t.quoted) return t.text;
  if (t.text == "true") return true;
  if (t.text == "false") return false;
  if (t.text == "null") return {};
  if (auto w = parseWhole(t.text)) return static_cast<int64_t>(*w);
  if (auto d = parseNumber(t.text)) return *d;
  throw ParseError("bad value " + quoted(t.text) + " (use a number, true, false, null or \"text\")");
}

std::vector<Token> splitOperators(const std::vector<Token>& tokens) {
  std::vector<Token> out;
  for (const Token& t : tokens) {
    if (t.quoted) {
      out.push_back(t);
      continue;
    }
    size_t i = 0;
    while (i < t.text.size()) {
      // Each pass takes the longest run of one class, operator signs or other characters, so
      // a.b>=-1 gives a.b, >= and -1. A run such as === stays one word and is later refused as an
      // unknown operator.
      bool op = isOpChar(t.text[i]);
      size_t j = i;
      while (j < t.text.size() && isOpChar(t.text[j]) == op) ++j;
      out.push_back(Token{t.text.substr(i, j - i), false, t.offset + i});
      i = j;
    }
  }
  return out;
}

Condition readCondition(const std::vector<Token>& tokens, std::string text) {
  if (tokens.empty()) throw ParseError("missing condition");
  Condition cond;
  const Token& first = tokens.front();
  if (first.is("label")) {
    ParseCursor c(tokens, 1);
    cond = readLabel(c);
    c.finish();
  } else if (first.is("sound")) {
    ParseCursor c(tokens, 1);
    cond = readSound(c);
    c.finish();
  } else if (first.is("request") || (first.is("no") && tokens.size() > 1 && tokens[1].is("request"))) {
    ParseCursor c(tokens, first.is("no") ? 2 : 1);
    cond.kind = Condition::Kind::Request;
    cond.negated = first.is("no");
    cond.subject = c.word("request TEXT");
    c.finish();
  } else {
    // Only comparisons are split, so a request text such as id=5 stays one word.
    ParseCursor c(splitOperators(tokens));
    cond = readCompare(c);
    c.finish();
  }
  // Set last, because each branch assigns the whole of cond and would wipe an earlier text.
  cond.text = std::move(text);
  return cond;
}

}  // namespace rt::autopilot

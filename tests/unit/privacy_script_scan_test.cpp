// Scanning rules of consent definitions documents and command texts, and the
// value conversions the command language shares with the global values.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "privacy/script/ScriptScan.h"

namespace ovrilla {
namespace {

TEST(PrivacyScriptScan, DocumentIsCutAtTheFirstGroupMark) {
  struct Case {
    const char* doc;
    const char* header;
    const char* group;
  } cases[] = {
      {"a:'1' popup_group{ p:{} }", "a:'1' ", "popup_group{ p:{} }"},
      {"a:'popup_group' popup_group{}", "a:'", "popup_group' popup_group{}"},  // even inside a value
      {"a:'1'", "a:'1'", ""},
      {"popup_group", "", "popup_group"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    DocumentCut cut = cutDocument(c.doc);
    EXPECT_EQ(cut.header, c.header) << c.doc;
    EXPECT_EQ(cut.group, c.group) << c.doc;
  }
}

TEST(PrivacyScriptScan, ParameterNamesFollowTheLeftwardWalk) {
  struct Case {
    const char* text;
    NamedTexts want;
  } cases[] = {
      {"a: 'x'", {{"a", "x"}}},
      {"a:b:'x'", {{"a", "x"}}},
      {"a :'x'", {{"", "x"}}},
      {"x, a:'1',b:'2'\tc:'3'", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      // A line break is no separator: the name reaches back to the last space.
      {"a:'1' \nb:'2'", {{"a", "1"}, {"\nb", "2"}}},
      {"x:' v '\nb:'2'", {{"x", " v "}, {"'\nb", "2"}}},
      // Without a separator the name starts at the beginning of the text.
      {"a:'1'b:'2'", {{"a", "1"}, {"a", "2"}}},
      // No colon at all: the empty name.
      {"'x'", {{"", "x"}}},
      // Values hold anything but a quote; the last unclosed quote is dropped.
      {"t:'{[;\"]}\n' u:'open", {{"t", "{[;\"]}\n"}}},
      // Pairs keep their order and names may repeat.
      {"a:'1' a:'2'", {{"a", "1"}, {"a", "2"}}},
  };
  for (const auto& c : cases) {
    auto got = scanParameters(c.text);
    EXPECT_EQ(got, c.want) << c.text;
  }
}

// Documents are scanned in one pass; the names must be the ones of the
// leftward walk from each opening, whatever stands between the items.
TEST(PrivacyScriptScan, OnePassNamesEqualTheLeftwardWalk) {
  const char alphabet[] = {'a', 'b', ':', ':', '\'', '\'', ' ', ',', '\t', '\n', '{', '}'};
  std::mt19937 rng(5);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1), length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string t;
    for (size_t n = length(rng); n > 0; --n) t += alphabet[pick(rng)];
    std::vector<std::string> walked;
    for (size_t pos = 0;;) {
      size_t open = t.find('\'', pos);
      if (open == std::string::npos) break;
      size_t close = t.find('\'', open + 1);
      if (close == std::string::npos) break;
      walked.push_back(scanName(t, open));
      pos = close + 1;
    }
    auto params = scanParameters(t);
    ASSERT_EQ(params.size(), walked.size()) << t;
    for (size_t k = 0; k < walked.size(); ++k) ASSERT_EQ(params[k].first, walked[k]) << "'" << t << "' item " << k;
    size_t pos = 0;
    for (const auto& [name, body] : parseObj(t)) {
      size_t open = t.find('{', pos);  // the bodies come in order, from the left
      ASSERT_EQ(name, scanName(t, open)) << "'" << t << "'";
      pos = *matchingClose(t, open, '{', '}') + 1;
    }
  }
}

TEST(PrivacyScriptScan, BracedBodiesNestAndIgnoreQuotes) {
  struct Case {
    const char* text;
    NamedTexts want;
  } cases[] = {
      {"p1:{ a:'1' } p2:{b:{c:'2'}}", {{"p1", " a:'1' "}, {"p2", "b:{c:'2'}"}}},
      {"p:{ t:'}' } q:{x}", {{"p", " t:'"}, {"q", "x"}}},  // a brace in a value closes the body
      {"p:{ unclosed", {}},
      {"p:{a} q:{", {{"p", "a"}}},
      {"  {x}", {{"", "x"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseObj(c.text), c.want) << c.text;
  EXPECT_EQ(firstBracedBody("popup_group{ p:{a} } {b}"), std::optional<std::string>(" p:{a} "));
  EXPECT_EQ(firstBracedBody("popup_group"), std::nullopt);
}

TEST(PrivacyScriptScan, CommandTextsAreCutIntoPieces) {
  using Pieces = std::vector<std::string>;
  struct Case {
    const char* text;
    std::optional<Pieces> want;
  } cases[] = {
      {"int_a=1", Pieces{}},
      {"int_a=1; int_b=2", Pieces{"int_a=1;"}},
      {"int_a=1; int_b=2;", Pieces{"int_a=1;", " int_b=2;"}},
      // The character after ";" is never examined as a delimiter.
      {"int_a=1;;int_b=2;", Pieces{"int_a=1;", ";int_b=2;"}},
      {"a=1;b=2;", Pieces{"a=1;", "b=2;"}},
      // A block piece runs through the character after its "]".
      {"if (x) [ a=1; ]; b=2;", Pieces{"if (x) [ a=1; ];", " b=2;"}},
      {"if (x) [ if (y) [ a=1; ]; ]; b=2;", Pieces{"if (x) [ if (y) [ a=1; ]; ];", " b=2;"}},
      // The character after the terminator of a block is skipped too.
      {"[a=1;];x b=2;", Pieces{"[a=1;];", "x b=2;"}},
      {"[a=1;]", Pieces{"[a=1;]"}},
      // The length comes from the first "[" of the piece, the end from the one met.
      {"a [b] [cc];", Pieces{"a [b] ", "[cc];"}},
      {"if (x) [ a=1;", std::nullopt},
      {"", Pieces{}},
  };
  for (const auto& c : cases) EXPECT_EQ(cutPieces(c.text), c.want) << c.text;
}

TEST(PrivacyScriptScan, WordsStopAtSpaceTabAndSemicolon) {
  EXPECT_EQ(splitWords(" a\tb;c  (d) [e]\n"), (std::vector<std::string>{"a", "b", "c", "(d)", "[e]\n"}));
  EXPECT_EQ(lastWord("x y\t"), "y");
  EXPECT_EQ(firstWord(" ;z w"), "z");
  EXPECT_EQ(lastWord(" \t"), "");
  EXPECT_EQ(bracketed("if ((a) == b) [x]", '(', ')'), std::optional<std::string>("(a) == b"));
  EXPECT_EQ(bracketed("if (a", '(', ')'), std::nullopt);
}

}  // namespace
}  // namespace ovrilla

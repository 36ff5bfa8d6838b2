/*
 * Checks that JSON text is parsed, written and read member by member with predictable results and
 * log lines. Parsing turns text into a document or a located error, and a reader over a parsed
 * document then hands out typed values or the caller's default. Log lines are part of the
 * contract, so tests capture them and compare their number before and after a read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/json/Json.h"
#include "runtime/json/Reader.h"

namespace {

using namespace rt::json;

// The sink holds this object's address, so keep it in place and do not copy it. It hears only what
// is logged during its lifetime.
struct LogCapture {
  std::vector<std::string> lines;
  int id = rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); });
  ~LogCapture() { rt::removeLogSink(id); }
  std::string all() const {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
  }
};

TEST(Json, ParseErrorsSayWhere) {
  struct Case {
    std::string text;
    int line, column;
  };
  // Lines and columns count from 1, and columns count characters, not bytes: in the third case é
  // takes two bytes but one column, which puts the closing brace that breaks "tru" at 10, not 11.
  const Case cases[] = {
      {"{\"a\": 1,}", 1, 9},
      {"{\n  \"a\": [1, 2\n}", 3, 1},
      {"{\"é\": tru}", 1, 10},
      {"", 1, 1},
      {"{\"a\": 1} trailing", 1, 12},  // "tra" cannot start any literal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture log;
    ParseError err;
    EXPECT_FALSE(parse(c.text, "[PROMVISTA]", &err));
    EXPECT_EQ(err.line, c.line);
    EXPECT_EQ(err.column, c.column);
    EXPECT_FALSE(err.message.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    std::string start = "[PROMVISTA] JSON error at line " + std::to_string(c.line) + ", column " +
                        std::to_string(c.column) + ": ";
    // Searching backwards from position 0 can match only there, so this is a prefix test.
    EXPECT_EQ(log.lines[0].rfind(start, 0), 0u) << log.lines[0];
  }
}

TEST(Json, ObjectsOnlyWhereAnObjectIsExpected) {
  LogCapture log;
  EXPECT_TRUE(parseObject(R"({"success":true})", "[X]"));
  EXPECT_FALSE(parseObject("[1,2]", "[X]"));
  EXPECT_FALSE(parseObject("\"text\"", "[X]"));
  EXPECT_NE(log.all().find("[X] JSON error: expected an object, got array"), std::string::npos) << log.all();
}

TEST(Json, WritingSurvivesBrokenTextAndRoundTrips) {
  Json doc = {{"title", "Camp \"fire\"\n"}, {"n", 3}, {"list", {1, 2.5, nullptr}}};
  auto back = parse(write(doc), "[X]");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, doc);
  // Invalid UTF-8 from a server must not throw on the way out.
  Json bad = {{"t", std::string("a\xff" "b")}};
  // The stray byte comes out as U+FFFD. The literals are split because "b" would otherwise be read
  // as another hex digit of the escape.
  EXPECT_EQ(write(bad), "{\"t\":\"a\xEF\xBF\xBD" "b\"}");
  EXPECT_EQ(write(Json::object({{"a", 1}}), 2), "{\n  \"a\": 1\n}");
}

TEST(JsonReader, TypedMembersWithDefaultsAndLoggedPaths) {
  auto doc = parse(R"({
    "master_id": "42", "big": 1e300, "half": 2.5, "neg": -7, "whole": 3.0,
    "ok": true, "text": "hi", "num_text": " 5", "huge": 18446744073709551615,
    "moreapps": {"total": 2, "games": [{"title": "A"}, {"title": 5}]}
  })",
                   "[T]");
  ASSERT_TRUE(doc);
  // Created after the parse, so it counts the reader's complaints alone.
  LogCapture log;
  Reader r(*doc, "[PROMVISTA]");
  struct IntCase {
    const char* key;
    int64_t expected;
    bool complains;
  };
  // No valid value here is -1, so that result means the default was used. Text "42" and 3.0
  // convert, while a fraction, a leading space or a number beyond int64_t is refused.
  for (const IntCase& c : {IntCase{"master_id", 42, false}, IntCase{"neg", -7, false}, IntCase{"whole", 3, false},
                           IntCase{"half", -1, true}, IntCase{"big", -1, true}, IntCase{"huge", -1, true},
                           IntCase{"num_text", -1, true}, IntCase{"ok", -1, true}, IntCase{"absent", -1, true}}) {
    size_t before = log.lines.size();
    EXPECT_EQ(r.integer(c.key, -1), c.expected) << c.key;
    EXPECT_EQ(log.lines.size() > before, c.complains) << c.key;
  }
  EXPECT_DOUBLE_EQ(r.real("half"), 2.5);
  EXPECT_DOUBLE_EQ(r.real("master_id"), 42);
  EXPECT_TRUE(r.boolean("ok"));
  EXPECT_FALSE(r.boolean("text", false));
  EXPECT_EQ(r.text("text"), "hi");
  EXPECT_EQ(r.text("master_id", "-"), "42");
  // Numbers are not turned into text, although numeric text is accepted as a number.
  EXPECT_EQ(r.text("neg", "-"), "-");

  std::vector<std::string> titles;
  for (const Reader& g : r.child("moreapps").items("games")) titles.push_back(g.text("title", "?"));
  EXPECT_EQ(titles, (std::vector<std::string>{"A", "?"}));
  EXPECT_NE(log.all().find("[PROMVISTA] answer member 'moreapps.games[1].title' should be text but is number"),
            std::string::npos)
      << log.all();

  // A missing object is logged once, not once per member read from it.
  size_t before = log.lines.size();
  // The lookup itself logs the one line, and reads through the resulting empty reader stay silent.
  Reader none = r.child("banners");
  EXPECT_EQ(none.integer("total", 9), 9);
  EXPECT_TRUE(none.items("games").empty());
  EXPECT_EQ(log.lines.size(), before + 1);
  EXPECT_NE(log.lines.back().find("'banners' is missing"), std::string::npos);
}

}  // namespace

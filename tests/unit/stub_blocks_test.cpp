// The publisher stand-in's building blocks: query reading, safe picture
// paths and the fault table.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "Faults.h"
#include "Query.h"
#include "SafePath.h"

namespace fs = std::filesystem;

namespace {

// Pairs keep their order and their repeats. In "a=1&&b=&c" the empty piece is dropped, while b and
// c both get an empty value. Only complete hex escapes are decoded, so "%zz%4" stays as it is, and
// only the first '=' splits a pair, so y becomes "Ab=".
TEST(StubQuery, ReadsPairsInSendingOrder) {
  struct Case {
    const char* text;
    stub::Params expected;
  };
  const Case cases[] = {
      {"", {}},
      {"&application_id=com.x&os=AND", {{"application_id", "com.x"}, {"os", "AND"}}},
      {"a=1&&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
      {"installed_games=k1%2Ck2&name=Tent+Trail", {{"installed_games", "k1,k2"}, {"name", "Tent Trail"}}},
      {"x=%zz%4&y=%41%62=", {{"x", "%zz%4"}, {"y", "Ab="}}},
      {"id_campaigns=11_101,12_102", {{"id_campaigns", "11_101,12_102"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stub::parseQuery(c.text), c.expected) << c.text;
  }
}

TEST(StubQuery, RepeatedNamesBecomeArraysInTheLog) {
  // A name seen once stays a string and a repeated one becomes an array. "r" comes before "k" in
  // the output, so names keep their sending order instead of being sorted.
  auto json = stub::paramsToJson(stub::parseQuery("r=a&k=1&k=2&k=3"));
  EXPECT_EQ(json.dump(), R"({"r":"a","k":["1","2","3"]})");
  // The first of several values wins. The parsed list is a temporary that lasts until the end of
  // the statement, so the pointer must not be kept beyond it.
  EXPECT_EQ(*stub::findParam(stub::parseQuery("k=1&k=2"), "k"), "1");
  EXPECT_EQ(stub::findParam(stub::parseQuery("k=1"), "r"), nullptr);
}

TEST(StubSafePath, OnlyPlainRelativeNamesPass) {
  struct Case {
    // A std::string rather than a C string, so that the last case keeps its zero byte at index 8
    // and the text after it.
    std::string name;
    bool plain;
  };
  const Case cases[] = {
      {"icon.png", true},
      {"sub/icon.png", true},
      {"..icon.png", true},  // dots inside a name are fine
      {"", false},
      {"/etc/passwd", false},
      {"../data.txt", false},
      {"sub/../../x", false},
      {"sub/..", false},
      {"./icon.png", false},
      {"sub//icon.png", false},
      {"sub\\..\\x", false},
      {std::string("icon.png\0.txt", 12), false},
  };
  for (const auto& c : cases) EXPECT_EQ(stub::isPlainRelativeName(c.name), c.plain) << c.name;
}

TEST(StubSafePath, LinksAndLookalikeFoldersCannotLeaveTheRoot) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("stub_safepath_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "uploads" / "sub");
  // Its path begins with the same text as the root's, so a check that merely compared leading
  // characters would take it for a folder inside.
  fs::create_directories(dir / "uploads2");
  std::ofstream(dir / "secret.txt") << "secret";
  std::ofstream(dir / "uploads" / "in.png") << "png";
  fs::create_symlink(dir / "secret.txt", dir / "uploads" / "out.png");
  fs::create_symlink(dir / "uploads" / "in.png", dir / "uploads" / "sub" / "alias.png");
  fs::create_symlink(dir / "uploads2", dir / "uploads" / "side");

  auto root = dir / "uploads";
  EXPECT_EQ(stub::resolveInside(root, "in.png"), fs::canonical(root / "in.png"));
  // A link is judged by where it leads: this one ends inside the root and is allowed, while
  // out.png below leads outside.
  EXPECT_EQ(stub::resolveInside(root, "sub/alias.png"), fs::canonical(root / "in.png"));
  EXPECT_TRUE(stub::resolveInside(root, "missing.png").has_value());  // answered 404 later
  EXPECT_FALSE(stub::resolveInside(root, "out.png"));
  // The file does not exist, so the linked folder has to be followed even when the last part of
  // the path is missing.
  EXPECT_FALSE(stub::resolveInside(root, "side/anything.png"));
  EXPECT_FALSE(stub::resolveInside(root, "../secret.txt"));
  fs::remove_all(dir);
}

TEST(StubFaults, RejectsMalformedFaultsWithAReason) {
  struct Case {
    const char* json;
    // A piece of the expected message, so the wording around it may change.
    const char* reason;
  };
  const Case cases[] = {
      {"[]", "JSON object"},
      {"{}", "needs one of"},
      {R"({"delay":5})", "unknown field \"delay\""},
      {R"({"status":99})", "between 100 and 599"},
      {R"({"status":"500"})", "must be an integer"},
      {R"({"delay_ms":-1})", "between 0"},
      {R"({"garbage":1})", "true or false"},
      {R"({"no_answer":true,"status":500})", "cannot go with"},
      {R"({"status":500,"times":0})", "\"times\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(stub::parseFault(nlohmann::json::parse(c.json), error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
  }
  std::string error;
  // Two fields that may go together: the answer is delayed by 250 ms and replaced by a 503.
  auto f = stub::parseFault(nlohmann::json::parse(R"({"delay_ms":250,"status":503})"), error);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->delayMs, 250);
  EXPECT_EQ(f->status, 503);
  EXPECT_TRUE(f->replacesAnswer());
}

TEST(StubFaults, MostSpecificKeyWinsAndCountedFaultsRunOut) {
  stub::FaultTable table;
  std::string error;
  ASSERT_TRUE(table.merge(nlohmann::json::parse(R"({
      "*": {"status": 500},
      "promvista/*": {"status": 501},
      "promvista/sendData/*": {"status": 502},
      "promvista/getAuth/index": {"status": 503, "times": 2}
    })"),
                          error))
      << error;
  // Each call uses up one turn of a counted fault, so the order of the checks below matters. 0
  // stands for no fault and cannot be mistaken for a status, as those start at 100.
  auto statusOf = [&](const std::string& route) {
    auto f = table.take(route);
    return f ? f->status : 0;
  };
  EXPECT_EQ(statusOf("promvista/getAuth/index"), 503);
  EXPECT_EQ(statusOf("promvista/sendData/click"), 502);
  EXPECT_EQ(statusOf("promvista/campaign/view"), 501);
  EXPECT_EQ(statusOf("cookie"), 500);
  EXPECT_EQ(statusOf("promvista/getAuth/index"), 503);
  EXPECT_EQ(statusOf("promvista/getAuth/index"), 501);  // its two uses are spent

  ASSERT_TRUE(table.merge(nlohmann::json::parse(R"({"*": null, "promvista/*": null})"), error));
  EXPECT_EQ(statusOf("cookie"), 0);
  EXPECT_EQ(statusOf("promvista/sendData/click"), 502);
}

TEST(StubFaults, ABadEntryLeavesTheTableAsItWas) {
  stub::FaultTable table;
  std::string error;
  ASSERT_TRUE(table.merge(nlohmann::json::parse(R"({"cookie": {"garbage": true}})"), error));
  // Removing "cookie" would be valid alone, but 700 is out of range for "privacy", so the whole
  // merge is refused and "cookie" stays.
  EXPECT_FALSE(table.merge(
      nlohmann::json::parse(R"({"cookie": null, "privacy": {"status": 700}})"), error));
  EXPECT_NE(error.find("route \"privacy\""), std::string::npos) << error;
  EXPECT_EQ(table.toJson().dump(), R"({"cookie":{"garbage":true}})");
  EXPECT_FALSE(table.merge(nlohmann::json::parse("[1]"), error));
}

}  // namespace

// The data-file reader of the text tables: decoding, parsing and the lookup
// with its English reserve, on small hand-made files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "localization/LocData.h"
#include "localization/LocalizationDictionary.h"
#include "runtime/core/Log.h"

namespace ovrilla {
namespace {

// Lifts parse and reserveDictionary into a struct's public section, so the tests can feed text
// straight in without going through a language table.
struct Dictionary : LocalizationDictionary {
  using LocalizationDictionary::parse;
  using LocalizationDictionary::reserveDictionary;
};

struct LogCapture {
  // The sink captures this, so a LogCapture must stay where it was built: a copy or move would
  // leave the sink writing to the old object. Members are built in declaration order, so lines
  // exists before the sink is registered, and the destructor unregisters it before lines is
  // destroyed.
  LogCapture() : id(rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
  ~LogCapture() { rt::removeLogSink(id); }
  bool has(std::string_view part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
  int id;
};

const std::string kBom = "\xEF\xBB\xBF";
// Carries its own CR LF, so a test can append it directly to a body whose last line is already
// ended.
const std::string kEnd = "// end of document DO NOT REMOVE THAT LINE\r\n";
const std::string kPrefix = "[!!!LOCALISATION ERROR!!!] ";

// One file text with the result it must give. An empty logs is a check of its own: parsing must
// then write no line at all.
struct ParseCase {
  const char* name;
  std::string file;
  std::map<std::string, std::string> texts;  // exactly what the dictionary must hold
  std::vector<std::string> logs;             // each must appear (with the prefix)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. It makes a failure show the case name instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, HoldsTheEntriesAndLogsTheFaults) {
  const ParseCase& c = GetParam();
  LogCapture log;
  Dictionary d;
  d.parse(c.file);
  // Copied into a std::map so that one comparison catches missing, surplus and wrong entries
  // alike.
  const std::map<std::string, std::string> held(d.texts().begin(), d.texts().end());
  EXPECT_EQ(held, c.texts);
  for (const std::string& part : c.logs) EXPECT_TRUE(log.has(kPrefix + part)) << part;
  // Only a case without expected logs demands silence. Where some are listed, further lines would
  // not fail the test.
  if (c.logs.empty()) EXPECT_THAT(log.lines, ::testing::IsEmpty());
}

// Line numbers count comment lines too: with "// head" first and KEY second, the line without '='
// is number 3. A line not ended by CR LF still gives up its last character, so "LAST=abc" at the
// end of the file yields "ab". "/x=y" with its CR has 5 characters, enough for an entry, so it is
// the leading slash that gets it skipped.
INSTANTIATE_TEST_SUITE_P(
    LocParser, ParseTest,
    ::testing::Values(
        ParseCase{"WellFormed", kBom + "// comment\r\nIDS_TR_PLAY=Play\r\nIDS_TR_NO=No\r\n" + kEnd,
                  {{"IDS_TR_PLAY", "Play"}, {"IDS_TR_NO", "No"}}, {}},
        ParseCase{"MarkIsNotPartOfTheFirstKey", kBom + "KEY1=a b\r\n" + kEnd, {{"KEY1", "a b"}}, {}},
        // 4 characters with the CR are too short to be an entry; 5 are not.
        ParseCase{"ShortLinesCommentsAndBlankLinesSkipped",
                  kBom + "A=b\r\nAB=c\r\n/x=y\r\n x=yyyy\r\n\r\n\r\n" + kEnd, {{"AB", "c"}}, {}},
        ParseCase{"BackslashIsALineBreak", kBom + "KEY=one\\two\\\r\n" + kEnd, {{"KEY", "one\ntwo\n"}}, {}},
        ParseCase{"TextKeepsLaterEqualsSigns", kBom + "KEY=a=b\r\n" + kEnd, {{"KEY", "a=b"}}, {}},
        ParseCase{"LaterEntryWins", kBom + "KEY=first\r\nKEY=second\r\n" + kEnd, {{"KEY", "second"}}, {}},
        ParseCase{"EmptyTextIsKept", kBom + "KEY=\r\n" + kEnd, {{"KEY", ""}}, {}},
        ParseCase{"LineWithoutEqualsIsCountedFromOne",
                  kBom + "// head\r\nKEY=ok\r\nno equals here\r\nNEXT=fine\r\n" + kEnd,
                  {{"KEY", "ok"}, {"NEXT", "fine"}},
                  {"sign '=' not exist in line:3"}},
        // Without the marker and without a final line end the last entry
        // loses a real character; both are reported.
        ParseCase{"MissingEndMarker", kBom + "KEY=ok\r\nLAST=abc", {{"KEY", "ok"}, {"LAST", "ab"}},
                  {"end-marker line", "line 2 does not end with CR LF"}},
        ParseCase{"LfLineEndsLoseARealCharacter", kBom + "KEY=abc\nOTHER=xyz\r\n" + kEnd,
                  {{"KEY", "ab"}, {"OTHER", "xyz"}}, {"line 1 does not end with CR LF"}},
        // The dropped character is a whole code point, never half of one.
        ParseCase{"DroppedCharacterIsWhole", kBom + "KEY=añ\n" + kEnd, {{"KEY", "a"}},
                  {"line 1 does not end with CR LF"}},
        ParseCase{"MarkerFollowedByBlankLinesStillCounts", kBom + "KEY=ok\r\n" + kEnd + "\r\n\r\n",
                  {{"KEY", "ok"}}, {}},
        ParseCase{"EmptyFile", "", {}, {"end-marker line"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocParser, ParsingReplacesTheWholeDictionary) {
  Dictionary d;
  d.parse(kBom + "OLD=old\r\nBOTH=old\r\n" + kEnd);
  d.parse(kBom + "BOTH=new\r\n" + kEnd);
  // The size shows that OLD went away with the first file; looking at BOTH alone would also pass
  // if the second parse merged into the first.
  EXPECT_EQ(d.texts().size(), 1u);
  EXPECT_EQ(d.texts().at("BOTH"), "new");
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
  std::vector<std::string> logs;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTextAndLogsFaults) {
  const DecodeCase& c = GetParam();
  LogCapture log;
  // The file name passed here must reappear in each fault line, between the common prefix and the
  // message.
  EXPECT_EQ(decodeLocData(c.bytes, "T_XX.txt"), c.text);
  for (const std::string& part : c.logs) EXPECT_TRUE(log.has(kPrefix + "T_XX.txt: " + part)) << part;
  // The exact count makes surplus lines fail as well, so a case with no logs demands a silent
  // decode.
  EXPECT_EQ(log.lines.size(), c.logs.size());
}

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

// Each bad byte becomes one U+FFFD, so the three bytes of a surrogate give three. Reported offsets
// start at 0 after the mark: in "K=a\xFF" the bad byte is number 3, not 6. The literal is split
// after \xFF because the following b is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    LocDecode, DecodeTest,
    ::testing::Values(DecodeCase{"MarkIsRemoved", kBom + "K=é\r\n", "K=é\r\n", {}},
                      DecodeCase{"NoMark", "K=é\r\n", "K=é\r\n", {"no byte-order mark"}},
                      DecodeCase{"BadLeadByte", kBom + "K=a\xFF" "b\r\n", "K=a" + kBad + "b\r\n",
                                 {"broken UTF-8, 1 bad byte(s), the first at byte 3"}},
                      DecodeCase{"TruncatedAtEnd", kBom + "K=\xE2\x82", "K=" + kBad + kBad,
                                 {"broken UTF-8, 2 bad byte(s), the first at byte 2"}},
                      DecodeCase{"Overlong", kBom + "K=\xC0\xAF", "K=" + kBad + kBad, {"broken UTF-8"}},
                      DecodeCase{"Surrogate", kBom + "\xED\xA0\x80", kBad + kBad + kBad, {"broken UTF-8"}},
                      DecodeCase{"BeyondUnicode", kBom + "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad,
                                 {"broken UTF-8"}},
                      DecodeCase{"FourByteCharacterKept", kBom + "K=\xF0\x9F\x90\x9F", "K=\xF0\x9F\x90\x9F", {}},
                      DecodeCase{"BothFaults", "K=\x80", "K=" + kBad, {"no byte-order mark", "broken UTF-8"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocParser, BrokenFileStillYieldsItsGoodEntries) {
  LogCapture log;
  Dictionary d;
  // Combines four faults: no mark, a lead byte followed by '(' instead of a continuation byte, a
  // line without '=', and no end marker. The '(' survives because only the \xC3 is replaced. LAST
  // keeps all of "end" since its line does end with CR LF.
  d.parse(decodeLocData("GOOD=yes\r\nBAD=a\xC3(\r\nnothing\r\nLAST=end\r\n", "T_XX.txt"));
  EXPECT_EQ(d.texts().at("GOOD"), "yes");
  EXPECT_EQ(d.texts().at("BAD"), "a" + kBad + "(");
  EXPECT_EQ(d.texts().at("LAST"), "end");
  EXPECT_TRUE(log.has("no byte-order mark"));
  EXPECT_TRUE(log.has("broken UTF-8"));
  EXPECT_TRUE(log.has("sign '=' not exist in line:3"));
  EXPECT_TRUE(log.has("end-marker line"));
}

// In expected, nullopt means that the key was found nowhere, while "" means that it exists with an
// empty text.
struct LookupCase {
  const char* name;
  std::string current;                 // entries of the current file
  std::optional<std::string> reserve;  // entries of the reserve, none = no reserve
  std::optional<std::string> expected;
  size_t absentLines;                  // "::getTxt text is absent" lines written
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, FallsBackToTheReserve) {
  const LookupCase& c = GetParam();
  Dictionary d;
  d.parse(kBom + c.current + kEnd);
  if (c.reserve) d.reserveDictionary(kBom + *c.reserve + kEnd);
  // Capturing starts after both files are read, so only lines written by getTxt are compared.
  LogCapture log;
  EXPECT_EQ(d.getTxt("IDS_TR_KEY"), c.expected);
  EXPECT_EQ(log.lines, std::vector<std::string>(c.absentLines, kPrefix + "::getTxt text is absent: IDS_TR_KEY"));
}

// Each dictionary that is asked and has no text, or an empty one, writes one line. MissingInBoth
// therefore logs two, one for the current file and one for the reserve, and MissingWithoutReserve
// logs one.
INSTANTIATE_TEST_SUITE_P(
    LocLookup, LookupTest,
    ::testing::Values(LookupCase{"Present", "IDS_TR_KEY=Hallo\r\n", "IDS_TR_KEY=Hello\r\n", "Hallo", 0},
                      LookupCase{"MissingTakesReserve", "IDS_TR_OTHER=x\r\n", "IDS_TR_KEY=Hello\r\n", "Hello", 1},
                      LookupCase{"EmptyTakesReserve", "IDS_TR_KEY=\r\n", "IDS_TR_KEY=Hello\r\n", "Hello", 1},
                      LookupCase{"MissingInBoth", "", "IDS_TR_OTHER=x\r\n", std::nullopt, 2},
                      LookupCase{"EmptyInBoth", "IDS_TR_KEY=\r\n", "IDS_TR_KEY=\r\n", "", 2},
                      LookupCase{"EmptyWithoutReserve", "IDS_TR_KEY=\r\n", std::nullopt, "", 1},
                      LookupCase{"MissingWithoutReserve", "", std::nullopt, std::nullopt, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocLookup, ReserveIsRefilledNotDuplicated) {
  Dictionary d;
  d.reserveDictionary(kBom + "IDS_TR_KEY=first\r\n" + kEnd);
  d.reserveDictionary(kBom + "IDS_TR_KEY=second\r\n" + kEnd);
  // The current dictionary was never filled, so the answer can only come from the reserve, and it
  // must be that of the second call.
  EXPECT_EQ(d.getTxt("IDS_TR_KEY"), "second");
}

}  // namespace
}  // namespace ovrilla

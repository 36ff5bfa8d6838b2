// The overlay's own text placement: case modes and a key the table lacks.
#include <gtest/gtest.h>

#include <string>

#include "localization/LocalizationDictionary.h"
#include "runtime/text/TextField.h"
#include "shell/leave/LeaveTexts.h"

namespace ovrilla {
namespace {

// Each row gives the text, the mode and the exact result. An unknown mode behaves like caseNo and
// leaves the text as it is.
TEST(LeaveTexts, CaseModes) {
  struct Case {
    const char* text;
    const char* mode;
    const char* expected;
  };
  // Leading spaces are skipped when looking for the first letter, but a line break or hyphen
  // starts no word: "a-b c\nd" raises only a and c. The accented and Cyrillic rows take several
  // bytes per letter in UTF-8, so changing case byte by byte would fail them.
  const Case cases[] = {
      {"exit the game?", "caseUp", "EXIT THE GAME?"},
      {"Oui, AU REVOIR", "caseLow", "oui, au revoir"},
      {"yes", "caseNo", "yes"},
      {"yes", "somethingElse", "yes"},
      {"  exit the game", "caseUpFirst", "  Exit the game"},
      {"\nexit the game", "caseUpFirst", "\nexit the game"},  // a line break is no word start
      {"exit tHE game", "caseUpFirstAll", "Exit THE Game"},  // nothing is lowered
      {"a-b c\nd", "caseUpFirstAll", "A-b C\nd"},
      {"ñandú élan", "caseUp", "ÑANDÚ ÉLAN"},
      {"ÇA VA", "caseLow", "ça va"},
      {"über alles", "caseUpFirst", "Über alles"},
      {"выйти из игры", "caseUpFirst", "Выйти из игры"},
      {"", "caseUp", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(applyCaseMode(c.text, c.mode), c.expected) << c.text << " " << c.mode;
}

class OneTable : public LocalizationDictionary {
 public:
  // Fills the table from text in memory, so the test needs no file.
  explicit OneTable(std::string_view text) { parse(text); }
};

TEST(LeaveTexts, PlacesTheTableTextOrMarksTheMissingKey) {
  // The lines end in a carriage return and line feed, neither of which may end up in the placed
  // text.
  OneTable table("IDS_TR_EXIT_THE_GAME=exit the game?\r\n// end of document DO NOT REMOVE THAT LINE\r\n");
  rt::TextField field;
  placeTableText(field, table, "IDS_TR_EXIT_THE_GAME", "caseUpFirst");
  EXPECT_EQ(field.text(), "Exit the game?");
  // The case mode applies to the marker as well, so the lower-case "no" in the key comes out as
  // "NO".
  placeTableText(field, table, "IDS_TR_no", "caseUp");
  EXPECT_EQ(field.text(), "!!!IDS_TR_NO!!!");
}

}  // namespace
}  // namespace ovrilla

// Case modes as the leave overlay's texts use them.
#include <gtest/gtest.h>

#include <string>

#include "localization/TextCase.h"

namespace ovrilla {
namespace {

TEST(TextCaseModes, AsTheOverlayUsesThem) {
  struct Case {
    const char* text;
    const char* mode;
    const char* expected;
  };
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

}  // namespace
}  // namespace ovrilla

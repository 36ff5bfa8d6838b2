// Case modes of placed texts: the plain per-character Unicode mapping in every
// script, and words started by spaces only.
#include <gtest/gtest.h>

#include <string>

#include "localization/TextCase.h"

namespace ovrilla {
namespace {

struct CaseCase {
  const char* mode;
  const char* text;
  const char* expected;
};

class LocPlacementCase : public ::testing::TestWithParam<CaseCase> {};

TEST_P(LocPlacementCase, MapsTheText) {
  const CaseCase& c = GetParam();
  EXPECT_EQ(applyCaseMode(c.text, c.mode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LocPlacementCase,
    ::testing::Values(CaseCase{"caseUp", "well done!", "WELL DONE!"}, CaseCase{"caseUp", "молодец, ёж", "МОЛОДЕЦ, ЁЖ"},
                      CaseCase{"caseUp", "très bien çà", "TRÈS BIEN ÇÀ"},
                      // One character stays one character: no "SS" for the sharp s, no
                      // dotted capital for the Turkish i.
                      CaseCase{"caseUp", "straße", "STRAßE"}, CaseCase{"caseUp", "istanbul ılık", "ISTANBUL ILIK"},
                      CaseCase{"caseUp", "أحسنت جدا", "أحسنت جدا"}, CaseCase{"caseUp", "เก่งมาก", "เก่งมาก"},
                      CaseCase{"caseUp", "よくできました", "よくできました"},
                      CaseCase{"caseLow", "WELL DONE!", "well done!"},
                      CaseCase{"caseLow", "ΟΔΟΣ ΜΙΑ", "οδοσ μια"},  // no final-sigma rule
                      CaseCase{"caseLow", "İSTANBUL", "istanbul"}, CaseCase{"caseLow", "ЁЛКА И ЁЖ", "ёлка и ёж"},
                      CaseCase{"caseUpFirstAll", "play  the game", "Play  The Game"},
                      CaseCase{"caseUpFirstAll", "mIXED cASE", "MIXED CASE"},  // nothing lowered
                      CaseCase{"caseUpFirstAll", "well-done,friend\nnext line", "Well-done,friend\nnext Line"},
                      CaseCase{"caseUpFirstAll", "élan ñu ёлка", "Élan Ñu Ёлка"}, CaseCase{"caseUpFirstAll", "", ""},
                      CaseCase{"caseUpFirst", "play the game", "Play the game"},
                      CaseCase{"caseUpFirst", "   play the game", "   Play the game"},
                      CaseCase{"caseUpFirst", "\nplay the game", "\nplay the game"},  // the break is the first word
                      CaseCase{"caseUpFirst", "ölçü birimi", "Ölçü birimi"}, CaseCase{"caseNo", "MiXeD ëü", "MiXeD ëü"},
                      CaseCase{"CaseUp", "unknown mode", "unknown mode"}, CaseCase{"", "no mode", "no mode"},
                      CaseCase{"caseUp", "bad \xFF utf-8", "bad \xFF utf-8"}));

}  // namespace
}  // namespace ovrilla

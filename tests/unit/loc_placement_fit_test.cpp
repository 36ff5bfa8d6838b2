// Placing texts into the art's text fields: the fit that shrinks one point at
// a time, the line count that breaks at spaces (and never inside a shaped
// cluster), start sizes and language size corrections, the width factor of
// squeezed fields, recentring, and the lists of placed fields that a change
// of language re-places.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "localization/LanguageEngine.h"
#include "localization/LocStore.h"
#include "localization/TextFitting.h"
#include "runtime/core/Log.h"
#include "runtime/display/Container.h"
#include "runtime/text/TextField.h"

namespace ovrilla {
namespace {

using Texts = std::map<std::string, std::string>;

// A table of a few languages, each given as its code and its texts.
class PlacementTable : public LanguageEngine {
 public:
  // Writes every language as a complete text file in memory and passes it to addLanguage, with the
  // code reused for the icon label and for both arguments after it. The first language is then
  // made current, unless choose is false, which leaves the table without a language.
  explicit PlacementTable(const std::vector<std::pair<std::string, Texts>>& languages, bool choose = true) {
    for (const auto& [code, texts] : languages) {
      // A file is the byte-order mark, one key=text line per entry with CRLF, and the end-marker
      // line. An empty map gives a file without texts, which is enough for tests that hand plain
      // text to writeInArea.
      std::string file = "\xEF\xBB\xBF";
      for (const auto& [key, text] : texts) file += key + "=" + text + "\r\n";
      file += "// end of document DO NOT REMOVE THAT LINE\r\n";
      addLanguage(file, "icon_" + code, code, code);
    }
    // Both parameters hide members of the same name, so the list of loaded languages has to be
    // reached through this->, and the change goes straight to changeFunction() instead of through
    // choose(code).
    if (choose) changeFunction()(this->languages().front());
  }
  // Makes the first language with this short code current, which also places the remembered fields
  // again. An unknown code fails the test but does not stop it, so later expectations still run
  // against the old language.
  void choose(const std::string& code) {
    for (const LocLanguage& language : languages()) {
      if (language.short_ == code) return changeFunction()(language);
    }
    ADD_FAILURE() << "no language " << code;
  }
  using TextPlacement::removeTextFieldFromRedrawList;
};

// The size goes into the default format before any text is set, so a placement that starts from
// the field's own size has something to read.
rt::TextFieldPtr makeField(double width, double height, double size, double y = 0) {
  auto field = std::make_shared<rt::TextField>();
  rt::TextFormat format;
  format.size = size;
  field->setDefaultTextFormat(format);
  field->setWidth(width);
  field->setHeight(height);
  field->setY(y);
  return field;
}

// A format without a size gives -1, which no expected size in these tests equals.
double sizeOf(const rt::TextField& field) { return field.getTextFormat().size.value_or(-1); }

// Undoes line breaks. If the result equals the original text, each break took the place of exactly
// one space and no character was lost or added.
std::string joined(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Whether `text` fits the field on one line at `size`, measured on the field
// itself as the fit measures: whole-number box, 5 points to spare.
bool fitsOnOneLine(rt::TextField& field, const std::string& text, int size, double factor) {
  // The box is cut to whole numbers before the 5 points are taken off, so a width of 150.9 offers
  // 145 and not 145.9.
  const int width = static_cast<int>(field.width()), height = static_cast<int>(field.height());
  rt::TextFormat format;
  format.size = size;
  format.bold = true;
  field.setText(text);
  field.setTextFormat(format);
  const double measured = field.textWidth() * factor;
  // The first test compares the cut text width with the uncut field width, the others use the cut
  // box. In a field 150 wide a scaled text width of 145 passes and 145.5 does not.
  return static_cast<int>(measured) <= field.width() && measured + 5 <= width && field.textHeight() + 5 <= height;
}

// The sink keeps a pointer to this object, so a capture has to stay where it was built. lines is
// declared before id and therefore exists before the sink is registered.
struct LogCapture {
  LogCapture() : id(rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
  // The sink is removed while lines is still alive, because members are destroyed after the
  // destructor body.
  ~LogCapture() { rt::removeLogSink(id); }
  std::vector<std::string> lines;
  int id;
};

// Each test gets an empty store of its own, so a language chosen in one test cannot become the
// start language of the next.
class LocPlacement : public ::testing::Test {
 protected:
  void SetUp() override { setSharedLocStore(std::make_shared<MemoryLocStore>()); }
  void TearDown() override { setSharedLocStore(nullptr); }
};

// --- shrinking -------------------------------------------------------------

struct ShrinkCase {
  // Used as the test's name suffix, so it must be unique in its list and made of letters, digits
  // or underscores.
  const char* script;
  const char* text;
  double width, height, size;
};

// The fixture already derives from ::testing::Test. WithParamInterface adds the parameter alone,
// where TestWithParam would bring in a second Test base.
class LocPlacementShrink : public LocPlacement, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(LocPlacementShrink, EndsAtTheLargestSizeThatFits) {
  const ShrinkCase& c = GetParam();
  PlacementTable table({{"EN", Texts{}}});
  auto field = makeField(c.width, c.height, c.size);
  table.writeInArea(field, c.text, 1, -1, false);

  // Read before the checks below, since fitsOnOneLine writes its own text and format into the
  // field. Fitting at this size and not at one point more proves that the shrinking stopped at the
  // first size that fits.
  const int fitted = static_cast<int>(sizeOf(*field));
  EXPECT_LT(fitted, c.size) << "the text needed shrinking";
  EXPECT_EQ(field->text(), c.text);
  EXPECT_TRUE(field->getTextFormat().bold.value_or(false));
  EXPECT_TRUE(fitsOnOneLine(*field, c.text, fitted, 1.0));
  EXPECT_FALSE(fitsOnOneLine(*field, c.text, fitted + 1, 1.0)) << "shrank one point too far";
}

// LatinByHeight is the case for the height limit: its box is 400 wide but only 30 high, which
// leaves 25 for the text. The other boxes are 80 high and at most 150 wide, so there the width is
// the tight side.
INSTANTIATE_TEST_SUITE_P(
    Scripts, LocPlacementShrink,
    ::testing::Values(ShrinkCase{"Latin", "Well done!", 150, 80, 40}, ShrinkCase{"LatinByHeight", "Yes", 400, 30, 40},
                      ShrinkCase{"Cyrillic", "Молодец!", 140, 80, 40}, ShrinkCase{"Arabic", "أحسنت!", 90, 80, 50},
                      ShrinkCase{"Thai", "เก่งมาก", 100, 80, 50}, ShrinkCase{"Devanagari", "शाबाश", 90, 80, 50},
                      ShrinkCase{"Japanese", "よくできました", 150, 80, 40}),
    [](const auto& info) { return std::string(info.param.script); });

// startSize chooses the path as well as the size: 0 places a key with locText, -1 makes
// writeInArea start from the field's own size, and other values are passed on as they are.
struct StartCase {
  const char* name;
  const char* language;
  int startSize;  // 0: through locText
  int expected;   // the field's own size is 20
};

class LocPlacementStart : public LocPlacement, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LocPlacementStart, FirstTrialAndSizeCorrection) {
  const StartCase& c = GetParam();
  // The text is the same in all five languages, so a difference in the final size can come from
  // the language alone.
  PlacementTable table({{"EN", {{"IDS_TR_OK", "OK"}}},
                        {"SV", {{"IDS_TR_OK", "OK"}}},
                        {"FR", {{"IDS_TR_OK", "OK"}}},
                        {"PL", {{"IDS_TR_OK", "OK"}}},
                        {"RU", {{"IDS_TR_OK", "OK"}}}});
  table.choose(c.language);
  auto field = makeField(1000, 300, 20);  // everything fits at the first trial
  if (c.startSize == 0) {
    table.locText(field, "IDS_TR_OK");
  } else {
    table.writeInArea(field, "OK", 1, c.startSize);
  }
  EXPECT_EQ(sizeOf(*field), c.expected);
  EXPECT_TRUE(field->getTextFormat().bold.value_or(false));
}

// A key starts at 20 + 1 = 21. Swedish takes off two points (21 to 19 for the key, 20 to 18 for
// the own size), French and Polish one (21 to 20, 12 to 11), English and Russian none. A start
// size of -5 does not mean the own size and ends at 29.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LocPlacementStart,
    ::testing::Values(StartCase{"KeyOnePointAbove", "EN", 0, 21}, StartCase{"OwnSize", "EN", -1, 20},
                      StartCase{"GivenSize", "EN", 12, 12}, StartCase{"NegativeBecomesThirty", "EN", -5, 29},
                      StartCase{"SwedishKey", "SV", 0, 19}, StartCase{"SwedishOwnSize", "SV", -1, 18},
                      StartCase{"FrenchKey", "FR", 0, 20}, StartCase{"PolishGivenSize", "PL", 12, 11},
                      StartCase{"RussianUncorrected", "RU", 0, 21}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocPlacement, GivesUpAfterAHundredTrialsWithTheTextUnbroken) {
  PlacementTable table({{"EN", Texts{}}});
  struct Case {
    const char* text;
    double width, height;
  };
  // The first text fails by height, as a box 10 high leaves 5 for the text, and the second by
  // width, as a box 40 wide leaves 35. From 150 down to 51 is exactly 100 trials, so the last size
  // tried stays although it does not fit and is larger than the field's own 20.
  for (const Case& c : {Case{"Hello big world", 300, 10}, Case{"Supercalifragilistic", 40, 400}}) {
    auto field = makeField(c.width, c.height, 20);
    table.writeInArea(field, c.text, 1, 150);  // tries 150 down to 51
    EXPECT_EQ(sizeOf(*field), 51) << c.text;
    EXPECT_EQ(field->text(), c.text);
  }
}

// --- line breaking ---------------------------------------------------------

struct BreakCase {
  const char* script;
  const char* text;
  double width;
};

class LocPlacementBreak : public LocPlacement, public ::testing::WithParamInterface<BreakCase> {};

// The height of 400 leaves room for several lines at size 30, so the width is what forces the
// breaks.
TEST_P(LocPlacementBreak, BreaksAtSpacesOnly) {
  const BreakCase& c = GetParam();
  PlacementTable table({{"EN", Texts{}}});
  auto field = makeField(c.width, 400, 30);
  table.writeInArea(field, c.text, 3, -1, false);

  const std::string shown = field->text();
  const auto breaks = std::count(shown.begin(), shown.end(), '\n');
  EXPECT_GE(breaks, 1) << "the text should have needed more than one line";
  // At most three lines were allowed, which means at most two line breaks.
  EXPECT_LE(breaks, 2);
  EXPECT_EQ(joined(shown), c.text) << "a break may only replace a space";
  EXPECT_LE(field->textWidth() + 5, static_cast<int>(field->width()));
}

// The last text is written as two adjacent literals because e and f are hex digits: in one literal
// they would be read as part of the \x81 escape.
INSTANTIATE_TEST_SUITE_P(Scripts, LocPlacementBreak,
                         ::testing::Values(BreakCase{"Latin", "Tap here to resume the game", 200},
                                           BreakCase{"Cyrillic", "Нажмите здесь чтобы продолжить", 220},
                                           BreakCase{"Arabic", "اضغط هنا لمتابعة اللعبة الآن", 160},
                                           BreakCase{"Thai", "แตะที่นี่ เพื่อเล่นเกม ต่อไป", 160},
                                           BreakCase{"Devanagari", "खेल जारी रखने के लिए यहां टैप करें", 200},
                                           // A space that carries a combining mark is no place to break.
                                           BreakCase{"SpaceWithMark",
                                                     "abc d\xCC\x81"
                                                     "ef ghij klm",
                                                     110}),
                         [](const auto& info) { return std::string(info.param.script); });

// Two equal fields get the same text and differ only in the line limit. With one line the whole
// text has to go into 145 points, with two only the longer word has to, so the second field can
// keep a larger size.
TEST_F(LocPlacement, MostLinesDecidesBetweenBreakingAndShrinking) {
  PlacementTable table({{"EN", Texts{}}});
  auto oneLine = makeField(150, 200, 40);
  auto twoLines = makeField(150, 200, 40);
  table.writeInArea(oneLine, "Hello world", 1, -1, false);
  table.writeInArea(twoLines, "Hello world", 2, -1, false);
  EXPECT_EQ(oneLine->text(), "Hello world");
  EXPECT_EQ(twoLines->text(), "Hello\nworld");
  EXPECT_GT(sizeOf(*twoLines), sizeOf(*oneLine));
}

// A text without spaces can only shrink; the count stops where the first
// line overflows, and that place is never inside a cluster.
TEST_F(LocPlacement, ForcedBreakShrinksAndKeepsClustersWhole) {
  // The samples hold Thai vowel signs, Devanagari conjuncts and Arabic vowel marks, where a cut
  // between two characters can split a cluster. The Latin word is the plain case, in which any
  // character boundary will do.
  const char* texts[] = {"สวัสดีครับเพื่อนๆที่รัก", "विद्यार्थीक्षत्रियस्वास्थ्यराष्ट्र", "مَرْحَبًابِكُمْيَاأَصْدِقَائِي", "Supercalifragilistic"};
  for (const char* text : texts) {
    // Every width puts the overflow somewhere else in the text.
    for (double width = 30; width <= 150; width += 4) {
      const std::string original = text;
      auto field = makeField(width, 200, 30);
      rt::TextFormat format;
      format.size = 30;
      field->setText(original);
      // countLines works on the field itself and leaves in it the text up to the overflow, which
      // is read back below. A count above the penalty, and not just above 1, tells a forced break
      // from one at a space.
      const int count = textfit::countLines(*field, format, 1.0);
      EXPECT_GT(count, textfit::FORCED_BREAK_PENALTY) << original;

      const std::string prefix = field->text();
      // These checks must end the test on failure. An empty prefix has no last character to look
      // at, and a prefix as long as the text has no next one.
      ASSERT_FALSE(prefix.empty());
      ASSERT_LT(prefix.size(), original.size()) << original;
      ASSERT_EQ(original.compare(0, prefix.size(), prefix), 0) << "not a prefix: " << prefix;
      // The cut is judged by its two neighbours: next is the first character left out, last is the
      // final one kept.
      const gunichar next = g_utf8_get_char(original.c_str() + prefix.size());
      const gunichar last = g_utf8_get_char(g_utf8_find_prev_char(prefix.c_str(), prefix.c_str() + prefix.size()));
      EXPECT_FALSE(g_unichar_ismark(next)) << "cut before a mark in " << prefix;
      // Combining class 9 is the Unicode class of viramas, the signs that join a consonant to the
      // following one. A cut right after one would tear the conjunct, even though the next
      // character is not a mark. The check below does the same for the zero-width joiner, U+200D.
      EXPECT_NE(g_unichar_combining_class(last), 9) << "cut inside a conjunct in " << prefix;
      EXPECT_NE(next, 0x200Du) << prefix;
    }
  }
}

// --- width factor and recentring -------------------------------------------

struct SqueezeCase {
  // The scales and the rotation belong to the parent, except fieldScaleX, so a case can squeeze
  // the field from either level.
  double parentScaleX, parentScaleY, fieldScaleX, rotation;
  double factor;
};

class LocPlacementSqueeze : public LocPlacement, public ::testing::WithParamInterface<SqueezeCase> {};

TEST_P(LocPlacementSqueeze, WidthFactorFollowsTheFullTransform) {
  const SqueezeCase& c = GetParam();
  PlacementTable table({{"EN", Texts{}}});
  auto parent = std::make_shared<rt::Container>();
  parent->setScaleX(c.parentScaleX);
  parent->setScaleY(c.parentScaleY);
  parent->setRotation(c.rotation);
  auto field = makeField(200, 80, 40);
  field->setScaleX(c.fieldScaleX);
  // The field has to be in its parent before the factor is read, otherwise the parent's scale and
  // rotation would not count.
  parent->addChild(field);

  EXPECT_DOUBLE_EQ(textfit::widthFactor(*field), c.factor);
  const std::string text = "Well done, friend";
  table.writeInArea(field, text, 1, -1, false);
  // The table reports the factor it worked with in the last placement, which must match the one
  // computed directly from the field.
  EXPECT_DOUBLE_EQ(table.widthFactor(), c.factor);
  const int fitted = static_cast<int>(sizeOf(*field));
  // The factor makes the text count as wider than it measures. At 1.1 a box 200 wide, with 195
  // usable, takes a measured width of up to about 177.
  EXPECT_TRUE(fitsOnOneLine(*field, text, fitted, c.factor));
  EXPECT_FALSE(fitsOnOneLine(*field, text, fitted + 1, c.factor));
}

// What counts is horizontal scale against vertical: 1 / 1.25 and 0.4 / 0.5 both give 0.8 and so
// 1.1, while 1 / 0.8 is a stretch and gives 1.0. The case turned by 90 degrees shows that scales
// are taken as lengths, since the plain x entry of its matrix would be about 0. Ratios 0.75 and
// 0.8 give 1.1 but 0.7 and 0.78 give 1.0, so the values cannot be merged into one range.
INSTANTIATE_TEST_SUITE_P(Transforms, LocPlacementSqueeze,
                         ::testing::Values(SqueezeCase{1, 1, 1, 0, 1.0}, SqueezeCase{0.8, 1, 1, 0, 1.1},
                                           SqueezeCase{1, 1, 0.75, 0, 1.1}, SqueezeCase{0.7, 1, 1, 0, 1.0},
                                           SqueezeCase{1, 1.25, 1, 0, 1.1}, SqueezeCase{0.4, 0.5, 1, 0, 1.1},
                                           SqueezeCase{0.8, 1, 1, 90, 1.1}, SqueezeCase{1, 0.8, 1, 0, 1.0},
                                           SqueezeCase{1, 1, 0.78, 0, 1.0}));

struct CentreCase {
  double y, height, fieldScaleX;
};

class LocPlacementCentre : public LocPlacement, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(LocPlacementCentre, KeepsTheTextOnTheFirstCentre) {
  const CentreCase& c = GetParam();
  PlacementTable table(
      {{"EN", {{"IDS_TR_A", "Tap here to resume the game"}}}, {"DE", {{"IDS_TR_A", "Tippe hier um weiterzuspielen"}}}});
  auto field = makeField(180, c.height, 30, c.y);
  field->setScaleX(c.fieldScaleX);
  // Taken before the first placement moves the field. The cast drops the fraction, which is the
  // centre that locText is expected to remember.
  const int centre = static_cast<int>(c.y + field->height() / 2);
  const double ratio = c.fieldScaleX;
  // Computed anew at each call, because the text height changes with language and size. With
  // centre 130, ratio 1 and a text 40 high the top is -2 + 130 - 20 = 108.
  auto expectedTop = [&] { return -2 + centre - field->textHeight() * ratio / 2; };

  table.locText(field, "IDS_TR_A");
  EXPECT_DOUBLE_EQ(field->y(), expectedTop());
  // Going back and forth shows that the centre does not drift: each placement must use the
  // remembered centre and not the y left by the one before.
  for (const char* language : {"DE", "EN", "DE"}) {
    table.choose(language);
    EXPECT_DOUBLE_EQ(field->y(), expectedTop()) << language;
  }

  // With the last argument false the field is fitted but not recentred, so its y stays exactly as
  // given.
  auto still = makeField(180, c.height, 30, c.y);
  table.locText(still, "IDS_TR_A", 3, true, TextPlacement::CASE_NO, false);
  EXPECT_EQ(still->y(), c.y);
}

// The first two cases have a centre with a half to cut: 100 + 30.5 becomes 130, and -40.5 + 60 =
// 19.5 becomes 19. The third has a whole centre, 345, and a squeezed field, where the text height
// counts by 0.8.
INSTANTIATE_TEST_SUITE_P(Fields, LocPlacementCentre,
                         ::testing::Values(CentreCase{100, 61, 1}, CentreCase{-40.5, 120, 1},
                                           CentreCase{300, 90, 0.8}));

TEST_F(LocPlacement, AreaFieldRecentresOnItsUncutCentre) {
  PlacementTable table({{"EN", Texts{}}});
  auto field = makeField(300, 61, 30, 10);
  table.writeInArea(field, "Play");
  // The centre is 10 + 61 / 2 = 40.5 and keeps its half here, unlike in locText, which would work
  // with 40.
  EXPECT_DOUBLE_EQ(field->y(), -2 + 40.5 - field->textHeight() / 2);
}

// --- the lists of placed fields --------------------------------------------

TEST_F(LocPlacement, ChangeOfLanguageReplacesEveryField) {
  PlacementTable table(
      {{"EN", {{"IDS_TR_WELL_DONE", "well done"}, {"IDS_TR_PLAY", "play now"}}},
       {"DE", {{"IDS_TR_WELL_DONE", "gut gemacht, das war wirklich toll"}, {"IDS_TR_PLAY", "jetzt spielen"}}}});
  auto welldone = makeField(250, 120, 30);
  auto play = makeField(300, 60, 30);
  auto missing = makeField(400, 60, 30);
  auto area = makeField(300, 60, 30);
  table.locText(welldone, "IDS_TR_WELL_DONE", 3, true, TextPlacement::CASE_UP);
  table.lcTxt(play, "IDS_TR_PLAY", 1, TextPlacement::CASE_UP_FIRST_ALL);
  // The key exists in no language. The case mode is applied to the placeholder as well, which is
  // why it is expected in lower case, and the field is still listed among the placed ones.
  table.locText(missing, "IDS_TR_NOWHERE", 1, true, TextPlacement::CASE_LOW);
  table.writeInArea(area, "english");
  EXPECT_EQ(welldone->text(), "WELL DONE");
  EXPECT_EQ(play->text(), "Play Now");
  EXPECT_EQ(missing->text(), "!!!ids_tr_nowhere!!!");
  ASSERT_EQ(table.placedFields().size(), 3u);
  ASSERT_EQ(table.areaFields().size(), 1u);

  // Puts a foreign size on the area field. If the change of language started from the current
  // size, the field would not come back to 30.
  rt::TextFormat big;
  big.size = 70;
  area->setTextFormat(big);
  const double areaSize = 30;

  table.choose("DE");
  EXPECT_EQ(joined(welldone->text()), "GUT GEMACHT, DAS WAR WIRKLICH TOLL");
  EXPECT_NE(welldone->text().find('\n'), std::string::npos);
  EXPECT_LE(welldone->textWidth() + 5, 250);
  EXPECT_EQ(play->text(), "Jetzt Spielen");
  EXPECT_EQ(missing->text(), "!!!ids_tr_nowhere!!!");
  // An area field was given plain text and no key, so a change of language fits it again but does
  // not translate it.
  EXPECT_EQ(area->text(), "english");
  EXPECT_EQ(sizeOf(*area), areaSize) << "the area field is fitted again from its first start size";
  EXPECT_EQ(table.placedFields().size(), 3u);
}

TEST_F(LocPlacement, FieldKeepsItsFirstPlacement) {
  PlacementTable table(
      {{"EN", {{"IDS_TR_YES", "yes"}, {"IDS_TR_NO", "no"}}}, {"DE", {{"IDS_TR_YES", "ja"}, {"IDS_TR_NO", "nein"}}}});
  auto field = makeField(300, 60, 30);
  table.locText(field, "IDS_TR_YES");
  const double size = sizeOf(*field);
  // The field is already on the list, so the new key, line limit and case mode are all ignored and
  // the first record is placed again. Starting from the current size instead would begin one point
  // higher at every repeat, as a key starts one above.
  table.locText(field, "IDS_TR_NO", 1, true, TextPlacement::CASE_UP);
  EXPECT_EQ(field->text(), "yes");
  EXPECT_EQ(sizeOf(*field), size) << "the start size is the first one, not the shrunk one";
  table.choose("DE");
  EXPECT_EQ(field->text(), "ja");
  EXPECT_EQ(table.placedFields().size(), 1u);
}

// Without remembering, the call's own settings are used (centre 0), and a
// change of language leaves the field alone instead of showing an empty key.
TEST_F(LocPlacement, UnrememberedFieldIsNotPlacedAgain) {
  PlacementTable table({{"EN", {{"IDS_TR_OK", "ok"}}}, {"DE", {{"IDS_TR_OK", "gut"}}}});
  auto field = makeField(300, 60, 30, 200);
  auto area = makeField(300, 60, 30, 200);
  // The fourth argument switches remembering off. The field's own centre would be 200 + 30 = 230,
  // but the text is centred on 0 and ends above the top edge.
  table.locText(field, "IDS_TR_OK", 1, false, TextPlacement::CASE_UP);
  table.writeInArea(area, "area", 1, -1, true, false);
  EXPECT_EQ(field->text(), "OK");
  EXPECT_DOUBLE_EQ(field->y(), -2 - field->textHeight() / 2);
  // Both fields still get an entry in their list, so the size of a list does not tell how many
  // fields will be placed again.
  ASSERT_EQ(table.placedFields().size(), 1u);
  ASSERT_EQ(table.areaFields().size(), 1u);

  rt::TextFormat big;
  big.size = 70;
  area->setTextFormat(big);
  table.choose("DE");
  EXPECT_EQ(field->text(), "OK");
  EXPECT_EQ(sizeOf(*area), 70);
}

TEST_F(LocPlacement, FieldsThatAreGoneAreDropped) {
  PlacementTable table({{"EN", {{"IDS_TR_OK", "ok"}}}, {"DE", {{"IDS_TR_OK", "gut"}}}});
  auto kept = makeField(300, 60, 30);
  auto gone = makeField(300, 60, 30);
  auto goneArea = makeField(300, 60, 30);
  table.locText(kept, "IDS_TR_OK");
  table.locText(gone, "IDS_TR_OK");
  table.writeInArea(goneArea, "text");
  // The test drops its own pointers. The entries can vanish at the next change of language only if
  // the lists do not keep the fields alive themselves.
  gone.reset();
  goneArea.reset();
  table.choose("DE");
  EXPECT_EQ(kept->text(), "gut");
  EXPECT_EQ(table.placedFields().size(), 1u);
  EXPECT_TRUE(table.areaFields().empty());
}

TEST_F(LocPlacement, NothingIsPlacedWithoutALanguage) {
  // With false no language is chosen. locText must then leave text and position alone and record
  // nothing, so there is no entry for a later choice to place.
  PlacementTable table({{"EN", {{"IDS_TR_OK", "ok"}}}}, false);
  auto field = makeField(300, 60, 30, 5);
  field->setText("art text");
  table.locText(field, "IDS_TR_OK");
  EXPECT_EQ(field->text(), "art text");
  EXPECT_EQ(field->y(), 5);
  EXPECT_TRUE(table.placedFields().empty());
}

TEST_F(LocPlacement, RemovedAreaFieldIsLeftAlone) {
  PlacementTable table({{"EN", Texts{}}});
  auto removed = makeField(300, 60, 30);
  auto kept = makeField(300, 60, 30);
  table.writeInArea(removed, "one");
  table.writeInArea(kept, "two");
  table.removeTextFieldFromRedrawList(removed);
  table.removeTextFieldFromRedrawList(makeField(10, 10, 10));  // never placed: ignored
  table.removeTextFieldFromRedrawList(nullptr);
  ASSERT_EQ(table.areaFields().size(), 1u);

  rt::TextFormat big;
  big.size = 70;
  removed->setTextFormat(big);
  kept->setTextFormat(big);
  // Fits the listed area fields again without a change of language. The kept field returns from 70
  // to its first size of 30, while the removed one keeps the 70.
  table.redrawAreas();
  EXPECT_EQ(sizeOf(*removed), 70);
  EXPECT_EQ(sizeOf(*kept), 30);
}

TEST_F(LocPlacement, RepeatedAreaFitKeepsEarlierBreaks) {
  PlacementTable table({{"EN", Texts{}}});
  auto field = makeField(120, 300, 30);
  table.writeInArea(field, "Tap here to play", 3);
  const std::string broken = field->text();
  ASSERT_NE(broken.find('\n'), std::string::npos);

  // The box is now wide enough for one line, but the second fit works on the text with its breaks
  // already in it, so they stay.
  field->setWidth(1000);
  table.redrawAreas();
  EXPECT_EQ(field->text(), broken);

  auto fresh = makeField(1000, 300, 30);
  table.writeInArea(fresh, "Tap here to play", 3);
  EXPECT_EQ(fresh->text(), "Tap here to play") << "a fresh fit of the wide box needs no break";
}

TEST_F(LocPlacement, MissingFieldIsLogged) {
  PlacementTable table({{"EN", Texts{}}});
  // Started after the table is built, so that exactly one line per call is counted. The ASSERT on
  // the count guards the indexing below it.
  LogCapture log;
  table.locText(nullptr, "IDS_TR_PLAY");
  table.writeInArea(nullptr, "text");
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].find("[!!!LOCALISATION ERROR!!!] "), std::string::npos);
  EXPECT_NE(log.lines[0].find("IDS_TR_PLAY"), std::string::npos);
  EXPECT_TRUE(table.placedFields().empty());
}

}  // namespace
}  // namespace ovrilla

// Laying out the game's scripts: which face draws them, how wide they are,
// where lines break and which way they run.
#include <gtest/gtest.h>

#include <glib.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/text/FontSetup.h"
#include "runtime/text/StyledText.h"
#include "runtime/text/TextField.h"
#include "runtime/text/TextLayout.h"

namespace {

using rt::TextField;
using rt::TextFormat;

std::shared_ptr<TextField> field(const std::string& text, double size = 20, double width = 1000,
                                 bool wrap = false) {
  auto tf = std::make_shared<TextField>();
  TextFormat f;
  f.size = size;
  tf->setDefaultTextFormat(f);
  tf->setWidth(width);
  tf->setHeight(400);
  tf->setWordWrap(wrap);
  tf->setMultiline(true);
  tf->setText(text);
  return tf;
}

// One sample per script of the language table. The widths pin the faces
// shipped with the build: they change only when the font files do.
struct ScriptCase {
  const char* name;
  std::string text;
  std::string family;
  double width;  // at 20 points
};

const std::vector<ScriptCase>& scripts() {
  static const std::vector<ScriptCase> s = {
      {"latin", "Hello", "Comfortaa", 53.6191},
      {"latin accents", "Tap here", "Comfortaa", 89.9805},
      {"cyrillic", "Привет", "Comfortaa", 86.8408},
      {"greek", "Γειά σου", "Comfortaa", 85.5996},
      {"arabic", "مرحبا بك", "Noto Sans Arabic", 71.1016},
      {"hebrew", "שלום", "Noto Sans Hebrew", 44.5391},
      {"thai", "สวัสดีครับ", "Noto Sans Thai", 79.1611},
      {"devanagari", "नमस्ते दुनिया", "Noto Sans Devanagari", 90.8994},
      {"chinese", "你好世界", "Noto Sans CJK SC", 80.0},
      {"japanese", "こんにちは", "Noto Sans CJK JP", 100.0},
      {"korean", "안녕하세요", "Noto Sans CJK KR", 92.0020},
  };
  return s;
}

TEST(TextLayout, EveryScriptFindsItsFaceAndMeasuresTheSame) {
  for (const auto& c : scripts()) {
    SCOPED_TRACE(c.name);
    auto tf = field(c.text);
    EXPECT_EQ(tf->layout().unknownGlyphs(), 0);
    EXPECT_EQ(tf->layout().familyAt(0), c.family);
    EXPECT_NEAR(tf->textWidth(), c.width, 0.01);
    EXPECT_EQ(tf->numLines(), 1);
    // Unhinted metrics: twice the size is exactly twice as wide.
    auto big = field(c.text, 40);
    EXPECT_NEAR(big->textWidth(), 2 * c.width, 0.02);
  }
}

TEST(TextLayout, OnlyTheShippedFacesAreKnown) {
  auto families = rt::text::FontSetup::loadedFamilies();
  ASSERT_FALSE(families.empty());
  for (const auto& f : families) EXPECT_TRUE(f == "Comfortaa" || f.rfind("Noto Sans", 0) == 0) << f;
  // A face the build does not carry falls back to the rounded one.
  auto tf = field("Hello");
  TextFormat f;
  f.font = "DejaVu Sans";
  tf->setTextFormat(f);
  EXPECT_EQ(tf->layout().familyAt(0), "Comfortaa");
  f.font = "_sans";
  tf->setTextFormat(f);
  EXPECT_EQ(tf->layout().familyAt(0), "Noto Sans");
}

TEST(TextLayout, MeasurementDoesNotDependOnTheDrawingScale) {
  auto tf = field("Привет, мир! Hello", 24);
  double w = tf->textWidth(), h = tf->textHeight();
  for (double scale : {0.5, 1.0, 2.37, 4.0}) {
    tf->raster(scale);
    EXPECT_DOUBLE_EQ(tf->textWidth(), w) << scale;
    EXPECT_DOUBLE_EQ(tf->textHeight(), h) << scale;
  }
}

// Lines must cover the text exactly, one after the other.
void expectLinesCoverText(const TextField& tf) {
  std::string joined;
  long next = 0;
  for (int i = 0; i < tf.numLines(); ++i) {
    EXPECT_EQ(tf.getLineOffset(i), next) << "line " << i;
    next += tf.getLineLength(i);
    joined += tf.getLineText(i);
  }
  EXPECT_EQ(joined, tf.text());
  EXPECT_EQ(static_cast<size_t>(next), tf.length());
}

TEST(TextLayout, WordWrapBreaksAtSpacesInsideTheGutters) {
  auto tf = field("The quick brown fox jumps over the lazy dog", 20, 150, true);
  ASSERT_GT(tf->numLines(), 2);
  expectLinesCoverText(*tf);
  for (int i = 0; i < tf->numLines(); ++i) {
    std::string line = tf->getLineText(i);
    if (i + 1 < tf->numLines()) EXPECT_EQ(line.back(), ' ') << line;
    EXPECT_LE(tf->getLineMetrics(i)->width, 150 - 4 + 0.01);
  }
  EXPECT_LE(tf->textWidth(), 146.01);

  // Without wrapping the same text is one long line.
  auto one = field("The quick brown fox jumps over the lazy dog", 20, 150, false);
  EXPECT_EQ(one->numLines(), 1);
  EXPECT_GT(one->textWidth(), 146);

  // Chinese, Japanese and Korean wrap between their characters.
  for (std::string cjk : {"你好世界你好世界你好世界", "こんにちはこんにちは", "안녕하세요 안녕하세요 안녕하세요"}) {
    auto t = field(cjk, 20, 90, true);
    EXPECT_GT(t->numLines(), 1) << cjk;
    EXPECT_LE(t->textWidth(), 86.01) << cjk;
    expectLinesCoverText(*t);
  }

  // A word longer than the box is broken inside.
  auto word = field("Supercalifragilistic", 20, 60, true);
  EXPECT_GT(word->numLines(), 1);
  expectLinesCoverText(*word);
}

TEST(TextLayout, LineBreaksAndLineQueries) {
  auto tf = field("ab\nc\n", 20);
  ASSERT_EQ(tf->numLines(), 3);
  EXPECT_EQ(tf->getLineText(0), "ab\n");
  EXPECT_EQ(tf->getLineLength(0), 3);
  EXPECT_EQ(tf->getLineOffset(1), 3);
  EXPECT_EQ(tf->getLineText(1), "c\n");
  EXPECT_EQ(tf->getLineLength(2), 0);
  EXPECT_EQ(tf->getLineIndexOfChar(3), 1);
  expectLinesCoverText(*tf);
  // Out of range asks get the familiar "nothing" answers.
  EXPECT_EQ(tf->getLineLength(3), -1);
  EXPECT_EQ(tf->getLineOffset(-1), -1);
  EXPECT_EQ(tf->getLineText(7), "");
  EXPECT_FALSE(tf->getLineMetrics(3));
  EXPECT_FALSE(tf->getCharBoundaries(5));
  EXPECT_EQ(tf->getLineIndexOfChar(5), -1);

  // Lines are stacked: each starts where the one above ends.
  auto l0 = *tf->getLineMetrics(0), l1 = *tf->getLineMetrics(1);
  EXPECT_NEAR(tf->getCharBoundaries(3)->y - tf->getCharBoundaries(0)->y, l0.height, 0.01);
  EXPECT_NEAR(tf->textHeight(), 3 * l1.height, 0.01);
  EXPECT_NEAR(l0.ascent + l0.descent, l0.height, 0.01);
}

// Narrow wrapping in scripts whose characters combine: a line may never
// start with a combining mark, nor split a conjunct after a virama.
TEST(TextLayout, WrappingNeverSplitsAShapedCluster) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"thai", "ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรคระหว่างคำที่น่าสนใจมาก"},
      {"devanagari", "क्षत्रिय स्त्री द्वार श्रद्धा संस्कृत राष्ट्रीय प्रत्येक"},
      {"devanagari unspaced", "क्षत्रियस्त्रीद्वारश्रद्धासंस्कृतराष्ट्रीयप्रत्येक"},
      {"arabic with vowel marks", "مَرْحَبًا بِكُمْ فِي اللُّعْبَةِ الجَمِيلَةِ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (double width : {40.0, 61.0, 97.0}) {
      auto tf = field(c.text, 20, width, true);
      ASSERT_GT(tf->numLines(), 1);
      expectLinesCoverText(*tf);
      const std::string& t = tf->text();
      for (int i = 1; i < tf->numLines(); ++i) {
        size_t at = rt::text::utf8Offset(t, tf->getLineOffset(i));
        gunichar first = g_utf8_get_char(t.c_str() + at);
        gunichar before = g_utf8_get_char(g_utf8_prev_char(t.c_str() + at));
        EXPECT_FALSE(g_unichar_ismark(first)) << "line " << i << " at " << width;
        EXPECT_NE(before, 0x094Du) << "line " << i << " at " << width;  // virama
      }
    }
  }
}

TEST(TextLayout, RightToLeftRunsFromTheRight) {
  // Arabic and Hebrew paragraphs take their direction from the text: the
  // first character sits at the right, and "left" means their start.
  for (std::string t : {std::string("مرحبا بك"), std::string("שלום עולם")}) {
    SCOPED_TRACE(t);
    auto tf = field(t, 20, 300);
    auto first = *tf->getCharBoundaries(0);
    auto last = *tf->getCharBoundaries(tf->length() - 1);
    EXPECT_GT(first.x, last.x);
    EXPECT_NEAR(first.x + first.width, 298, 0.05);
  }
  auto ltr = field("Hello", 20, 300);
  EXPECT_NEAR(ltr->getCharBoundaries(0)->x, 2, 0.01);
  // Mixed text: the Latin word inside Arabic keeps its own order.
  auto mixed = field("مرحبا OK بك", 20, 300);
  auto o = *mixed->getCharBoundaries(6), k = *mixed->getCharBoundaries(7);
  EXPECT_LT(o.x, k.x);
}

TEST(TextLayout, AlignmentInsideTheBox) {
  struct Case {
    rt::TextAlign align;
    double factor;  // share of the spare width left of the text
  };
  for (auto [align, factor] : {Case{rt::TextAlign::Left, 0}, Case{rt::TextAlign::Center, 0.5},
                               Case{rt::TextAlign::Right, 1}}) {
    for (bool wrap : {false, true}) {
      SCOPED_TRACE(rt::toString(align) + (wrap ? " wrapped" : ""));
      auto tf = field("Hello", 20, 300, wrap);
      TextFormat f;
      f.align = align;
      tf->setTextFormat(f);
      double spare = 296 - tf->textWidth();
      EXPECT_NEAR(tf->getCharBoundaries(0)->x, 2 + spare * factor, 0.05);
    }
  }
}

}  // namespace

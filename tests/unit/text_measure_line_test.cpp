// A line measured by shaping alone must measure exactly as the laid-out
// text does: every prefix of every text in the shipped data files, in every
// language, at several sizes, regular and bold.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/LanguageEngine.h"
#include "runtime/text/FontSetup.h"
#include "runtime/text/StyledText.h"
#include "runtime/text/TextLayout.h"
#include "shipped_texts.h"

namespace ovrilla {
namespace {

using testing::shippedTexts;

class TextMeasureLine : public ::testing::TestWithParam<LanguageRow> {};

std::string escaped(const std::string& text) {
  gchar* shown = g_strescape(text.c_str(), nullptr);
  std::string out = shown;
  g_free(shown);
  return out;
}

// Shapes `word` once and checks every beginning it measures against the
// beginning measured alone; the number of beginnings it measured.
size_t expectBeginningsAsAlone(rt::text::TextLayout& words, rt::text::TextLayout& alone, const std::string& word,
                               const rt::TextFormat& format) {
  rt::text::StyledText st;
  st.assign(word, format);
  if (!words.shapeWord(st, nullptr)) return 0;
  size_t measured = 0;
  for (const char* p = word.c_str(); *p;) {
    p = g_utf8_next_char(p);
    const size_t bytes = static_cast<size_t>(p - word.c_str());
    double width = 0, widthAlone = 0;
    if (!words.wordStartWidth(bytes, width)) continue;
    ++measured;
    rt::text::StyledText start;
    start.assign(word.substr(0, bytes), format);
    EXPECT_TRUE(alone.measureLine(start, false, nullptr, widthAlone)) << "\"" << escaped(word.substr(0, bytes)) << "\"";
    EXPECT_EQ(width, widthAlone) << "\"" << escaped(word.substr(0, bytes)) << "\" of \"" << escaped(word) << "\" at "
                                 << *format.size << (*format.bold ? " bold" : "");
  }
  return measured;
}

TEST_P(TextMeasureLine, EveryPrefixMeasuresAsLaidOut) {
  rt::text::TextLayout laidOut, shaped;
  size_t measured = 0;
  for (const std::string& text : shippedTexts(GetParam().suffix)) {
    for (const char* p = text.c_str(); *p;) {
      p = g_utf8_next_char(p);
      const std::string prefix(text.c_str(), static_cast<size_t>(p - text.c_str()));
      for (double size : {12.0, 23.0, 37.0}) {
        for (bool bold : {false, true}) {
          rt::TextFormat format = rt::TextFormat::defaults();
          format.size = size;
          format.bold = bold;
          rt::text::StyledText st;
          st.assign(prefix, format);
          double width = 0, height = 0;
          if (!shaped.measureLine(st, false, nullptr, width, &height)) continue;
          laidOut.update(st, 300, false);
          ++measured;
          ASSERT_EQ(width, laidOut.textWidth()) << "\"" << prefix << "\" at " << size << (bold ? " bold" : "");
          ASSERT_EQ(height, laidOut.textHeight()) << "\"" << prefix << "\" at " << size << (bold ? " bold" : "");
          double widthAlone = 0;
          ASSERT_TRUE(shaped.measureLine(st, false, nullptr, widthAlone));
          ASSERT_EQ(widthAlone, width) << "\"" << prefix << "\" at " << size << (bold ? " bold" : "");
        }
      }
    }
  }
  EXPECT_GT(measured, 0u);
}

// A line of a text broken at a space measures as the same words alone.
TEST_P(TextMeasureLine, BrokenLinesMeasureAsTheirWordsAlone) {
  rt::text::TextLayout laidOut, shaped;
  for (const std::string& text : shippedTexts(GetParam().suffix)) {
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
      std::string broken = text;
      broken[at] = '\n';
      rt::TextFormat format = rt::TextFormat::defaults();
      format.size = 29;
      format.bold = true;
      rt::text::StyledText whole, before, after;
      whole.assign(broken, format);
      before.assign(text.substr(0, at), format);
      after.assign(text.substr(at + 1), format);
      laidOut.update(whole, 300, false);
      double width = 0, height = 0;
      for (auto [part, line] : {std::pair{&before, 0}, std::pair{&after, 1}}) {
        if (!shaped.measureLine(*part, false, &broken, width, &height)) continue;
        const auto info = laidOut.line(line);
        ASSERT_TRUE(info.has_value());
        ASSERT_EQ(width, info->width) << "line " << line << " of \"" << broken << "\"";
        ASSERT_EQ(height, info->height) << "line " << line << " of \"" << broken << "\"";
      }
    }
  }
}

// A line measures as its words up to its last space plus the rest.
TEST_P(TextMeasureLine, LineMeasuresAsItsHeadAndItsLastWord) {
  rt::text::TextLayout shaped;
  for (const std::string& text : shippedTexts(GetParam().suffix)) {
    for (const char* p = text.c_str(); *p;) {
      p = g_utf8_next_char(p);
      const std::string prefix(text.c_str(), static_cast<size_t>(p - text.c_str()));
      const size_t space = prefix.rfind(' ');
      if (space == std::string::npos || space + 1 == prefix.size()) continue;
      rt::TextFormat format = rt::TextFormat::defaults();
      format.size = 31;
      format.bold = true;
      rt::text::StyledText whole, head, tail;
      whole.assign(prefix, format);
      head.assign(prefix.substr(0, space + 1), format);
      tail.assign(prefix.substr(space + 1), format);
      double w = 0, wh = 0, wt = 0;
      if (!shaped.measureLine(whole, false, nullptr, w) || !shaped.measureLine(head, false, &prefix, wh) ||
          !shaped.measureLine(tail, false, &prefix, wt))
        continue;
      EXPECT_EQ(w, wh + wt) << "\"" << prefix << "\"";
    }
  }
}

// A word shaped once gives each of its beginnings (its space included) the
// width the beginning measures alone.
TEST_P(TextMeasureLine, WordBeginningsMeasureAsAlone) {
  rt::text::TextLayout words, alone;
  size_t measured = 0;
  for (const std::string& text : shippedTexts(GetParam().suffix)) {
    for (size_t begin = 0; begin < text.size();) {
      size_t end = text.find_first_of(" \n", begin);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string word = text.substr(begin, end - begin);
      begin = end;
      for (double size : {12.0, 23.0, 37.0}) {
        for (bool bold : {false, true}) {
          rt::TextFormat format = rt::TextFormat::defaults();
          format.size = size;
          format.bold = bold;
          measured += expectBeginningsAsAlone(words, alone, word, format);
        }
      }
    }
  }
  EXPECT_GT(measured, 0u);
}

// Checks every part of `text` (each start of a word up to each later
// character) that the text's shaping gives a width for against the part
// measured alone; the number of parts it gave.
size_t expectPartsAsAlone(rt::text::TextLayout& whole, rt::text::TextLayout& alone, const std::string& text,
                          const rt::TextFormat& format) {
  rt::text::StyledText st;
  st.assign(text, format);
  double width = 0, height = 0;
  if (!whole.measureLine(st, false, nullptr, width, &height)) return 0;
  const rt::TextFormat run = st.runs().front().format;
  size_t measured = 0;
  for (size_t begin = 0; begin < text.size(); begin = text.find(' ', begin) == std::string::npos
                                                          ? text.size()
                                                          : text.find(' ', begin) + 1) {
    for (const char* p = text.c_str() + begin; *p;) {
      p = g_utf8_next_char(p);
      const size_t bytes = static_cast<size_t>(p - text.c_str()) - begin;
      double part = 0, partAlone = 0;
      if (!whole.measurePart(text, run, nullptr, begin, bytes, part)) continue;
      ++measured;
      rt::text::StyledText piece;
      piece.assign(text.substr(begin, bytes), format);
      EXPECT_TRUE(alone.measureLine(piece, false, &text, partAlone)) << "\"" << escaped(text.substr(begin, bytes)) << "\"";
      EXPECT_EQ(part, partAlone) << "\"" << escaped(text.substr(begin, bytes)) << "\" of \"" << escaped(text) << "\" at "
                                 << *format.size << (*format.bold ? " bold" : "");
    }
  }
  return measured;
}

// The parts of a text its shaping gives a width for (the words and their
// beginnings) measure as they do alone.
TEST_P(TextMeasureLine, PartsMeasureAsAlone) {
  rt::text::TextLayout whole, alone;
  size_t measured = 0;
  for (const std::string& text : shippedTexts(GetParam().suffix)) {
    for (double size : {12.0, 23.0, 37.0}) {
      for (bool bold : {false, true}) {
        rt::TextFormat format = rt::TextFormat::defaults();
        format.size = size;
        format.bold = bold;
        measured += expectPartsAsAlone(whole, alone, text, format);
      }
    }
  }
  EXPECT_GT(measured, 0u);
}

// Texts of several items (scripts, faces and directions mixed, emoji,
// marks, odd spaces, characters no face has) measure as laid out too, their
// height included.
TEST(TextMeasureMixedLine, MeasuresAsLaidOut) {
  const std::vector<std::string> pieces = {
      "a", " ", "  ", "\xD9\x85", "\xD8\xB1", "\xE0\xA4\x95", "\xE0\xA5\x8D", "\xE3\x81\xB2", "\xE6\xBC\xA2",
      "\xE0\xB8\x81", "7", ".", "\xCC\x81", "\xD7\x90", "2", ",", "!", "?", "\xF0\x9F\x98\x80", "\xE2\x80\x8F",
      "\xC2\xA0", "\xE2\x80\x8B", "-", "\xD9\xA3", "(", ")", "\xE0\xB9\x88", "\xED\x95\x9C", "\xD0\x96", "W",
      "\xE0\xA5\xA4", "\xD8\x9F", "\xE2\x80\x8D", "\xE2\x80\x8C", "\xEF\xB8\x8F", "\xE2\x9D\xA4", "\xC3\xA9",
      "\xEE\x80\x80", "\xE1\x8E\xA0"};  // no face has these two
  rt::text::TextLayout laidOut, shaped, parts, alone;
  uint32_t seed = 2024;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = 1 + static_cast<int>(next() % 12);
    for (int k = 0; k < length; ++k) text += pieces[next() % pieces.size()];
    rt::TextFormat format = rt::TextFormat::defaults();
    format.size = 14 + static_cast<double>(next() % 30);
    format.bold = next() % 2 == 0;
    rt::text::StyledText st;
    st.assign(text, format);
    double width = 0, height = 0;
    if (!shaped.measureLine(st, false, nullptr, width, &height)) continue;
    laidOut.update(st, 300, false);
    EXPECT_EQ(width, laidOut.textWidth()) << "\"" << escaped(text) << "\" at " << *format.size;
    EXPECT_EQ(height, laidOut.textHeight()) << "\"" << escaped(text) << "\" at " << *format.size;
    if (i % 8 == 0) expectPartsAsAlone(parts, alone, text, format);
  }
}

// Words of mixed pieces: those shaped once measure their beginnings as
// alone, whatever the pieces (scripts, marks, joiners, emoji, signs).
TEST(TextMeasureMixedLine, WordBeginningsMeasureAsAlone) {
  const std::vector<std::string> pieces = {
      "a", "\xD9\x85", "\xD8\xB1", "\xD8\xA7", "\xD9\x84", "\xE0\xA4\x95", "\xE0\xA5\x8D", "\xE0\xA4\xBF",
      "\xE0\xA4\xB0", "\xE3\x81\xB2", "\xE6\xBC\xA2", "\xE0\xB8\x81", "\xE0\xB9\x88", "\xCC\x81", "\xD7\x90",
      "\xD9\x8B", "\xD9\x91", "7", "!", "\xD8\x9F", "\xF0\x9F\x98\x80", "\xE2\x80\x8D", "\xE2\x80\x8C",
      "\xEF\xB8\x8F", "\xD9\xA3", "\xED\x95\x9C", "\xE1\x84\x80", "\xE1\x85\xA1", "\xD0\x96", "f", "i", "W"};
  rt::text::TextLayout words, alone;
  uint32_t seed = 77;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  size_t measured = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string word;
    const int length = 1 + static_cast<int>(next() % 10);
    for (int k = 0; k < length; ++k) word += pieces[next() % pieces.size()];
    if (next() % 3 == 0) word += " ";
    rt::TextFormat format = rt::TextFormat::defaults();
    format.size = 14 + static_cast<double>(next() % 30);
    format.bold = next() % 2 == 0;
    measured += expectBeginningsAsAlone(words, alone, word, format);
  }
  EXPECT_GT(measured, 0u);
}

// A line measured at sizes never asked for before needs no new font request
// (its faces are found once, at one size), and measures, with its height
// and without, as the line laid out at that size does.
TEST(TextMeasureNewSize, NoFontRequestsAndAsLaidOut) {
  const char* texts[] = {"Tent Trail", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", "\u0E40\u0E25\u0E48\u0E19",
                         "\u0939\u093F\u0928\u094D\u0926\u0940", "Ovrilla \u05E2\u05D1\u05E8\u05D9\u05EA",
                         "\u304A\u3084\u3059\u307F"};
  rt::text::TextLayout shaped, laidOut;
  for (bool bold : {false, true}) {
    for (const char* text : texts) {
      auto line = [&](double size) {
        rt::TextFormat format = rt::TextFormat::defaults();
        format.size = size;
        format.bold = bold;
        rt::text::StyledText st;
        st.assign(text, format);
        return st;
      };
      double width = 0, height = 0;
      ASSERT_TRUE(shaped.measureLine(line(12), false, nullptr, width, &height)) << text;
      for (double size : {7.0, 13.5, 26.0, 49.0, 111.0}) {
        const rt::text::StyledText st = line(size);
        const size_t asked = rt::text::FontSetup::fontRequests();
        double alone = 0;
        ASSERT_TRUE(shaped.measureLine(st, false, nullptr, width, &height)) << text << " at " << size;
        ASSERT_TRUE(shaped.measureLine(st, false, nullptr, alone)) << text << " at " << size;
        EXPECT_EQ(rt::text::FontSetup::fontRequests(), asked) << text << " at " << size;
        laidOut.update(st, 600, false);
        EXPECT_EQ(width, laidOut.textWidth()) << text << " at " << size << (bold ? " bold" : "");
        EXPECT_EQ(alone, width) << text << " at " << size << (bold ? " bold" : "");
        EXPECT_EQ(height, laidOut.textHeight()) << text << " at " << size << (bold ? " bold" : "");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextMeasureLine, ::testing::ValuesIn(LanguageEngine::LANGUAGE_ROWS),
                         [](const auto& info) { return std::string(info.param.iconLabel); });

}  // namespace
}  // namespace ovrilla

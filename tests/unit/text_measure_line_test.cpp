// A line measured by shaping alone must measure exactly as the laid-out
// text does: every prefix of every text in the shipped data files, in every
// language, at several sizes, regular and bold.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/LanguageEngine.h"
#include "runtime/text/StyledText.h"
#include "runtime/text/TextLayout.h"
#include "shipped_texts.h"

namespace ovrilla {
namespace {

using testing::shippedTexts;

class TextMeasureLine : public ::testing::TestWithParam<LanguageRow> {};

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

INSTANTIATE_TEST_SUITE_P(Languages, TextMeasureLine, ::testing::ValuesIn(LanguageEngine::LANGUAGE_ROWS),
                         [](const auto& info) { return std::string(info.param.iconLabel); });

}  // namespace
}  // namespace ovrilla

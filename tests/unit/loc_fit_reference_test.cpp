// The fit measures line by line and searches for the cluster that makes a
// line too wide instead of laying the whole text out after every cluster.
// Both must give exactly what the plain way gives: here every text the game
// reads, in every language and two case modes, and texts made to reach the
// corners (words wider than the field, lines without letters, a face chosen
// late by a kana), are fitted both ways into fields of several shapes and
// must end with the same text, size, trial count and measurements.
#include <glib.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localization/LanguageEngine.h"
#include "localization/TextCase.h"
#include "localization/TextFitting.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/display/Container.h"
#include "runtime/text/StyledText.h"
#include "runtime/text/TextField.h"
#include "shipped_texts.h"

namespace ovrilla {
namespace {

// The fit as first written: the text built again one cluster at a time and
// laid out whole, in the field itself, after every cluster.
namespace plain {

using namespace textfit;

void setFormatted(rt::TextField& field, const std::string& text, const rt::TextFormat& format) {
  field.setText(text);
  field.setTextFormat(format);
}

int widthOf(const rt::TextField& field, double factor) { return static_cast<int>(field.textWidth() * factor); }

int countLines(rt::TextField& field, const std::string& text, const rt::TextFormat& format, double factor,
               double fieldWidth, int stopAbove, double maxHeight) {
  if (widthOf(field, factor) <= fieldWidth) return 1;
  if (field.textHeight() + SPARE_HEIGHT > maxHeight) return stopAbove + 1;
  if (stopAbove < 2) return 2;
  const std::vector<size_t> ends = clusterEnds(text);
  std::vector<bool> boundary(text.size() + 1, false);
  for (size_t end : ends) boundary[end] = true;
  int lines = 1;
  std::string built;
  size_t start = 0;
  for (size_t end : ends) {
    built.append(text, start, end - start);
    start = end;
    setFormatted(field, built, format);
    if (widthOf(field, factor) <= fieldWidth) continue;
    if (++lines > stopAbove) return lines;
    size_t space = std::string::npos;
    for (size_t i = built.size(); i-- > 0;) {
      if (built[i] == ' ' && boundary[i + 1]) {
        space = i;
        break;
      }
    }
    if (space == std::string::npos) return lines + FORCED_BREAK_PENALTY;
    built[space] = '\n';
  }
  return lines;
}

FitResult fit(rt::TextField& field, const std::string& text, rt::TextFormat& format, int startSize, int lines,
              double factor, int width, int height) {
  FitResult result;
  lines = clampLines(lines);
  int size = startSize;
  while (true) {
    field.setText(text);
    if (++result.trials > MAX_TRIALS) {
      field.setTextFormat(format);
      break;
    }
    --size;
    result.size = size;
    format.size = std::max(size, MIN_APPLIED_SIZE);
    field.setText("");
    const double fieldWidth = field.width() - LINE_MARGIN;
    setFormatted(field, text, format);
    const int count = countLines(field, text, format, factor, fieldWidth, lines, height);
    if (count <= lines && field.textHeight() + SPARE_HEIGHT <= height &&
        field.textWidth() * factor + SPARE_WIDTH <= width) {
      result.fitted = true;
      break;
    }
  }
  return result;
}

}  // namespace plain

struct Shape {
  double width, height, size;
  int lines;
  double scaleX = 1;  // of the field's parent; 0.8 measures widths × 1.1
  rt::AutoSize autoSize = rt::AutoSize::None;
};

const Shape kShapes[] = {
    {90, 40, 30, 1},
    {120, 64, 26, 2},
    {160, 96, 34, 3},
    {230, 52, 40, 2},
    {300, 130, 44, 3},
    {64, 80, 22, 3, 0.8},
    {140, 70, 28, 2, 1, rt::AutoSize::Center},
};

struct Fitted {
  rt::TextFieldPtr field;
  std::shared_ptr<rt::Container> parent;
};

Fitted makeField(const Shape& shape) {
  Fitted f{std::make_shared<rt::TextField>(), std::make_shared<rt::Container>()};
  rt::TextFormat format;
  format.size = shape.size;
  f.field->setDefaultTextFormat(format);
  f.field->setWidth(shape.width);
  f.field->setHeight(shape.height);
  f.field->setAutoSize(shape.autoSize);
  f.parent->setScaleX(shape.scaleX);
  f.parent->addChild(f.field);
  return f;
}

// Fits `text` both ways into fresh fields of `shape` and compares them.
void expectSameFit(const std::string& text, const Shape& shape) {
  gchar* shown = g_strescape(text.c_str(), nullptr);
  const std::string escaped = shown;
  g_free(shown);
  SCOPED_TRACE("\"" + escaped + "\" in " + std::to_string(shape.width) + " x " + std::to_string(shape.height) + " at " +
               std::to_string(shape.size) + ", " + std::to_string(shape.lines) + " lines");
  Fitted a = makeField(shape), b = makeField(shape);
  const double factor = textfit::widthFactor(*a.field);
  const int start = textfit::fontSize(*a.field) + 1;
  rt::TextFormat fa = a.field->getTextFormat(), fb = b.field->getTextFormat();
  fa.bold = fb.bold = true;
  const int w = static_cast<int>(shape.width), h = static_cast<int>(shape.height);
  const textfit::FitResult ra = plain::fit(*a.field, text, fa, start, shape.lines, factor, w, h);
  const textfit::FitResult rb = textfit::fit(*b.field, text, fb, start, shape.lines, factor, w, h);
  EXPECT_EQ(ra.size, rb.size);
  EXPECT_EQ(ra.trials, rb.trials);
  EXPECT_EQ(ra.fitted, rb.fitted);
  EXPECT_EQ(a.field->text(), b.field->text());
  EXPECT_EQ(a.field->textWidth(), b.field->textWidth());
  EXPECT_EQ(a.field->textHeight(), b.field->textHeight());
  EXPECT_NEAR(a.field->x(), b.field->x(), 1e-9);
}

class LocFitSameAsPlain : public ::testing::TestWithParam<LanguageRow> {};

TEST_P(LocFitSameAsPlain, EveryTextTheGameReads) {
  const std::vector<std::string> texts = testing::shippedTexts(GetParam().suffix);
  ASSERT_FALSE(texts.empty());
  size_t i = 0;
  for (const std::string& text : texts) {
    for (std::string_view mode : {"caseNo", "caseUp"}) {
      // Three shapes a text, turning through all of them over the texts.
      for (size_t k = 0; k < 3; ++k) {
        expectSameFit(applyCaseMode(text, mode), kShapes[(i + 2 * k) % std::size(kShapes)]);
      }
      ++i;
    }
  }
}

// The text fields of the game's art, as shapes to fit into (the HTML page
// aside, which is laid out, not fitted).
const std::vector<Shape>& artShapes() {
  static const std::vector<Shape> shapes = [] {
    std::vector<Shape> out;
    const rt::art::Library art =
        rt::art::readLibrary(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/library.sym");
    for (const auto& [name, symbol] : art.symbols) {
      if (symbol.kind != rt::art::SymbolKind::Text || symbol.text.html) continue;
      out.push_back({symbol.text.width, symbol.text.height, symbol.text.size, 1 + static_cast<int>(out.size() % 3)});
    }
    return out;
  }();
  return shapes;
}

TEST_P(LocFitSameAsPlain, EveryTextInTheArtsFields) {
  const std::vector<Shape>& shapes = artShapes();
  ASSERT_FALSE(shapes.empty());
  size_t i = 0;
  for (const std::string& text : testing::shippedTexts(GetParam().suffix)) {
    for (std::string_view mode : {"caseNo", "caseUpFirstAll"}) {
      // Four fields a text, turning through all of them over the texts.
      for (size_t k = 0; k < 4; ++k) expectSameFit(applyCaseMode(text, mode), shapes[(i * 4 + k) % shapes.size()]);
      ++i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LocFitSameAsPlain, ::testing::ValuesIn(LanguageEngine::LANGUAGE_ROWS),
                         [](const auto& info) { return std::string(info.param.iconLabel); });

TEST(LocFitSameAsPlainCorners, TextsMadeToReachTheCorners) {
  const std::vector<std::string> texts = {
      // A word wider than the field, before and after shorter ones.
      "Supercalifragilisticexpialidocious is long",
      "It is supercalifragilisticexpialidocious",
      "a b c d e f g h i j k l m n o p q r s t u v w x y z",
      // Lines with no letter of either direction take the direction of the
      // line before them.
      "12 345 6789 01234 56789 0123",
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 123 456 789 \xD8\xB4\xD9\x83\xD8\xB1\xD8\xA7 10 20 30 40",
      "... !!! ??? --- +++ *** ///",
      // The face of Chinese characters changes once a kana appears.
      "\xE6\xBC\xA2\xE5\xAD\x97 \xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97 \xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3"
      "\x81\xAA \xE6\xBC\xA2\xE5\xAD\x97",
      // Conjuncts, Thai without spaces between words, a space carrying a mark.
      "\xE0\xA4\x95\xE0\xA5\x83\xE0\xA4\xAA\xE0\xA4\xAF\xE0\xA4\xBE \xE0\xA4\xAA\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xA4\xE0"
      "\xA5\x80\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBE \xE0\xA4\x95\xE0\xA4\xB0\xE0\xA5\x87\xE0\xA4\x82",
      "\xE0\xB8\x81\xE0\xB8\xA3\xE0\xB8\xB8\xE0\xB8\x93\xE0\xB8\xB2\xE0\xB8\xA3\xE0\xB8\xAD\xE0\xB8\xAA\xE0\xB8\xB1\xE0"
      "\xB8\x81\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB9\xE0\xB9\x88",
      "tap \xCC\x81 here and there and everywhere",
      // Line breaks already in the text, and a text that is only spaces.
      "Rate us\nand comment on the store page",
      "      ",
      "",
  };
  for (const std::string& text : texts) {
    for (const Shape& shape : kShapes) expectSameFit(text, shape);
  }
}

// Texts from a server can hold anything: control characters, mixed scripts
// and directions, emoji, marks on spaces, runs of spaces fit the same both
// ways. Broken UTF-8 is fitted as the field shows it (the plain way cut it
// into bytes and measured the pieces).
TEST(LocFitSameAsPlainCorners, ArbitraryTexts) {
  const std::vector<std::string> pieces = {
      "a", " ", "  ", "\xD9\x85", "\xD8\xB1", "\xE0\xA4\x95", "\xE0\xA5\x8D", "\xE3\x81\xB2", "\xE6\xBC\xA2",
      "\xE0\xB8\x81", "7", ".", "\xCC\x81", "\xFF", "\xC3", "\t", "\n", "W", "\xD7\x90", "2", ",", "!",
      "\xF0\x9F\x98\x80", "\xE2\x80\x8F", "\xC2\xA0", "\xE2\x80\x8B", "-", "\xD9\xA3", "(", "\xE0\xB9\x88"};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 200; ++i) {
    std::string raw;
    const int length = 1 + static_cast<int>(next() % 24);
    for (int k = 0; k < length; ++k) raw += pieces[next() % pieces.size()];
    const Shape& shape = kShapes[next() % std::size(kShapes)];
    const std::string clean = rt::text::cleanText(raw);
    expectSameFit(clean, shape);
    if (clean == raw) continue;
    Fitted a = makeField(shape), b = makeField(shape);
    rt::TextFormat fa = a.field->getTextFormat(), fb = b.field->getTextFormat();
    const int start = textfit::fontSize(*a.field) + 1;
    const auto ra = textfit::fit(*a.field, raw, fa, start, shape.lines, 1, int(shape.width), int(shape.height));
    const auto rb = textfit::fit(*b.field, clean, fb, start, shape.lines, 1, int(shape.width), int(shape.height));
    EXPECT_EQ(ra.size, rb.size);
    EXPECT_EQ(a.field->text(), b.field->text());
  }
}

// The line count on its own leaves the field as the plain way does.
TEST(LocFitSameAsPlainCorners, CountLeavesTheFieldAsLastLaidOut) {
  for (const std::string text : {"It is supercalifragilisticexpialidocious", "We supercalifragilisticexpialidocious a b c d e",
                                 "one two three four five six seven"}) {
    for (double width : {60.0, 110.0, 400.0}) {
      Fitted a = makeField({width, 200, 30, 3}), b = makeField({width, 200, 30, 3});
      rt::TextFormat format = a.field->getTextFormat();
      format.bold = true;
      a.field->setText("");
      const double fieldWidth = a.field->width();
      plain::setFormatted(*a.field, text, format);
      const int ca = plain::countLines(*a.field, text, format, 1, fieldWidth, textfit::FORCED_BREAK_PENALTY, HUGE_VAL);
      b.field->setText(text);
      const int cb = textfit::countLines(*b.field, format, 1);
      EXPECT_EQ(ca, cb) << text << " in " << width;
      EXPECT_EQ(a.field->text(), b.field->text()) << text << " in " << width;
    }
  }
}

}  // namespace
}  // namespace ovrilla

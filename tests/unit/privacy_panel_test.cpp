// The privacy panel places a full text a share at a time into stacked
// fields: the lines stand where one field holding the whole text puts them,
// the scroll limits are that field's, and the text shown before stays until
// the new one is placed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "privacy/PrivacyPanel.h"
#include "privacy/PrivacyText.h"
#include "runtime/core/Loop.h"
#include "runtime/text/TextLayout.h"

namespace {

using ovrilla::PrivacyPanel;

std::string shippedPage() {
  std::ifstream in(std::string(OVRILLA_STUB_DATA_DIR) + "/privacy.mobile.html", std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  return page.str();
}

// The shipped page with its body said `times` times.
std::string longPage(int times) {
  const std::string page = shippedPage();
  size_t a = page.find("<body>") + 6, b = page.find("</body>");
  std::string body;
  for (int i = 0; i < times; ++i) body += page.substr(a, b - a);
  return page.substr(0, a) + body + page.substr(b);
}

// Every line of one field holding the whole text is a line of the placed
// fields, in order, with the same characters at the same place.
void expectPlacedAsOneField(const PrivacyPanel& panel, const std::string& page) {
  auto txt = panel.field();
  rt::TextField whole;
  whole.setMultiline(true);
  whole.setWordWrap(true);
  whole.setDefaultTextFormat(txt->defaultTextFormat());
  whole.setWidth(txt->width());
  whole.setHtmlText(ovrilla::styleLinks(ovrilla::cleanPrivacyText(page), PrivacyPanel::LINK_COLOR));
  ASSERT_GT(whole.numLines(), 20);

  auto placed = panel.placedText();
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->x(), txt->x());
  EXPECT_EQ(placed->y(), txt->y());
  int line = 0;
  for (int i = 0; i < placed->numChildren(); ++i) {
    auto field = std::dynamic_pointer_cast<rt::TextField>(placed->getChildAt(i));
    ASSERT_TRUE(field);
    for (int j = 0; j < field->numLines(); ++j, ++line) {
      ASSERT_LT(line, whole.numLines());
      std::string want = whole.getLineText(line);
      if (!want.empty() && want.back() == '\n' && j + 1 == field->numLines()) want.pop_back();  // the cut
      EXPECT_EQ(field->getLineText(j), want) << "line " << line;
      EXPECT_DOUBLE_EQ(field->y() + field->layout().line(j)->y, whole.layout().line(line)->y) << "line " << line;
      EXPECT_DOUBLE_EQ(field->layout().line(j)->x, whole.layout().line(line)->x) << "line " << line;
    }
  }
  EXPECT_EQ(line, whole.numLines());
  EXPECT_DOUBLE_EQ(panel.lowerLimit(), PrivacyPanel::TEXT_AREA_END - (whole.textHeight() + 100));
  EXPECT_DOUBLE_EQ(txt->height(), whole.textHeight() + 100);
  EXPECT_EQ(txt->htmlText(), whole.htmlText());
  EXPECT_FALSE(txt->visible());
}

TEST(PrivacyPanelPlacing, LinesStandWhereOneFieldPutsThem) {
  struct Case {
    const char* what;
    std::string page;
  };
  const Case cases[] = {
      {"the shipped page", shippedPage()},
      {"a long page", longPage(8)},
      {"centred, with line breaks and runs of empty lines",
       "<body><p align=\"center\">" + std::string(3000, 'x') + " end</p>" +
           [] {
             std::string s;
             for (int i = 0; i < 60; ++i)
               s += "<p>Paragraph " + std::to_string(i) + " with <b>bold words</b> that run on over the line " +
                    "and wrap, <a href=\"event:x\">a link</a>, \xE2\x80\xA2 more words.</p>" +
                    std::string(i % 4, '\n') + "<p></p><font size=\"40\">big</font>" + (i % 3 ? "\n" : "");
             return s;
           }() +
           "</body>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrivacyPanel panel;
    ASSERT_TRUE(panel.showText(c.page, /*clean=*/true));
    EXPECT_TRUE(panel.placing());
    panel.finishPlacing();
    expectPlacedAsOneField(panel, c.page);
  }
}

TEST(PrivacyPanelPlacing, LongTextIsPlacedOverSeveralIterationsAndReplacesTheOldOneWhenDone) {
  rt::Loop& loop = rt::Loop::current();
  PrivacyPanel panel;
  ASSERT_TRUE(panel.showText(shippedPage(), /*clean=*/true));
  panel.finishPlacing();
  auto first = panel.placedText();
  const double firstLower = panel.lowerLimit();

  const std::string page = longPage(16);
  ASSERT_TRUE(panel.showText(page, /*clean=*/true));
  EXPECT_FALSE(panel.showsNotice());
  int iterations = 0;
  while (panel.placing() && iterations < 10000) {
    EXPECT_EQ(panel.placedText(), first);  // the text shown before, until the new one is placed
    EXPECT_EQ(panel.lowerLimit(), firstLower);
    loop.runPending();
    ++iterations;
  }
  EXPECT_GT(iterations, 1);
  EXPECT_FALSE(panel.placing());
  EXPECT_NE(panel.placedText(), first);
  EXPECT_EQ(first->parent(), nullptr);
  expectPlacedAsOneField(panel, page);

  // The notice stops a placing and shows in txt itself.
  ASSERT_TRUE(panel.showText(page, /*clean=*/true));
  EXPECT_FALSE(panel.showText(std::nullopt, /*clean=*/true));
  EXPECT_FALSE(panel.placing());
  EXPECT_EQ(panel.placedText(), nullptr);
  EXPECT_TRUE(panel.field()->visible());
  EXPECT_TRUE(panel.showsNotice());
  loop.runPending();
  EXPECT_EQ(panel.placedText(), nullptr);
}

TEST(PrivacyPanelPlacing, ScrollingMovesThePlacedText) {
  PrivacyPanel panel;
  ASSERT_TRUE(panel.showText(longPage(2), /*clean=*/true));
  panel.finishPlacing();
  panel.scrollBy(-250);
  EXPECT_EQ(panel.field()->y(), PrivacyPanel::TEXT_TOP - 250);
  EXPECT_EQ(panel.placedText()->y(), PrivacyPanel::TEXT_TOP - 250);
  panel.scrollBy(-1e6);
  EXPECT_EQ(panel.placedText()->y(), panel.lowerLimit());
}

}  // namespace

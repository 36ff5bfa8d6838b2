// The privacy panel places a full text a share at a time into stacked
// parts: they draw what one field holding the whole text draws, the scroll
// limits are that field's, and the text shown before stays until the new
// one is placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "privacy/PrivacyPanel.h"
#include "privacy/PrivacyText.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Compositor.h"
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

// The placed parts draw the pixels one field holding the whole text draws,
// at the panel's scale and at one that is not a whole number, and give the
// scroll limits that field gives.
void expectPlacedAsOneField(const PrivacyPanel& panel, const std::string& page) {
  auto txt = panel.field();
  auto whole = std::make_shared<rt::TextField>();
  whole->setMultiline(true);
  whole->setWordWrap(true);
  whole->setDefaultTextFormat(txt->defaultTextFormat());
  whole->setWidth(txt->width());
  whole->setHtmlText(ovrilla::styleLinks(ovrilla::cleanPrivacyText(page), PrivacyPanel::LINK_COLOR));
  whole->setHeight(whole->textHeight() + 100);
  EXPECT_DOUBLE_EQ(panel.lowerLimit(), PrivacyPanel::TEXT_AREA_END - (whole->textHeight() + 100));
  EXPECT_DOUBLE_EQ(txt->height(), whole->textHeight() + 100);
  EXPECT_EQ(txt->htmlText(), whole->htmlText());
  EXPECT_FALSE(txt->visible());

  auto placed = panel.placedText();
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->x(), txt->x());
  EXPECT_EQ(placed->y(), txt->y());
  for (double scale : {1.0, 1.37}) {
    SCOPED_TRACE(scale);
    // One field's raster holds at most 8192 rows, at a scale up to 1.7
    // times the one asked for: compare above that.
    const double shown = std::min(whole->textHeight() + 100, 4500.0);
    const int w = int(std::ceil(txt->width() * scale)) + 4, h = int(std::ceil(shown * scale));
    const rt::Matrix m = rt::Matrix::scaling(scale, scale);
    auto want = rt::renderToImage(*whole, w, h, m);
    auto got = rt::renderToImage(*placed, w, h, m);
    // Glyphs drawn at a position summed another way may round to the next
    // step of a level or two; a line out of place differs by far more.
    int differ = 0, firstRow = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int shift = 0; shift < 32; shift += 8)
          if (std::abs(int((want->at(x, y) >> shift) & 255) - int((got->at(x, y) >> shift) & 255)) > 8) {
            if (firstRow < 0) firstRow = y;
            ++differ;
          }
    EXPECT_EQ(differ, 0) << "first at row " << firstRow;
  }
}

TEST(PrivacyPanelPlacing, PlacedTextDrawsAsOneField) {
  struct Case {
    const char* what;
    std::string page;
  };
  const Case cases[] = {
      {"the shipped page", shippedPage()},
      {"a long page", longPage(8)},
      {"one long paragraph", [] {
         std::string s = "<body><p>";
         for (int i = 0; i < 600; ++i) s += "Word" + std::to_string(i) + " and <b>more</b> words, ";
         return s + "</p></body>";
       }()},
      // which makes one field wrap all of its text at any character
      {"a run too long for a line at its end", longPage(1) + "<p>" + std::string(300, 'w') + "</p>"},
      {"centred, with line breaks and runs of empty lines",
       "<body><p align=\"center\">" + [] {
         std::string s;
         for (int i = 0; i < 400; ++i) s += "centred ";
         return s;
       }() + "end</p>" +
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

// A tap on a link of the placed text opens its address, as in one field;
// a tap beside it opens nothing.
TEST(PrivacyPanelPlacing, LinksInThePlacedTextOpen) {
  std::vector<std::string> opened;
  auto keep = rt::TextField::urlOpener();
  rt::TextField::urlOpener() = [&](const std::string& url) { opened.push_back(url); };
  auto stage = std::make_shared<rt::Stage>();
  auto root = std::make_shared<rt::Container>();
  stage->addChild(root);
  PrivacyPanel panel;
  std::string words;
  while (words.size() < 1000) words += "Words about privacy. ";
  const std::string page = "<body><p>" + words + "</p><p><a href=\"https://example.org/rules\">Rules</a> and " + words +
                           words + words + "</p></body>";
  ASSERT_TRUE(panel.showText(page, /*clean=*/true));
  panel.finishPlacing();
  panel.show(*root);
  auto placed = panel.placedText();
  ASSERT_GT(placed->numChildren(), 1);
  // "Rules" begins the second part.
  auto part = placed->getChildAt(1);
  rt::Rect box = part->getBounds(part.get());
  for (double dx : {400.0, 12.0}) {
    rt::Point at = part->localToGlobal({box.left() + dx, box.top() + 12});
    stage->pointerDownAt(at);
    stage->pointerUpAt(at);
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/rules"});
  rt::TextField::urlOpener() = keep;
}

}  // namespace

// The privacy page's cleaning gives exactly what the plain form of its rule
// gives (500 passes, each searching from the start), kept here as the
// reference: on the shipped page, on texts where one removal makes the next
// match, and on random texts of the pieces the rule acts on.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "privacy/PrivacyText.h"
#include "privacy_text_reference.h"

namespace {

std::string repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(PrivacyTextCleaning, SameAsThePlainRuleOnTheShippedPageAndEdgeCases) {
  std::ifstream in(std::string(OVRILLA_STUB_DATA_DIR) + "/privacy.mobile.html", std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  ASSERT_GT(page.str().size(), 3000u);

  struct Case {
    const char* what;
    std::string in;
  };
  const Case cases[] = {
      {"the shipped page", page.str()},
      {"the shipped page, spaced out", [&] {
         std::string s;
         for (char c : page.str()) s += c == ' ' ? std::string("  \t ") : std::string(1, c);
         return s;
       }()},
      {"empty", ""},
      {"only <body>", "<body>"},
      {"</body> before <body>", "a</body>b<body>c"},
      {"a removed space makes a break", "x<br   />y<br />z"},
      {"a removed tab makes a double space and a break", "a \t b<br\t />c"},
      {"a removed break makes a break", "<br<br /> /><br<br<br /> /> />"},
      {"a removed break makes a double space", " <br /> <br /> <br /> "},
      {"a merged pair makes a pair", "<br /><br /><br /><br /><br />"},
      {"a removed break cuts into <body>", "<bo<br />dy>in</bo<br />dy>"},
      {"500 double spaces and one more", repeat("  ", 501) + "<body>x</body>"},
      {"far more of each than 500 passes remove",
       repeat(" ", 1500) + repeat("\t", 700) + repeat("<br />", 1300) + "<body>" + repeat("a  \tb<br />", 400)},
      {"matches made early, after 500 passes still more found later",
       repeat("x \t ", 600) + repeat("y  ", 600) + repeat("<br<br /> />", 600)},
      {"long runs of breaks between words", repeat("w<br /><br /><br /><br /><br /><br /><br />", 300)},
  };
  for (const auto& c : cases) EXPECT_EQ(ovrilla::cleanPrivacyText(c.in), privacy_reference::clean(c.in)) << c.what;
}

// Random texts of the pieces the rule acts on, short ones and some long
// enough that the 500 passes run out before the removals do.
TEST(PrivacyTextCleaning, SameAsThePlainRuleOnRandomTexts) {
  const std::vector<std::string> pieces = {"  ", " ",      "\t",      "<br />", "<br /><br />", "<body>",
                                           "</body>", "<br", " />", "<",      "a",            "bc"};
  std::mt19937 random(20261224);
  for (int n = 0; n < 3000; ++n) {
    size_t count = n % 100 == 0 ? 3000 + random() % 4000 : random() % 60;
    std::string text;
    for (size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    ASSERT_EQ(ovrilla::cleanPrivacyText(text), privacy_reference::clean(text)) << "text " << n << ": [" << text << "]";
  }
}

}  // namespace

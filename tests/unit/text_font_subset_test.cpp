// The CJK faces the build ships are cut down to the game's characters and
// each script's everyday set. Every text the game ships in Chinese,
// Japanese and Korean, and every language's own name, must come out of
// the cut faces exactly as out of the whole collections: the same size and
// the same pixels, regular and bold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdlib.h>
#include <string>
#include <vector>

#include "localization/LanguageEngine.h"
#include "runtime/text/FontSetup.h"
#include "runtime/text/TextField.h"
#include "shipped_texts.h"

namespace {

namespace fs = std::filesystem;

struct Drawn {
  double width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const Drawn&) const = default;
};

std::vector<std::string> cjkTexts() {
  std::vector<std::string> texts;
  for (const char* suffix : {"ZH", "JA", "KO"})
    for (auto& t : ovrilla::testing::shippedTexts(suffix)) texts.push_back(t);
  for (const auto& row : ovrilla::LanguageEngine::LANGUAGE_ROWS) texts.emplace_back(row.longName);
  return texts;
}

// Each text drawn on one line at a size the game uses, in both weights.
std::map<std::string, Drawn> drawAll(const std::vector<std::string>& texts) {
  std::map<std::string, Drawn> out;
  for (bool bold : {false, true}) {
    for (const auto& text : texts) {
      auto field = std::make_shared<rt::TextField>();
      rt::TextFormat f;
      f.size = 30;
      f.bold = bold;
      field->setDefaultTextFormat(f);
      field->setWidth(4000);
      field->setHeight(200);
      field->setText(text);
      const rt::Raster& r = field->raster(1);
      out[(bold ? "bold " : "") + text] = Drawn{field->textWidth(), field->textHeight(), r.image->pixels};
    }
  }
  return out;
}

TEST(TextFonts, CutCjkFacesDrawEveryShippedTextAsTheWholeOnes) {
  const fs::path collections = "/usr/share/fonts/opentype/noto";
  const fs::path built = OVRILLA_FONT_DIR;
  if (!fs::exists(collections / "NotoSansCJK-Regular.ttc") || !fs::exists(built / "NotoSansCJKSC-Regular.otf"))
    GTEST_SKIP() << "needs the whole CJK collections and a build with cut faces";
  // The same faces, with the whole collections in place of the cut ones.
  // A folder of this run's own: other builds may run the same test now.
  std::string folder = (fs::temp_directory_path() / "ovrilla-whole-cjk-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const fs::path whole = folder;
  for (const auto& e : fs::directory_iterator(built)) {
    const std::string name = e.path().filename().string();
    if (name.find("CJK") == std::string::npos && e.path().extension() != ".conf")
      fs::create_symlink(e.path(), whole / name);
  }
  for (const char* c : {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc"}) fs::create_symlink(collections / c, whole / c);

  const auto texts = cjkTexts();
  ASSERT_GT(texts.size(), 50u);
  ASSERT_TRUE(rt::text::FontSetup::init(whole.string()));
  const auto fromWhole = drawAll(texts);
  ASSERT_TRUE(rt::text::FontSetup::init(built.string()));
  const auto fromCut = drawAll(texts);
  rt::text::FontSetup::init();
  fs::remove_all(whole);

  int differing = 0;
  for (const auto& [text, drawn] : fromWhole) {
    const Drawn& cut = fromCut.at(text);
    if (cut == drawn) continue;
    if (++differing <= 5)
      ADD_FAILURE() << "\"" << text << "\": " << drawn.width << " x " << drawn.height << " from the whole faces, "
                    << cut.width << " x " << cut.height << " from the cut ones"
                    << (cut.width == drawn.width && cut.height == drawn.height ? " (the pixels differ)" : "") << [&] {
                         int n = 0, most = 0;
                         for (size_t i = 0; i < std::min(cut.pixels.size(), drawn.pixels.size()); ++i)
                           if (cut.pixels[i] != drawn.pixels[i]) {
                             ++n;
                             most = std::max(most, std::abs(int(cut.pixels[i] >> 24) - int(drawn.pixels[i] >> 24)));
                           }
                         return " n=" + std::to_string(n) + " most=" + std::to_string(most) + " of " + std::to_string(cut.pixels.size());
                       }();
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace

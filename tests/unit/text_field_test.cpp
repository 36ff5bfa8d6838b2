// The text field as a display object: its box and gutter, auto-size,
// formats, properties by name, links, drawing, and fields made from art.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "runtime/art/SymbolModel.h"
#include "runtime/core/Log.h"
#include "runtime/display/Container.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/FontSetup.h"
#include "runtime/text/TextField.h"
#include "runtime/text/TextLayout.h"
#include "runtime/text/TextMaker.h"

namespace {

using rt::AutoSize;
using rt::TextField;
using rt::TextFormat;

std::shared_ptr<TextField> makeField(double w = 300, double h = 40, double size = 20) {
  auto tf = std::make_shared<TextField>();
  TextFormat f;
  f.size = size;
  tf->setDefaultTextFormat(f);
  tf->setWidth(w);
  tf->setHeight(h);
  return tf;
}

TEST(TextField, TextSitsTwoPointsInsideTheBox) {
  auto tf = makeField();
  tf->setText("Hello");
  auto c = *tf->getCharBoundaries(0);
  EXPECT_NEAR(c.x, 2, 0.01);
  EXPECT_NEAR(c.y, 2, 0.01);
  // The box is what was set, whatever the text.
  EXPECT_DOUBLE_EQ(tf->width(), 300);
  EXPECT_DOUBLE_EQ(tf->height(), 40);

  // Auto-sized, the box is the text plus the gutter on both sides.
  tf->setAutoSize(AutoSize::Left);
  EXPECT_NEAR(tf->width(), tf->textWidth() + 4, 1e-9);
  EXPECT_NEAR(tf->height(), tf->textHeight() + 4, 1e-9);
  tf->setText("Hello\nworld, longer");
  EXPECT_NEAR(tf->width(), tf->textWidth() + 4, 1e-9);
  EXPECT_NEAR(tf->height(), tf->textHeight() + 4, 1e-9);
  EXPECT_EQ(tf->numLines(), 2);

  // A scaled field reports its box in the parent's space.
  tf->setAutoSize(AutoSize::None);
  tf->setScaleX(2);
  tf->setWidth(300);
  EXPECT_DOUBLE_EQ(tf->width(), 300);
  EXPECT_DOUBLE_EQ(tf->localBounds().width, 150);
}

// A word wider than its field is cut into lines that each fit, the whole of
// it kept; ordinary words in the same field still break at their spaces, and
// so do they beside a long run that is only moderately long.
TEST(TextField, WordsWiderThanTheFieldAreCutIntoLinesThatFit) {
  struct Case {
    std::string text;
    bool breaksOnlyAtSpaces;
  };
  const std::string hostile(5000, 'w');
  const Case cases[] = {
      {hostile, false},
      {"camping " + hostile + " by the lake", false},
      {"a tent by the lake and a fire " + std::string(150, 'x') + " then fish for supper", true},
      {"a tent by the lake and a fire then fish for supper with dad", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    auto tf = makeField(120, 40);
    tf->setMultiline(true);
    tf->setWordWrap(true);
    tf->setText(c.text);
    ASSERT_GT(tf->numLines(), 1);
    std::string joined;
    std::vector<std::string> tokens;  // what each line holds, word by word
    for (int i = 0; i < tf->numLines(); ++i) {
      const std::string line = tf->getLineText(i);
      joined += line;
      std::string shown = line;  // trailing spaces hang past the edge in any wrapped text
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      auto probe = makeField(1000, 40);
      probe->setText(shown);
      EXPECT_LE(probe->textWidth(), 120 - 4 + 0.5) << "line " << i << ": " << shown;
      for (size_t at = 0; at < shown.size();) {
        size_t end = std::min(shown.find(' ', at), shown.size());
        tokens.push_back(shown.substr(at, end - at));
        at = end + 1;
      }
    }
    if (c.breaksOnlyAtSpaces) {
      for (size_t at = 0; at < c.text.size();) {
        size_t end = std::min(c.text.find(' ', at), c.text.size());
        const std::string word = c.text.substr(at, end - at);
        if (word.size() < 20)
          EXPECT_NE(std::find(tokens.begin(), tokens.end(), word), tokens.end()) << "\"" << word << "\" was cut";
        at = end + 1;
      }
    }
    EXPECT_EQ(joined, c.text);
  }
}

TEST(TextField, AutoSizeKeepsItsEdge) {
  struct Case {
    AutoSize mode;
    double left, right;  // expected box edges in the parent; NAN where it moves
  };
  for (auto mode : {AutoSize::Left, AutoSize::Center, AutoSize::Right}) {
    SCOPED_TRACE(rt::toString(mode));
    auto tf = makeField(300, 40);
    tf->setX(100);
    tf->setText("Tap");
    tf->setAutoSize(mode);
    rt::Rect b = tf->getBounds(nullptr);
    double w = tf->textWidth() + 4;
    EXPECT_NEAR(b.width, w, 1e-9);
    if (mode == AutoSize::Left) EXPECT_NEAR(b.x, 100, 1e-9);
    if (mode == AutoSize::Center) EXPECT_NEAR(b.x + b.width / 2, 250, 1e-9);
    if (mode == AutoSize::Right) EXPECT_NEAR(b.right(), 400, 1e-9);
    // The object itself does not move, and the text follows the box.
    EXPECT_DOUBLE_EQ(tf->x(), 100);
    EXPECT_NEAR(tf->localToGlobal({tf->getCharBoundaries(0)->x, 0}).x, b.x + 2, 1e-6);
    // Growing the text keeps the same edge.
    tf->setText("Tap here to play");
    b = tf->getBounds(nullptr);
    if (mode == AutoSize::Left) EXPECT_NEAR(b.x, 100, 1e-9);
    if (mode == AutoSize::Center) EXPECT_NEAR(b.x + b.width / 2, 250, 1e-9);
    if (mode == AutoSize::Right) EXPECT_NEAR(b.right(), 400, 1e-9);
  }

  // A wrapping field keeps its width and grows downwards.
  auto wrap = makeField(120, 10);
  wrap->setWordWrap(true);
  wrap->setAutoSize(AutoSize::Left);
  wrap->setText("one two three four five six");
  EXPECT_DOUBLE_EQ(wrap->width(), 120);
  EXPECT_GT(wrap->numLines(), 1);
  EXPECT_NEAR(wrap->height(), wrap->textHeight() + 4, 1e-9);
}

TEST(TextField, FormatsOfTextAndRanges) {
  auto tf = makeField();
  tf->setText("Learn More");
  TextFormat orange;
  orange.color = 0xFF9715;
  orange.bold = true;
  tf->setTextFormat(orange, 6, 10);
  EXPECT_EQ(tf->getTextFormat(6, 10).color, 0xFF9715u);
  EXPECT_EQ(tf->getTextFormat(0, 5).bold, false);
  EXPECT_EQ(tf->getTextFormat().bold, std::nullopt);  // mixed over the whole text
  EXPECT_EQ(tf->getTextFormat().size, 20.0);
  EXPECT_EQ(tf->getTextFormat(7).color, 0xFF9715u);  // one character

  // Bold letters are wider: formats reach the layout.
  double before = tf->textWidth();
  TextFormat bold;
  bold.bold = true;
  tf->setTextFormat(bold);
  EXPECT_GT(tf->textWidth(), before);

  // Setting the text again gives it the default format; the default
  // format changes only later texts.
  tf->setText("Learn More");
  EXPECT_EQ(tf->getTextFormat().bold, false);
  EXPECT_EQ(tf->getTextFormat().color, 0x000000u);
  TextFormat big;
  big.size = 40;
  tf->setDefaultTextFormat(big);
  EXPECT_EQ(tf->getTextFormat().size, 20.0);
  tf->setText("x");
  EXPECT_EQ(tf->getTextFormat().size, 40.0);

  // Shrinking one point at a time, as fitting code does, always shrinks
  // the measurement, down to sizes below one point.
  tf->setText("Tap here");
  double last = 1e9;
  for (double s = 30; s >= 0; --s) {
    TextFormat f;
    f.size = s;
    tf->setTextFormat(f);
    EXPECT_LE(tf->textWidth(), last);
    last = tf->textWidth();
  }

  tf->setTextColor(0x123456);
  EXPECT_EQ(tf->textColor(), 0x123456u);
  tf->setText("new");
  EXPECT_EQ(tf->textColor(), 0x123456u);
}

// A field's text size read before it is drawn (measured by shaping, the
// layout not yet made) is the size its layout gives, after every kind of
// change, for texts measured so and for those that need the layout.
TEST(TextField, TextSizeBeforeDrawingIsTheLayoutsSize) {
  struct Change {
    const char* what;
    std::function<void(TextField&)> apply;
  };
  TextFormat bigger, bold, orange, wide;
  bigger.size = 31;
  bold.bold = true;
  orange.color = 0xFF9715;
  wide.letterSpacing = 3;
  const std::vector<Change> changes = {
      {"a text", [](TextField& tf) { tf.setText("Tent Trail"); }},
      {"a bigger size", [&](TextField& tf) { tf.setTextFormat(bigger); }},
      {"bold", [&](TextField& tf) { tf.setTextFormat(bold); }},
      {"a right-to-left text", [](TextField& tf) { tf.setText("\u0627\u0644\u0639\u0631\u0628\u064A\u0629"); }},
      {"a text in two faces", [](TextField& tf) { tf.setText("Ovrilla \u4E2D\u6587"); }},
      {"two lines", [](TextField& tf) { tf.setText("Exit\nthe game?"); }},
      {"one line again", [](TextField& tf) { tf.setText("Resume the game"); }},
      {"a range in colour", [&](TextField& tf) { tf.setTextFormat(orange, 0, 6); }},
      {"letter spacing", [&](TextField& tf) { tf.setTextFormat(wide); }},
      {"word wrap", [](TextField& tf) {
         tf.setText("Please wait while the camp is made ready");
         tf.setWordWrap(true);
       }},
      {"no wrap", [](TextField& tf) { tf.setWordWrap(false); }},
      {"auto-size", [](TextField& tf) { tf.setAutoSize(AutoSize::Center); }},
      {"a text while auto-sized", [](TextField& tf) { tf.setText("NEW"); }},
      {"fixed box", [](TextField& tf) { tf.setAutoSize(AutoSize::None); }},
      {"an empty text", [](TextField& tf) { tf.setText(""); }},
  };
  auto tf = makeField(200, 40, 20);
  for (const Change& change : changes) {
    change.apply(*tf);
    const rt::Rect box = tf->localBounds();
    const double width = tf->textWidth(), height = tf->textHeight();
    EXPECT_EQ(width, tf->layout().textWidth()) << change.what;
    EXPECT_EQ(height, tf->layout().textHeight()) << change.what;
    EXPECT_EQ(box.x, tf->localBounds().x) << change.what;
    EXPECT_EQ(box.width, tf->localBounds().width) << change.what;
    EXPECT_EQ(box.height, tf->localBounds().height) << change.what;
  }
}

TEST(TextField, HtmlTextAndLinks) {
  auto tf = makeField(400, 40);
  tf->setHtmlText("Read <a href=\"event:hndShowPrivacy\"><b>Learn More</b></a> or <a href=\"https://x.test/\">site</a>");
  EXPECT_EQ(tf->text(), "Read Learn More or site");
  EXPECT_EQ(tf->getTextFormat(5).bold, true);
  EXPECT_EQ(tf->getTextFormat(4).bold, false);

  std::string linked;
  tf->on(rt::events::LINK, [&](rt::Event& e) { linked = static_cast<rt::TextEvent&>(e).text; });
  std::string opened;
  rt::TextField::urlOpener() = [&](const std::string& u) { opened = u; };
  auto clickOn = [&](long index) {
    rt::Rect c = *tf->getCharBoundaries(index);
    rt::MouseEvent click(rt::events::CLICK, true, c.x + c.width / 2, c.y + c.height / 2);
    tf->dispatchEvent(click);
  };
  clickOn(1);
  EXPECT_EQ(linked, "");
  clickOn(7);
  EXPECT_EQ(linked, "hndShowPrivacy");
  clickOn(20);
  EXPECT_EQ(opened, "https://x.test/");
  rt::TextField::urlOpener() = nullptr;

  // The field's HTML reads back to the same text and looks.
  auto copy = makeField(400, 40);
  copy->setHtmlText(tf->htmlText());
  EXPECT_EQ(copy->text(), tf->text());
  EXPECT_EQ(copy->getTextFormat(5, 15).url, "event:hndShowPrivacy");
  EXPECT_EQ(copy->getTextFormat(5, 15).bold, true);
  EXPECT_NEAR(copy->textWidth(), tf->textWidth(), 1e-9);

  // maxChars cuts what is set.
  tf->setMaxChars(4);
  EXPECT_EQ(tf->text(), "Read");
  tf->setHtmlText("<b>abcdefg</b>");
  EXPECT_EQ(tf->text(), "abcd");
}

TEST(TextField, PropertiesByName) {
  auto tf = makeField(200, 50);
  rt::Object& o = *tf;
  struct Case {
    const char* name;
    rt::Value value;
  };
  const Case writable[] = {
      {"text", "Hello"}, {"multiline", true}, {"wordWrap", true}, {"autoSize", "none"}, {"selectable", false},
      {"embedFonts", true}, {"maxChars", 30}, {"border", true}, {"background", true}, {"width", 180.0},
      {"height", 60.0}, {"textColor", int64_t(0xFF9715)},
  };
  for (const auto& c : writable) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(o.setProperty(c.name, c.value));
    EXPECT_EQ(o.getProperty(c.name).toText(), c.value.toText());
  }
  EXPECT_TRUE(o.setProperty("htmlText", "<b>Hi</b> there"));
  EXPECT_EQ(o.getProperty("text").toText(), "Hi there");
  EXPECT_EQ(o.getProperty("length").toInt(), 8);
  EXPECT_DOUBLE_EQ(o.getProperty("textWidth").toReal(), tf->textWidth());
  EXPECT_DOUBLE_EQ(o.getProperty("textHeight").toReal(), tf->textHeight());
  EXPECT_EQ(o.getProperty("numLines").toInt(), 1);
  // Measurements are read-only; the display object's own properties remain.
  EXPECT_FALSE(o.setProperty("textWidth", 5.0));
  EXPECT_TRUE(o.setProperty("x", 12.0));
  EXPECT_DOUBLE_EQ(tf->x(), 12);
  EXPECT_TRUE(o.getProperty("nonsense").isNone());
}

// Alpha of the raster at a local point.
int alphaAt(const rt::Raster& r, double x, double y) {
  int px = int((x - r.originX) * r.scale), py = int((y - r.originY) * r.scale);
  if (px < 0 || py < 0 || px >= r.image->width || py >= r.image->height) return -1;
  return r.image->at(px, py) >> 24;
}

TEST(TextField, DrawsIntoTheRasterClippedToTheBox) {
  auto tf = makeField(60, 30, 20);
  tf->setText("Hello wide world");  // wider than the box
  const rt::Raster& r1 = tf->raster(1);
  ASSERT_TRUE(r1.image && !r1.image->empty());
  EXPECT_LE(r1.image->width, 62);
  long ink = 0, outside = 0;
  for (int y = 0; y < r1.image->height; ++y)
    for (int x = 0; x < r1.image->width; ++x) {
      if (!(r1.image->at(x, y) >> 24)) continue;
      double lx = r1.originX + x + 0.5, ly = r1.originY + y + 0.5;
      ++ink;
      if (lx < 0 || ly < 0 || lx > 60 || ly > 30) ++outside;
    }
  EXPECT_GT(ink, 50);
  EXPECT_EQ(outside, 0);
  // Drawn again at twice the scale: a raster twice as large.
  const rt::Raster& r2 = tf->raster(2);
  EXPECT_EQ(r2.scale, 2);
  EXPECT_NEAR(r2.image->width, 2 * 60 + 2, 2);

  // Italic without an italic face is slanted, not drawn upright.
  auto upright = makeField(100, 30);
  upright->setText("l");
  auto slanted = makeField(100, 30);
  slanted->setText("l");
  TextFormat it;
  it.italic = true;
  slanted->setTextFormat(it);
  auto count = [](const rt::Raster& r) {
    std::vector<int> rowLeft;
    for (int y = 0; y < r.image->height; ++y)
      for (int x = 0; x < r.image->width; ++x)
        if ((r.image->at(x, y) >> 24) > 128) {
          rowLeft.push_back(x);
          break;
        }
    return rowLeft.empty() ? 0 : rowLeft.front() - rowLeft.back();  // top row minus bottom row
  };
  EXPECT_LE(count(upright->raster(4)), 1);
  EXPECT_GT(count(slanted->raster(4)), 4);

  // Background and border draw over the whole box; the pointer hits the box.
  auto box = makeField(50, 20);
  box->setBackground(true, 0x00FF00);
  const rt::Raster& rb = box->raster(1);
  EXPECT_EQ(alphaAt(rb, 25, 10), 255);
  EXPECT_EQ(rb.image->at(int(25 - rb.originX), int(10 - rb.originY)) & 0xFFFFFF, 0x00FF00u);
  EXPECT_TRUE(makeField(50, 20)->hitLocal({25, 10}));
  EXPECT_TRUE(makeField(50, 20)->interactive());
}

TEST(TextField, MadeFromArt) {
  rt::art::TextDef def;
  def.text = "<b>Play</b>";
  def.html = true;
  def.font = "Comfortaa";
  def.size = 36;
  def.color = 0x4A3426;
  def.align = "center";
  def.width = 240;
  def.height = 50;
  def.multiline = true;
  def.wordWrap = true;
  auto tf = rt::text::makeTextField(def);
  EXPECT_EQ(tf->text(), "Play");
  EXPECT_DOUBLE_EQ(tf->width(), 240);
  EXPECT_DOUBLE_EQ(tf->height(), 50);
  EXPECT_TRUE(tf->multiline());
  EXPECT_TRUE(tf->wordWrap());
  TextFormat f = tf->getTextFormat();
  EXPECT_EQ(f.size, 36.0);
  EXPECT_EQ(f.color, 0x4A3426u);
  EXPECT_EQ(f.bold, true);
  EXPECT_EQ(f.align, rt::TextAlign::Center);
  EXPECT_EQ(tf->defaultTextFormat().font, "Comfortaa");

  // Through the symbol factory, as the art library makes its fields.
  auto lib = std::make_shared<rt::art::Library>();
  rt::art::Symbol sym;
  sym.name = "TxtLabel";
  sym.kind = rt::art::SymbolKind::Text;
  sym.text.text = "Menu";
  lib->symbols["TxtLabel"] = sym;
  rt::SymbolFactory factory;
  factory.setTextMaker(rt::text::textMaker());
  auto obj = factory.create(lib, "TxtLabel");
  auto made = std::dynamic_pointer_cast<TextField>(obj);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->text(), "Menu");
  EXPECT_EQ(made->className, "TxtLabel");
}

TEST(TextFonts, AMissingFontFolderIsLoggedAndSurvived) {
  std::vector<std::string> lines;
  int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_FALSE(rt::text::FontSetup::init("/nonexistent/fonts"));
  rt::removeLogSink(sink);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("no fonts found"), std::string::npos);
  {
    auto tf = makeField();
    tf->setText("Hello");
    EXPECT_GE(tf->textWidth(), 0);  // lays out, without glyphs
    tf->raster(1);
  }
  // The build's folder brings the faces back.
  EXPECT_TRUE(rt::text::FontSetup::init(""));
  auto tf = makeField();
  tf->setText("Hello");
  EXPECT_EQ(tf->layout().familyAt(0), "Comfortaa");
  EXPECT_EQ(tf->layout().unknownGlyphs(), 0);
}

// A font folder that was moved, or whose fonts.conf is broken, still gives
// its own faces, and only those: the system's fonts never fill in.
TEST(TextFonts, AFolderGivesItsOwnFacesOnly) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* conf;  // nullptr: no fonts.conf
  };
  const Case cases[] = {
      {"no fonts.conf", nullptr},
      {"moved folder", "<?xml version=\"1.0\"?><fontconfig><dir>/nonexistent/moved</dir></fontconfig>"},
      {"broken fonts.conf", "<fontconfig><dir>unclosed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = fs::temp_directory_path() / ("ovrilla-text-fonts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(OVRILLA_FONT_DIR) / "Comfortaa-Regular.ttf", dir / "Comfortaa-Regular.ttf");
    if (c.conf) std::ofstream(dir / "fonts.conf") << c.conf;
    EXPECT_TRUE(rt::text::FontSetup::init(dir.string()));
    EXPECT_EQ(rt::text::FontSetup::loadedFamilies(), std::vector<std::string>{"Comfortaa"});
    {
      auto tf = makeField();
      tf->setText("Hello");
      EXPECT_EQ(tf->layout().familyAt(0), "Comfortaa");
      EXPECT_EQ(tf->layout().unknownGlyphs(), 0);
      tf->setText("مرحبا");
      EXPECT_EQ(tf->layout().unknownGlyphs(), 5);
    }
    fs::remove_all(dir);
  }
  EXPECT_TRUE(rt::text::FontSetup::init(""));
}

// The work Pango hands to a thread of its own for each new font request
// (matching and sorting faces) runs on the thread that asks, before the
// request returns; any other thread is still made. Texts laid out at sizes
// never asked for before find their faces as ever.
TEST(TextFonts, FontMatchingRunsOnTheAskingThread) {
  struct Case {
    const char* name;
    bool here;
  };
  const Case cases[] = {
      {rt::text::FontSetup::kMatchThread, true},
      {rt::text::FontSetup::kSortThread, true},
      {"[pango] FcInit", false},
      {"game worker", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<GThread*> ranOn{nullptr};
    GThread* made = g_thread_new(
        c.name,
        [](gpointer seen) -> gpointer {
          static_cast<std::atomic<GThread*>*>(seen)->store(g_thread_self());
          return nullptr;
        },
        &ranOn);
    if (c.here) {
      EXPECT_EQ(ranOn.load(), g_thread_self());
      g_thread_unref(made);
    } else {
      g_thread_join(made);
      EXPECT_NE(ranOn.load(), g_thread_self());
      EXPECT_NE(ranOn.load(), nullptr);
    }
  }
  for (double size : {13.5, 41.0, 77.0}) {
    auto tf = makeField(600, 200, size);
    tf->setText("Hello \u0645\u0631\u062D\u0628\u0627 \u4E2D\u6587");
    EXPECT_EQ(tf->layout().familyAt(0), "Comfortaa");
    EXPECT_EQ(tf->layout().familyAt(6), "Noto Sans Arabic");
    EXPECT_EQ(tf->layout().familyAt(12), "Noto Sans CJK SC");
    EXPECT_EQ(tf->layout().unknownGlyphs(), 0);
  }
}

}  // namespace

// The display elements of the consent popups: the picture library and its
// tint, pictures, vector art, texts with a link, buttons, and the table of
// properties each kind answers by name.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <string>
#include <vector>

#include "privacy/elements/GM.h"
#include "privacy/elements/PubButton.h"
#include "privacy/elements/PubPicBase.h"
#include "privacy/elements/PubVector.h"
#include "privacy/script/CtrlEU.h"
#include "privacy/script/MemoryConsentHost.h"
#include "privacy/script/PropertyPath.h"
#include "privacy/script/RecordingElements.h"
#include "privacy/script/ScriptError.h"
#include "privacy/ConsentConversions.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/display/Event.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"

namespace ovrilla {
namespace {

// Exercises the consent popups' display elements by writing and reading properties through name
// paths, with values passed as text. The symbol factory and the picture library are process-wide,
// so both are reset around every test and the consent art is loaded afresh. Most tests build an
// element on its own and look at the bitmap, art, text field or filters behind it. The link test
// instead hangs its text under the controller's popup on a stage, so that a pointer press travels
// from the stage to the link's button and its script leaves a value in the host.
class PrivacyElementsDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SymbolFactory::instance().reset();
    rt::loadArt(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/consent.sym");
    // The library hands out the same bitmap on repeated calls, so it is emptied along with the
    // factory; otherwise a picture from an earlier test could be returned.
    PubPicBase::INS().reset();
    stage = std::make_shared<rt::Stage>();
    ctrl = std::make_shared<CtrlEU>(host, recording, false);
    stage->addChild(ctrl);
  }
  void TearDown() override {
    rt::SymbolFactory::instance().reset();
    PubPicBase::INS().reset();
  }
  // Expectations are compared as text, so a flag reads "true" and an unset object reads "null". A
  // ScriptError from the path lookup passes through, which the EXPECT_THROW checks rely on.
  static std::string read(rt::Object& o, const std::string& path) {
    return consent::toText(readPath(o, splitPath(path)));
  }
  // The value handed over is a string, even for numbers and flags, so a write also exercises the
  // element's conversion from text: "0x20" written to a height reads back as "32".
  static void write(rt::Object& o, const std::string& path, const std::string& value) {
    writePath(o, splitPath(path), rt::Value(value));
  }

  // Members are destroyed in reverse order, so host and recording, which are handed to ctrl, must
  // stay declared before it to outlive it.
  MemoryConsentHost host;
  RecordingElementFactory recording;
  std::shared_ptr<rt::Stage> stage;
  std::shared_ptr<CtrlEU> ctrl;
};

TEST_F(PrivacyElementsDisplay, LibraryBitmapsAreSharedAndVectorArtIsNewEachTime) {
  auto& lib = PubPicBase::INS();
  for (const char* name : {"BmpBgDark", "BmpBgHoney", "BmpBtnHoney", "BmpFlagUp", "BmpFlagDown"}) {
    SCOPED_TRACE(name);
    auto a = lib.getPic(name);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->empty());
    // Comparing shared pointers checks identity: the second call must return the same bitmap, not
    // an equal copy.
    EXPECT_EQ(a, lib.getPic(name));
  }
  for (const char* name : {"VecBgHoney", "VecBgBlue"}) {
    SCOPED_TRACE(name);
    // Each call must build its own piece, because a shown piece becomes a child of its element and
    // two elements could not both hold one instance.
    auto a = lib.getVec(name), b = lib.getVec(name);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_GT(a->width(), 100);
  }
  // Each list knows only its own kind.
  for (const char* name : {"VecBgBlue", "BmpNope", ""}) EXPECT_FALSE(lib.getPic(name)) << name;
  // A bitmap name, an unknown name and an empty name all give null here rather than an error.
  for (const char* name : {"BmpBgDark", "VecNope", ""}) EXPECT_FALSE(lib.getVec(name)) << name;
}

// SetUp has already loaded the art, so both the factory and the library are emptied again before
// asking. The names must then still yield something of usable size instead of null.
TEST_F(PrivacyElementsDisplay, LibraryStandsInWhenTheArtIsMissing) {
  rt::SymbolFactory::instance().reset();
  PubPicBase::INS().reset();
  auto pic = PubPicBase::INS().getPic("BmpBtnHoney");
  ASSERT_TRUE(pic);
  EXPECT_GE(pic->width, 300);
  auto vec = PubPicBase::INS().getVec("VecBgBlue");
  ASSERT_TRUE(vec);
  EXPECT_GT(vec->width(), 100);
}

// Each channel is divided by 255 and comes out at two decimals: in 0xFF9715 green is 151 / 255 =
// 0.592, giving 0.59, and blue is 21 / 255 = 0.082, giving 0.08. The decimal text 16750357 is the
// same colour. Text that is no number, such as "orange" or "#GG0000", counts as 0 and tints to
// black.
TEST_F(PrivacyElementsDisplay, TintTextsGiveColourMultipliers) {
  struct Case {
    const char* text;
    double r, g, b;
  } cases[] = {
      {"#FF9715", 1, 0.59, 0.08}, {"0xFF9715", 1, 0.59, 0.08}, {"16750357", 1, 0.59, 0.08},
      {"#808000", 0.5, 0.5, 0},   {"0", 0, 0, 0},              {"orange", 0, 0, 0},
      {"#GG0000", 0, 0, 0},       {"#FFFFFF", 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Pictures and vector art must agree on every tint text, so each case runs on both.
    for (ElementKind kind : {ElementKind::Picture, ElementKind::Vector}) {
      std::shared_ptr<PubEf> el;
      if (kind == ElementKind::Picture) el = std::make_shared<PubPicture>();
      else el = std::make_shared<PubVector>();
      write(*el, "color", c.text);
      auto m = GM::multipliers(*el);
      EXPECT_DOUBLE_EQ(m.red, c.r);
      EXPECT_DOUBLE_EQ(m.green, c.g);
      EXPECT_DOUBLE_EQ(m.blue, c.b);
    }
  }
}

// The tint may replace only the red, green and blue multipliers, at 0, 6 and 12 of the first
// matrix. The red offset at 4, the alpha multiplier at 18 and the second filter must survive.
TEST_F(PrivacyElementsDisplay, TintKeepsOffsetsAlphaAndLaterFilters) {
  rt::Shape s;
  rt::ColorMatrix offset;
  offset.m[4] = 20;
  offset.m[18] = 0.5;
  rt::ColorMatrix gray;
  gray.m[1] = 0.3;
  s.setFilters({offset, gray});
  // Red 0x80 is 128 / 255 = 0.502, which becomes 0.5; green is full and blue is zero.
  GM::setColorHex(s, 0x80FF00);
  ASSERT_EQ(s.filters().size(), 2u);
  const auto& m = s.filters()[0].m;
  EXPECT_DOUBLE_EQ(m[0], 0.5);
  EXPECT_DOUBLE_EQ(m[6], 1);
  EXPECT_DOUBLE_EQ(m[12], 0);
  EXPECT_DOUBLE_EQ(m[4], 20);
  EXPECT_DOUBLE_EQ(m[18], 0.5);
  EXPECT_EQ(s.filters()[1], gray);
  EXPECT_DOUBLE_EQ(GM::colorHex(128), 0.5);
  // Small channel values vanish at two decimals: 1 / 255 is 0.004 and gives 0, while 3 / 255 is
  // 0.012 and gives 0.01.
  EXPECT_DOUBLE_EQ(GM::colorHex(1), 0);
  EXPECT_DOUBLE_EQ(GM::colorHex(3), 0.01);
}

TEST_F(PrivacyElementsDisplay, PictureKeepsAWrittenSizeForLaterPictures) {
  PubPicture pic;
  // No picture is set yet, so the element has to remember this width and apply it when one
  // arrives.
  write(pic, "width", "200");
  write(pic, "defPic", "BmpBgHoney");
  EXPECT_DOUBLE_EQ(consent::toReal(readPath(pic, {"width"})), 200);
  double natural = PubPicBase::INS().getPic("BmpBgHoney")->height;
  // Height was never written, so it follows the picture's own size until the write below fixes it
  // too.
  EXPECT_DOUBLE_EQ(consent::toReal(readPath(pic, {"height"})), natural);
  write(pic, "height", "50");
  write(pic, "defPic", "BmpBtnHoney");
  EXPECT_DOUBLE_EQ(consent::toReal(readPath(pic, {"width"})), 200);
  EXPECT_DOUBLE_EQ(consent::toReal(readPath(pic, {"height"})), 50);
  EXPECT_EQ(pic.bmp->bitmapData(), PubPicBase::INS().getPic("BmpBtnHoney"));
  // An unknown name shows nothing.
  write(pic, "defPic", "BmpNope");
  // The old bitmap must go as well; an unknown name may not leave the previous picture standing.
  EXPECT_FALSE(pic.bmp->bitmapData());
  write(pic, "scale", "0.5");
  EXPECT_DOUBLE_EQ(pic.scaleX(), 0.5);
  EXPECT_DOUBLE_EQ(pic.scaleY(), 0.5);
}

// The width is remembered before there is any art, but reading a size needs a piece to measure and
// throws without one. Once a piece is shown the remembered 300 applies to it, and again to its
// replacement.
TEST_F(PrivacyElementsDisplay, VectorArtIsReplacedAndMeasuredOnlyWhenShown) {
  PubVector vec;
  write(vec, "width", "300");
  EXPECT_THROW(readPath(vec, {"width"}), ScriptError);
  EXPECT_THROW(readPath(vec, {"height"}), ScriptError);
  write(vec, "defPic", "VecBgBlue");
  // Holding a pointer keeps the old piece alive after it is replaced, so its missing parent can be
  // checked below.
  auto first = vec.mc;
  ASSERT_TRUE(first);
  EXPECT_NEAR(consent::toReal(readPath(vec, {"width"})), 300, 1e-6);
  write(vec, "defPic", "VecBgHoney");
  EXPECT_NE(vec.mc, first);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(vec.numChildren(), 1);
  EXPECT_NEAR(consent::toReal(readPath(vec, {"width"})), 300, 1e-6);
  write(vec, "defPic", "VecNope");
  EXPECT_FALSE(vec.mc);
  EXPECT_EQ(vec.numChildren(), 0);
}

TEST_F(PrivacyElementsDisplay, TextLinkMarkUpIsCutOut) {
  // Positions count characters of the shown text, not bytes: in "Über Äpfel!" the link begins at 5
  // although "Ü" takes two bytes in UTF-8. The expected colour, size and script are empty when the
  // attribute is absent, whereas underline is false both when absent and when 0. A size of "2x" is
  // read up to the first non-digit and gives 2.
  struct Case {
    const char* text;
    bool link;
    const char* shown;
    size_t begin, length;
    std::optional<uint32_t> color;
    bool underline;
    std::optional<int> size;
    std::optional<std::string> onPress;
  } cases[] = {
      {"Read our <a color=0xFF9715 underline=1 textSize=30 onPress=[goto=privacy;]>Privacy Policy</a> now", true,
       "Read our Privacy Policy now", 9, 14, 0xFF9715, true, 30, "goto=privacy;"},
      {"<a>Go</a>", true, "Go", 0, 2, std::nullopt, false, std::nullopt, std::nullopt},
      {"Über <a underline=0>Äpfel</a>!", true, "Über Äpfel!", 5, 5, std::nullopt, false, std::nullopt, std::nullopt},
      // Attributes are found anywhere in the text, the first of each.
      {"color=0x00FF00 <a color=0xFF0000>x</a>", true, "color=0x00FF00 x", 15, 1, 0x00FF00, false, std::nullopt,
       std::nullopt},
      {"a <a textSize=2x>b</a>", true, "a b", 2, 1, std::nullopt, false, 2, std::nullopt},
      {"no link here", false, "", 0, 0, std::nullopt, false, std::nullopt, std::nullopt},
      {"broken <a href", false, "", 0, 0, std::nullopt, false, std::nullopt, std::nullopt},
      {"open <a>never closed", false, "", 0, 0, std::nullopt, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto l = findTextLink(c.text);
    ASSERT_EQ(l.has_value(), c.link);
    // Without a complete link there is no result to look into; the other columns of such a case
    // are only filler.
    if (!l) continue;
    EXPECT_EQ(l->shown, c.shown);
    EXPECT_EQ(l->begin, c.begin);
    EXPECT_EQ(l->length, c.length);
    EXPECT_EQ(l->color, c.color);
    EXPECT_EQ(l->underline, c.underline);
    EXPECT_EQ(l->size, c.size);
    EXPECT_EQ(l->onPress, c.onPress);
  }
}

TEST_F(PrivacyElementsDisplay, TextLinkIsFormattedAndPressable) {
  auto txt = std::make_shared<PubText>();
  // The text must sit under the controller's popup for a press on the link to have its script run
  // against the host.
  ctrl->curPopUp->addChild(txt);
  write(*txt, "width", "700");
  write(*txt, "height", "120");
  write(*txt, "textSize", "20");
  write(*txt, "color", "0x112233");
  write(*txt, "text", "Read our <a color=0xFF9715 underline=1 textSize=30 onPress=[int_hit=1;]>Privacy Policy</a> now");
  auto& tf = *txt->tf;
  EXPECT_EQ(tf.text(), "Read our Privacy Policy now");
  // The range is begin 9 to end 23, the end not included: "Read our " is 9 characters long and
  // "Privacy Policy" 14.
  auto inLink = tf.getTextFormat(9, 23);
  EXPECT_EQ(inLink.color, 0xFF9715u);
  EXPECT_EQ(inLink.underline, true);
  EXPECT_EQ(inLink.size, 30);
  auto before = tf.getTextFormat(0, 8);
  EXPECT_EQ(before.color, 0x112233u);
  EXPECT_EQ(before.underline, false);
  EXPECT_EQ(before.size, 20);
  EXPECT_EQ(before.bold, true);

  // The invisible button lies over the link's words, not over "Read".
  auto btn = txt->btn;
  ASSERT_TRUE(btn);
  EXPECT_EQ(read(*txt, "btn"), consent::toText(rt::Value(std::static_pointer_cast<rt::Object>(btn))));
  EXPECT_DOUBLE_EQ(btn->alpha(), 0);
  EXPECT_EQ(btn->bg->bmp->bitmapData(), PubPicBase::INS().getPic("BmpBgDark"));
  // Character 23 is the space after the link, so its left edge marks where the link's words end.
  auto first = *tf.getCharBoundaries(9), after = *tf.getCharBoundaries(23);
  // Bounds are taken in the text element's own space so that they can be compared with the
  // character boxes. Pointer calls take stage points, hence the localToGlobal conversions below.
  rt::Rect area = btn->getBounds(txt.get());
  EXPECT_NEAR(area.x, first.x, 0.5);
  EXPECT_NEAR(area.right(), after.x, 0.5);
  EXPECT_NEAR(area.y, first.y, 0.5);
  rt::Point mid = txt->localToGlobal({(first.x + after.x) / 2, first.y + first.height / 2});
  rt::Point word = txt->localToGlobal({tf.getCharBoundaries(1)->x + 1, first.y + first.height / 2});
  stage->pointerDownAt(word);
  stage->pointerUpAt(word);
  // Looked up with find, because indexing the map would create the very entry that has to be
  // absent.
  EXPECT_TRUE(host.values.find("int_hit") == host.values.end());
  stage->pointerDownAt(mid);
  stage->pointerUpAt(mid);
  EXPECT_EQ(consent::toText(host.values["int_hit"]), "1");

  // A later base-format write returns the link to the base look; the button stays.
  write(*txt, "textSize", "24");
  // A base format covers the whole text, so the link's colour, underline and size are lost until a
  // text with a link is written again.
  auto back = tf.getTextFormat(9, 23);
  EXPECT_EQ(back.size, 24);
  EXPECT_EQ(back.color, 0x112233u);
  EXPECT_EQ(back.underline, false);
  EXPECT_EQ(txt->btn, btn);

  // A link at the end of the text reaches to its last character's right edge.
  write(*txt, "text", "Tap <a onPress=[int_hit=2;]>here</a>");
  EXPECT_EQ(txt->btn, btn);
  EXPECT_EQ(btn->onPress, "int_hit=2;");
  // "Tap here" has 8 characters and the link ends with number 7, so no following character can
  // supply the edge, unlike in the first text.
  EXPECT_NEAR(btn->getBounds(txt.get()).right(), tf.getCharBoundaries(7)->right(), 0.5);
  txt->dispose();
  EXPECT_FALSE(txt->btn);
}

// The label is 10 higher than its text size, so 36 gives 46 and 50 gives 60. It spans 0.9 of the
// face with 0.05 left on each side.
TEST_F(PrivacyElementsDisplay, ButtonDefaultsAndLabelSize) {
  auto btn = std::make_shared<PubButton>();
  auto face = PubPicBase::INS().getPic("BmpBtnHoney");
  EXPECT_EQ(btn->bg->bmp->bitmapData(), face);
  EXPECT_TRUE(btn->buttonMode);
  EXPECT_EQ(btn->txt->tf->text(), "Accept");
  EXPECT_EQ(btn->txt->tf->getTextFormat().color, 0u);
  EXPECT_EQ(btn->txt->tf->getTextFormat().size, 36);
  EXPECT_EQ(btn->txt->tf->getTextFormat().align, rt::TextAlign::Center);
  EXPECT_NEAR(btn->txt->tf->width(), 0.9 * face->width, 1e-9);
  EXPECT_NEAR(btn->txt->tf->height(), 46, 1e-9);
  EXPECT_NEAR(btn->txt->x(), 0.05 * face->width, 1e-9);
  EXPECT_NEAR(btn->txt->y(), (face->height - 46) / 2.0, 1e-9);

  write(*btn, "textSize", "50");
  EXPECT_EQ(btn->txt->tf->getTextFormat().size, 50);
  EXPECT_NEAR(btn->txt->tf->height(), 60, 1e-9);
  // Writing a size places the label by another sum than the default: 3 + (h - 70) / 2 equals (h -
  // 60) / 2 - 2, two units above the centred position.
  EXPECT_NEAR(btn->txt->y(), 3 + (face->height - 60 - 10) / 2.0, 1e-9);
  write(*btn, "textColor", "0xFFFFFF");
  EXPECT_EQ(btn->txt->tf->getTextFormat().color, 0xFFFFFFu);
  write(*btn, "color", "#FF0000");
  // The button's colour goes to the background picture; the label has its own textColor.
  EXPECT_DOUBLE_EQ(GM::multipliers(*btn->bg).green, 0);
  write(*btn, "text", "OK");
  EXPECT_EQ(btn->txt->tf->text(), "OK");
}

// Every kind's own properties by name: what reads back, and what fails.
TEST_F(PrivacyElementsDisplay, PropertiesByName) {
  struct Case {
    const char* path;
    const char* value;  // written first unless null
    const char* want;   // read after; null: the read fails
  };
  struct Kind {
    std::shared_ptr<PopupElement> el;
    std::vector<Case> cases;
    // Names that must refuse a write, among them some that can be read, such as bmp, tf and btn.
    std::vector<const char*> noWrite;
  };
  // Cases run in order on one element, so they build on each other: a vector's width of 90 cannot
  // be read at first, but can after defPic has brought in art. The word "false" written to visible
  // reads back as "true", and a text's color takes "#FF0000" as 0 although the tint accepts that
  // form.
  std::vector<Kind> kinds = {
      {std::make_shared<PubEf>(),
       {{"clicked", "1", "true"}, {"onEf", "tr=int_a;", "tr=int_a;"}, {"x", "12.5", "12.5"},
        {"visible", "false", "true"}, {"onPress", nullptr, nullptr}, {"onStart", nullptr, nullptr}},
       {"nope", "text", "defPic"}},
      {std::make_shared<PubPicture>(),
       {{"defPic", nullptr, nullptr}, {"color", nullptr, nullptr}, {"scale", nullptr, nullptr},
        {"defPic", "BmpFlagUp", nullptr}, {"width", "120", "120"}, {"height", "0x20", "32"}, {"bmp.visible", nullptr, "true"}},
       {"text", "bmp", "mc"}},
      {std::make_shared<PubVector>(),
       {{"width", "90", nullptr}, {"mc", nullptr, "null"}, {"defPic", "VecBgHoney", nullptr}, {"width", nullptr, "90"}},
       {"text", "bmp"}},
      {std::make_shared<PubText>(),
       {{"textSize", "0x1A", "26"}, {"color", "16711680", "16711680"}, {"color", "#FF0000", "0"},
        {"textColor", "255", "255"}, {"width", "333", "333"}, {"tf.text", nullptr, ""}, {"btn", nullptr, "null"},
        {"font", nullptr, nullptr}, {"align", nullptr, nullptr}},
       {"defPic", "tf", "btn", "adt"}},
      {std::make_shared<PubButton>(),
       {{"adt", "12", "12"}, {"txt.tf.text", nullptr, "Accept"}, {"text", "Go", nullptr}, {"txt.tf.text", nullptr, "Go"},
        {"bg.bmp.visible", nullptr, "true"}, {"textSize", nullptr, nullptr}, {"textColor", nullptr, nullptr}},
       {"txt", "bg", "defPic", "font"}},
  };
  for (auto& k : kinds) {
    // Applied to this reference, typeid names the element's real class, so a failure shows which
    // kind it belongs to.
    const PopupElement& shown = *k.el;
    for (const auto& c : k.cases) {
      SCOPED_TRACE(std::string(typeid(shown).name()) + " " + c.path);
      // The write must succeed even where the read after it fails, as for the write-only defPic.
      if (c.value) EXPECT_NO_THROW(write(*k.el, c.path, c.value));
      if (c.want) EXPECT_EQ(read(*k.el, c.path), c.want);
      else EXPECT_THROW(read(*k.el, c.path), ScriptError);
    }
    for (const char* n : k.noWrite) EXPECT_THROW(write(*k.el, n, "1"), ScriptError) << n;
  }
}

}  // namespace
}  // namespace ovrilla

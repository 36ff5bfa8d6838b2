// The sample art library under tests/art/sample: it loads, keeps its
// contract, every drawing renders, and clips built from it behave.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/art/Contract.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/svg/Document.h"
#include "runtime/svg/Render.h"

namespace {

using namespace rt;

const std::string kSample = std::string(OVRILLA_SOURCE_DIR) + "/tests/art/sample";

std::shared_ptr<const art::Library> sample() {
  static auto lib = std::make_shared<const art::Library>(art::readLibrary(kSample + "/library.sym"));
  return lib;
}

TEST(ArtSample, LoadsAndKeepsItsContract) {
  auto lib = sample();
  EXPECT_EQ(lib->files.size(), 3u);
  auto contract = art::fileSystemReader()(kSample + "/contract.txt");
  ASSERT_TRUE(contract);
  auto failures = art::checkContract(*lib, *contract, "contract.txt");
  EXPECT_TRUE(failures.empty()) << art::joinLines(failures);
}

TEST(ArtSample, EveryShapeLoadsAndDrawsSomething) {
  auto lib = sample();
  int shapes = 0;
  for (const auto& [name, sym] : lib->symbols) {
    if (sym.kind != art::SymbolKind::Shape) continue;
    ++shapes;
    SCOPED_TRACE(name);
    auto text = art::fileSystemReader()(art::joinPath(lib->baseDir, sym.file));
    ASSERT_TRUE(text);
    svg::Document doc = svg::parse(*text, sym.file);
    svg::Raster r = svg::rasterize(doc, 0.5, sym.elementId);
    ASSERT_FALSE(r.image.empty());
    int solid = 0;
    for (uint32_t px : r.image.pixels) solid += (px >> 24) >= 0x80;
    // A real drawing, not a speck: at least a tenth of its box is covered.
    EXPECT_GT(solid, int(r.image.pixels.size() / 10));
    // The registration point lies inside the drawing's box.
    Rect b = svg::bounds(doc, sym.elementId);
    EXPECT_TRUE(b.contains(sym.originX, sym.originY) || (sym.originX == 0 && sym.originY == 0))
        << sym.originX << "," << sym.originY;
  }
  EXPECT_GT(shapes, 0);
}

// Clips made through the factory from the sample: labels, frames, children
// coming and going, tweens and the actions handed to the engine.
struct SampleClips : ::testing::Test {
  std::vector<std::string> actions;
  std::vector<std::string> logLines;
  int sink = 0;

  void SetUp() override {
    auto& f = SymbolFactory::instance();
    f.reset();
    f.setLibrary(sample());
    // Text fields come from the text module; a plain stand-in does here.
    f.setTextMaker([](const art::Symbol&) { return std::make_shared<Shape>(); });
    MovieClip::setActionHandler([this](MovieClip& clip, const art::FrameAction& a) {
      std::string s = clip.className + ":" + a.verb;
      for (auto& arg : a.args) s += " " + arg;
      actions.push_back(s);
    });
    sink = addLogSink([this](std::string_view l) { logLines.emplace_back(l); });
  }
  void TearDown() override {
    removeLogSink(sink);
    MovieClip::setActionHandler({});
    SymbolFactory::instance().reset();
  }

  static std::vector<std::string> names(const MovieClip& c) {
    std::vector<std::string> out;
    for (auto& ch : c.childList()) out.push_back(ch->name);
    return out;
  }
};

TEST_F(SampleClips, RootWalksThroughItsLabelledFrames) {
  auto root = SymbolFactory::instance().createClip("SampleRoot");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->totalFrames(), 40);
  EXPECT_EQ(root->currentLabel(), "intro");
  EXPECT_EQ(names(*root), (std::vector<std::string>{"backdropMc", "sunMc", "captionMc"}));
  // stop runs in the clip itself; the other verbs go to the engine.
  EXPECT_FALSE(root->child<MovieClip>("captionMc")->isPlaying());
  EXPECT_EQ(actions, (std::vector<std::string>{"SampleRoot:text captionMc.textTx IDS_TR_HELLO", "SampleRoot:sound bubble"}));

  // Played, it stops by itself on frame 9.
  for (int i = 0; i < 20; ++i) root->advance();
  EXPECT_EQ(root->currentFrame(), 9);
  EXPECT_FALSE(root->isPlaying());

  actions.clear();
  root->gotoAndStop("drag");
  EXPECT_EQ(names(*root), (std::vector<std::string>{"backdropMc", "captionMc", "fishMc", "basketMc", "appleMc"}));
  EXPECT_EQ(actions, (std::vector<std::string>{"SampleRoot:call armDrag appleMc basketMc"}));
  EXPECT_FALSE(root->child<MovieClip>("basketMc")->isPlaying());

  actions.clear();
  root->gotoAndStop("done");
  EXPECT_EQ(names(*root),
            (std::vector<std::string>{"backdropMc", "sunMc", "captionMc", "fishMc", "basketMc", "appleMc", "okBtn"}));
  EXPECT_EQ(actions, (std::vector<std::string>{"SampleRoot:hide appleMc",
                                               "SampleRoot:childFrame basketMc full", "SampleRoot:sound welldone",
                                               "SampleRoot:button okBtn"}));
  for (const auto& l : logLines) EXPECT_EQ(l.find("[runtime]"), std::string::npos) << l;
}

TEST_F(SampleClips, ChildrenThatComeBackAreNewInstances) {
  auto root = SymbolFactory::instance().createClip("SampleRoot");
  ASSERT_TRUE(root);
  auto firstSun = root->getChildByName("sunMc");
  ASSERT_TRUE(firstSun);
  auto basket = root->child<MovieClip>("basketMc");
  EXPECT_FALSE(basket);  // not on frame 1
  root->gotoAndStop(30);
  auto secondSun = root->getChildByName("sunMc");
  ASSERT_TRUE(secondSun);
  EXPECT_NE(firstSun, secondSun);
  EXPECT_EQ(secondSun->className, "Sun");
  // A child that stays is the same object from frame to frame.
  auto caption = root->getChildByName("captionMc");
  root->gotoAndStop(31);
  EXPECT_EQ(root->getChildByName("captionMc"), caption);
  EXPECT_EQ(root->getChildByName("sunMc"), secondSun);

  // The caption field is a new instance, of another symbol, in each script.
  auto captions = std::dynamic_pointer_cast<MovieClip>(caption);
  ASSERT_TRUE(captions);
  std::vector<std::string> classes;
  std::vector<DisplayObjectPtr> seen;
  for (const char* script : {"latin", "arabic", "cjk", "thai"}) {
    captions->gotoAndStop(script);
    auto field = captions->getChildByName("textTx");
    ASSERT_TRUE(field) << script;
    for (auto& s : seen) EXPECT_NE(s, field);
    seen.push_back(field);
    classes.push_back(field->className);
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"CaptionLatin", "CaptionArabic", "CaptionCJK", "CaptionThai"}));

  // The basket loses its hint glow and shows the apple when full.
  auto basketNow = root->child<MovieClip>("basketMc");
  ASSERT_TRUE(basketNow);
  EXPECT_EQ(names(*basketNow), (std::vector<std::string>{"glowMc", "artMc"}));
  auto basketArt = basketNow->getChildByName("artMc");
  basketNow->gotoAndStop("full");
  EXPECT_EQ(names(*basketNow), (std::vector<std::string>{"appleInMc", "artMc"}));
  EXPECT_EQ(basketNow->getChildByName("artMc"), basketArt);

  // The button's art changes with its frame.
  auto ok = root->child<MovieClip>("okBtn");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->getChildByName("artMc")->className, "ButtonUp");
  ok->gotoAndStop("down");
  EXPECT_EQ(ok->getChildByName("artMc")->className, "ButtonDown");
}

TEST_F(SampleClips, KeyframesTweenChildren) {
  auto root = SymbolFactory::instance().createClip("SampleRoot");
  ASSERT_TRUE(root);
  root->gotoAndStop("play");
  auto fish = root->child<MovieClip>("fishMc");
  ASSERT_TRUE(fish);
  EXPECT_DOUBLE_EQ(fish->x(), 1180);
  root->gotoAndStop(14);
  // quintOut covers most of the way early: past the middle by frame 14.
  EXPECT_LT(fish->x(), 1070);
  EXPECT_GT(fish->x(), 960);
  root->gotoAndStop(19);
  EXPECT_DOUBLE_EQ(fish->x(), 960);
  EXPECT_DOUBLE_EQ(fish->y(), 640);
  EXPECT_EQ(root->child<MovieClip>("fishMc"), fish);

  auto tail = fish->getChildByName("tailMc");
  ASSERT_TRUE(tail);
  EXPECT_DOUBLE_EQ(tail->x(), -48);
  EXPECT_DOUBLE_EQ(tail->rotation(), -14);
  fish->gotoAndStop(12);
  EXPECT_DOUBLE_EQ(tail->rotation(), 14);
  fish->gotoAndStop(18);
  EXPECT_NEAR(tail->rotation(), 0, 1e-9);  // halfway back, sine in-out
}

}  // namespace

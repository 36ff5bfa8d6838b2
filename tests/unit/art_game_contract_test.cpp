// The game's own art under assets/art: it loads, keeps the contract the
// shell's code relies on, its drawings render, its clips rest until they are
// played, and its screens are laid out for small fingers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/app/ArtSetup.h"
#include "runtime/art/Contract.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/display/Graphic.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/ShapeArt.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/render/Compositor.h"
#include "runtime/svg/Document.h"
#include "runtime/svg/Render.h"

namespace {

using namespace rt;

const std::string kArt = std::string(OVRILLA_SOURCE_DIR) + "/assets/art";
constexpr double kStageW = 1280, kStageH = 768, kBleed = 40;

std::shared_ptr<const art::Library> gameArt() {
  static auto lib = std::make_shared<const art::Library>(art::readLibrary(kArt + "/library.sym"));
  return lib;
}

// The symbol an instance path of `top` leads to, following the first
// placement of each name; nullptr when a name is not placed.
const art::Symbol* symbolAt(const art::Library& lib, const std::string& top, const std::string& path) {
  const art::Symbol* sym = lib.find(top);
  std::stringstream names(path);
  std::string name;
  while (sym && std::getline(names, name, '.')) {
    const art::Placement* found = nullptr;
    for (const auto& p : sym->children)
      if (p.name == name) {
        found = &p;
        break;
      }
    sym = found ? lib.find(found->symbol) : nullptr;
  }
  return sym;
}

// The contract is contract.txt and every *.contract file below assets/art
// (one per scene, so each scene keeps its own).
std::vector<std::string> contractFiles() {
  std::vector<std::string> files = {"contract.txt"};
  std::vector<std::string> more;
  for (const auto& e : std::filesystem::recursive_directory_iterator(kArt))
    if (e.is_regular_file() && e.path().extension() == ".contract")
      more.push_back(std::filesystem::relative(e.path(), kArt).string());
  std::sort(more.begin(), more.end());
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

TEST(ArtGame, LoadsAndKeepsItsContract) {
  auto lib = gameArt();
  for (const auto& file : contractFiles()) {
    SCOPED_TRACE(file);
    auto contract = art::fileSystemReader()(kArt + "/" + file);
    ASSERT_TRUE(contract);
    auto failures = art::checkContract(*lib, *contract, file);
    EXPECT_TRUE(failures.empty()) << art::joinLines(failures);
  }

  // The shell drives the root by its labels alone: its frames only stop.
  const art::Symbol* root = lib->find("GameRoot");
  ASSERT_TRUE(root);
  for (const auto& a : root->actions) EXPECT_EQ(a.verb, "stop") << a.pos.str();
  EXPECT_EQ(root->labels.size(), 10u);
  for (const auto& [label, frame] : root->labels) EXPECT_NE(frame, 1) << label;
}

// What the contract cannot say: which placed children are text fields (the
// texts are placed into them), which are clips (the code sends them to
// frames, scales or hides them), and which carry the class names that the
// clip behaviours are bound to.
TEST(ArtGame, NamedChildrenAreWhatTheCodeTakesThemFor) {
  using K = art::SymbolKind;
  struct Case {
    const char* top;
    const char* path;
    K kind;
    const char* className;  // nullptr: any
  } cases[] = {
      {"GameRoot", "txt", K::Text, nullptr},
      {"GameRoot", "txt1", K::Text, nullptr},
      {"GameRoot", "txt2", K::Text, nullptr},
      {"GameRoot", "bar_content.loading", K::Text, nullptr},
      {"GameRoot", "bar_content.wait", K::Text, nullptr},
      {"GameRoot", "bar_content.Loader_txt", K::Text, nullptr},
      {"GameRoot", "bar_content.loadbar.bar", K::Clip, nullptr},
      {"GameRoot", "playbut", K::Clip, "fgbvbhvgcopy2_421"},
      {"GameRoot", "playbut.txt", K::Text, nullptr},
      {"GameRoot", "replayBut", K::Clip, "copieSymbol9_855"},
      {"GameRoot", "replayBut.txt", K::Text, nullptr},
      {"GameRoot", "dragMc", K::Clip, "dragMc_80"},
      {"GameRoot", "dragMc.hitMc", K::Clip, nullptr},
      {"GameRoot", "langMc", K::Clip, "Symbol5_78"},
      {"GameRoot", "privacyMc", K::Clip, "privacyTxtMc_6"},
      {"GameRoot", "promvistaMc", K::Clip, "Promvista"},
      {"GameRoot", "promvistaMc.promvista_btn", K::Clip, nullptr},
      {"GameRoot", "snd_mc.snd1_mc", K::Clip, nullptr},
      {"GameRoot", "snd_mc1.snd1_mc1", K::Clip, nullptr},
      {"GameRoot", "lev1.tickMc", K::Clip, nullptr},
      {"GameRoot", "lev1.sst", K::Clip, nullptr},
      {"GameRoot", "maskanim", K::Clip, nullptr},
      {"GameRoot", "starMc", K::Clip, nullptr},
      {"GameRoot", "dreamMc", K::Clip, nullptr},
      {"LeaveUi", "resume_ui", K::Clip, nullptr},
      {"LeaveUi", "resume_ui.resume", K::Text, nullptr},
      {"LeaveUi", "resume_ui.leaveui_yes.ok", K::Text, nullptr},
      {"LeaveUi", "leave_ui.exit", K::Text, nullptr},
      {"LeaveUi", "leave_ui.leaveui_yes.yes", K::Text, nullptr},
      {"LeaveUi", "leave_ui.leaveui_no.no", K::Text, nullptr},
  };
  auto lib = gameArt();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.top) + " " + c.path);
    const art::Symbol* sym = symbolAt(*lib, c.top, c.path);
    ASSERT_TRUE(sym);
    EXPECT_EQ(int(sym->kind), int(c.kind)) << sym->name;
    if (c.className) EXPECT_EQ(sym->name, c.className);
    // Texts are broken into lines by the placement itself, never by the field.
    if (sym->kind == K::Text) {
      EXPECT_TRUE(sym->text.multiline) << sym->name;
      EXPECT_FALSE(sym->text.wordWrap) << sym->name;
    }
  }
}

// Background layers and the wipe are drawn in stage points, with a bleed past
// the edges; every other drawing is drawn round its registration point.
const char* const kStageLayers[] = {"Backdrop", "Flap", "TitleScene", "P1Kitchen", "P1Worktop"};

TEST(ArtGame, EveryDrawingRendersAroundItsOrigin) {
  auto lib = gameArt();
  // Drawn on purpose so faintly that it never catches the pointer.
  const std::set<std::string> clear = {"CursorHotSpotArt", "FishingClearBoxArt", "FishHitArt", "FishingHookHitArt", "CampClearBoxArt", "DropAreaArt"};
  int shapes = 0;
  for (const auto& [name, sym] : lib->symbols) {
    if (sym.kind != art::SymbolKind::Shape) continue;
    ++shapes;
    SCOPED_TRACE(name);
    auto text = art::fileSystemReader()(art::joinPath(lib->baseDir, sym.file));
    ASSERT_TRUE(text);
    svg::Document doc = svg::parse(*text, sym.file);
    svg::Raster r = svg::rasterize(doc, 0.25, sym.elementId);
    ASSERT_FALSE(r.image.empty());
    int solid = 0;
    for (uint32_t px : r.image.pixels) solid += (px >> 24) > 8;
    if (clear.count(name))
      EXPECT_EQ(solid, 0);
    else
      EXPECT_GT(solid, 0);
    Rect b = svg::bounds(doc, sym.elementId);
    EXPECT_FALSE(b.isEmpty());
    const bool layer = std::any_of(std::begin(kStageLayers), std::end(kStageLayers),
                                   [&](const char* prefix) { return name.rfind(prefix, 0) == 0; });
    if (layer) {
      // Drawn in stage points: placed at the stage's corner it stays on the
      // stage and its bleed.
      Rect placed{b.x - sym.originX, b.y - sym.originY, b.width, b.height};
      EXPECT_GE(placed.left(), -kBleed);
      EXPECT_GE(placed.top(), -kBleed);
      EXPECT_LE(placed.right(), kStageW + kBleed);
      EXPECT_LE(placed.bottom(), kStageH + kBleed);
    } else {
      // A registration point far outside its drawing means a wrong origin.
      Rect around{b.x - 20, b.y - 20, b.width + 40, b.height + 40};
      EXPECT_TRUE(around.contains(sym.originX, sym.originY)) << sym.originX << "," << sym.originY;
    }
  }
  EXPECT_GT(shapes, 50);
}

// A new raster may take a shorter way to a drawing (content clipped by one
// whole-pixel rectangle is drawn and cleared round it, not masked): every
// drawing must still come out pixel for pixel as drawn the general way, at
// the scale steps the stage shows, whole and between.
TEST(ArtGame, EveryDrawingIsTheSameOnANewRaster) {
  auto lib = gameArt();
  art::ShapeDrawings drawings;
  int clipped = 0;
  for (const auto& [name, sym] : lib->symbols) {
    if (sym.kind != art::SymbolKind::Shape) continue;
    SCOPED_TRACE(name);
    const auto art = drawings.make(*lib, sym);
    clipped += sym.file.find("backdrops.svg") != std::string::npos;  // clipped to their bleed
    for (double step : {1.0, std::sqrt(2.0), std::pow(2.0, -0.25)}) {
      const Rect b = art->bounds();
      const Raster general = Graphic::rasterise(b, step, [&](cairo_t* cr) { art->draw(cr); });
      const Raster onClear = Graphic::rasterise(b, step, [&](cairo_t* cr) { art->drawOnClear(cr); });
      ASSERT_EQ(onClear.image->pixels, general.image->pixels) << "step " << step;
    }
  }
  EXPECT_GT(clipped, 0);
}

// Clips made from the art through the factory, as the game makes them.
struct GameClips : ::testing::Test {
  void SetUp() override {
    auto& f = SymbolFactory::instance();
    f.reset();
    installLeafMakers(f);
    f.setLibrary(gameArt());
    MovieClip::setActionHandler([](MovieClip&, const art::FrameAction&) {});
  }
  void TearDown() override {
    MovieClip::setActionHandler({});
    SymbolFactory::instance().reset();
  }
  static MovieClipPtr clip(const Container& c, const std::string& name) { return c.child<MovieClip>(name); }
};

TEST_F(GameClips, SharedChildrenLastAcrossScreensAndRestUntilPlayed) {
  auto root = SymbolFactory::instance().createClip("GameRoot");
  ASSERT_TRUE(root);
  root->gotoAndStop("startpage");
  // The toggles keep their state and the cursor its frame from screen to
  // screen: they must stay the same objects.
  std::map<std::string, DisplayObjectPtr> first;
  for (const char* n : {"snd_mc", "snd_mc1", "dragMc", "maskanim", "starMc"}) first[n] = root->getChildByName(n);
  for (const char* label : {"menupage1", "page1", "page2", "page3", "page4", "page5", "page6", "endpage", "empty"}) {
    SCOPED_TRACE(label);
    root->gotoAndStop(label);
    for (const char* n : {"snd_mc", "snd_mc1", "dragMc"}) EXPECT_EQ(root->getChildByName(n), first[n]) << n;
    if (std::string(label) != "empty")
      for (const char* n : {"maskanim", "starMc"}) EXPECT_EQ(root->getChildByName(n), first[n]) << n;
  }

  // Nothing plays by itself: the code sends these clips to their frames.
  struct Resting {
    const char* label;
    const char* path;
  } resting[] = {{"empty", "snd_mc"},     {"empty", "snd_mc1"},   {"empty", "dragMc"},      {"endpage", "maskanim"},
                 {"endpage", "starMc"},   {"menupage1", "lev1"},  {"menupage1", "lev2"},    {"menupage1", "lev3"},
                 {"menupage1", "lev2.sst"}, {"endpage", "promvistaMc"}, {"startpage", "langMc"}};
  for (const auto& r : resting) {
    SCOPED_TRACE(r.path);
    root->gotoAndStop(r.label);
    std::string path = r.path;
    auto dot = path.find('.');
    auto c = clip(*root, path.substr(0, dot));
    if (c && dot != std::string::npos) c = clip(*c, path.substr(dot + 1));
    ASSERT_TRUE(c);
    for (int i = 0; i < 5; ++i) c->advance();
    EXPECT_EQ(c->currentFrame(), 1);
  }
  auto fresh = SymbolFactory::instance().createClip("PreloaderPanel");
  ASSERT_TRUE(fresh);
  for (int i = 0; i < 5; ++i) fresh->advance();
  EXPECT_EQ(fresh->currentFrame(), 1);
}

// The wipe, the burst and the unlock leave nothing behind on the screen
// from whichever frame they are played.
TEST_F(GameClips, AnimationsEndEmptyAndStopped) {
  struct Case {
    const char* symbol;
    int from;
  } cases[] = {{"EntryWipe", 2}, {"EntryWipe", 7}, {"EntryWipe", 10}, {"StarBurst", 2}, {"LevelUnlock", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " from " + std::to_string(c.from));
    auto m = SymbolFactory::instance().createClip(c.symbol);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->numChildren(), 0);
    m->gotoAndPlay(c.from);
    EXPECT_GT(m->numChildren(), 0);
    int ticks = 0;
    while (m->isPlaying() && ticks < 200) {
      m->advance();
      ++ticks;
    }
    EXPECT_FALSE(m->isPlaying());
    EXPECT_EQ(m->currentFrame(), m->totalFrames());
    EXPECT_EQ(m->numChildren(), 0);
    EXPECT_LE(ticks, 30);  // about a second at 30 frames a second
  }
}

// Everything a child taps is at least 90 x 90 points, clear of the edges and
// of every other button on its screen.
TEST_F(GameClips, ButtonsAreBigAndApart) {
  const std::map<std::string, std::vector<std::string>> screens = {
      {"startpage", {"playbut", "moregames", "snd_mc", "snd_mc1"}},
      {"menupage1", {"lev1", "lev2", "lev3", "moregames1", "snd_mc", "snd_mc1"}},
      {"page1", {"menuBtn", "moregames1", "snd_mc", "snd_mc1"}},
      {"page2", {"menuBtn", "moregames", "snd_mc", "snd_mc1"}},
      {"page6", {"menuBtn", "moregames", "snd_mc", "snd_mc1"}},
      {"endpage", {"menuBtn1", "moregames1", "replayBut", "btnSave", "btnWall", "snd_mc", "snd_mc1"}},
  };
  auto root = SymbolFactory::instance().createClip("GameRoot");
  ASSERT_TRUE(root);
  for (const auto& [label, buttons] : screens) {
    root->gotoAndStop(label);
    std::vector<std::pair<std::string, Rect>> seen;
    for (const auto& name : buttons) {
      SCOPED_TRACE(label + " " + name);
      auto b = root->getChildByName(name);
      ASSERT_TRUE(b);
      Rect r = b->getBounds(root.get());
      EXPECT_GE(r.width, 90);
      EXPECT_GE(r.height, 90);
      EXPECT_GE(r.left(), 16);
      EXPECT_GE(r.top(), 16);
      EXPECT_LE(r.right(), kStageW - 16);
      EXPECT_LE(r.bottom(), kStageH - 16);
      for (const auto& [other, o] : seen) EXPECT_FALSE(r.intersects(o)) << "overlaps " << other;
      seen.emplace_back(name, r);
    }
  }

  // The level cards, at the places the level select slides them to, stand
  // evenly round the middle of the stage.
  root->gotoAndStop("menupage1");
  Rect l1 = root->getChildByName("lev1")->getBounds(root.get());
  Rect l2 = root->getChildByName("lev2")->getBounds(root.get());
  Rect l3 = root->getChildByName("lev3")->getBounds(root.get());
  EXPECT_NEAR(l2.x + l2.width / 2, kStageW / 2, 4);
  EXPECT_NEAR(l2.left() - l1.right(), l3.left() - l2.right(), 4);
}

// The overlay's boards: buttons inside the 800 x 480 design and clear of the
// area where the promotion strip is shown; the banner widget is wider than
// high, so it asks for a horizontal banner.
TEST_F(GameClips, OverlayAndBannerAreasAreKeptFree) {
  auto ui = SymbolFactory::instance().createClip("LeaveUi");
  ASSERT_TRUE(ui);
  const Rect design{0, 0, 800, 480};
  const Rect strip{206, 300, 386, 148};
  for (const char* path : {"resume_ui.leaveui_yes", "leave_ui.leaveui_yes", "leave_ui.leaveui_no"}) {
    SCOPED_TRACE(path);
    std::string p = path;
    auto panel = clip(*ui, p.substr(0, p.find('.')));
    ASSERT_TRUE(panel);
    auto btn = panel->getChildByName(p.substr(p.find('.') + 1));
    ASSERT_TRUE(btn);
    Rect r = btn->getBounds(ui.get());
    EXPECT_GE(r.left(), design.left());
    EXPECT_GE(r.top(), design.top());
    EXPECT_LE(r.right(), design.right());
    EXPECT_FALSE(r.intersects(strip)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
  // The overlay scales each board to its own size by the board's measure.
  for (const char* panel : {"resume_ui", "leave_ui"}) {
    SCOPED_TRACE(panel);
    Rect r = ui->getChildByName(panel)->getBounds(ui.get());
    EXPECT_NEAR(r.left(), design.left(), 0.5);
    EXPECT_NEAR(r.top(), design.top(), 0.5);
    EXPECT_NEAR(r.width, design.width, 0.5);
    EXPECT_NEAR(r.height, design.height, 0.5);
  }

  auto root = SymbolFactory::instance().createClip("GameRoot");
  ASSERT_TRUE(root);
  root->gotoAndStop("endpage");
  auto widget = root->getChildByName("promvistaMc");
  ASSERT_TRUE(widget);
  Rect w = widget->getBounds(root.get());
  EXPECT_GT(w.width, w.height);
  // Its button measures the banner's design size, so the tiles fit as drawn.
  Rect area = clip(*clip(*root, "promvistaMc"), "promvista_btn")->getBounds(widget.get());
  EXPECT_NEAR(area.width, 780, 0.5);
  EXPECT_NEAR(area.height, 300, 0.5);
  EXPECT_NEAR(area.left(), 0, 0.5);
  EXPECT_NEAR(area.top(), 0, 0.5);
  EXPECT_LE(w.bottom(), kStageH);
  Rect dream = root->getChildByName("dreamMc")->getBounds(root.get());
  EXPECT_FALSE(w.intersects(dream));
}

// The preloader's bar grows from its left end as the code scales it.
TEST_F(GameClips, PreloaderBarGrowsFromTheLeft) {
  auto panel = SymbolFactory::instance().createClip("PreloaderPanel");
  ASSERT_TRUE(panel);
  auto loadbar = clip(*panel, "loadbar");
  ASSERT_TRUE(loadbar);
  auto bar = loadbar->getChildByName("bar");
  ASSERT_TRUE(bar);
  bar->setScaleX(1);
  Rect full = bar->getBounds(panel.get());
  bar->setScaleX(0.5);
  Rect half = bar->getBounds(panel.get());
  EXPECT_NEAR(half.left(), full.left(), 0.5);
  EXPECT_NEAR(half.width, full.width / 2, 0.5);
  Rect track = loadbar->getBounds(panel.get());
  EXPECT_LE(full.right(), track.right());
}

// Every screen is a whole picture: the backgrounds cover the stage to its
// edges, so no screen shows through to an empty window.
TEST_F(GameClips, EveryScreenCoversTheStage) {
  auto root = SymbolFactory::instance().createClip("GameRoot");
  ASSERT_TRUE(root);
  for (int frame = 1; frame <= root->totalFrames(); ++frame) {
    SCOPED_TRACE(frame);
    root->gotoAndStop(frame);
    ImagePtr img = renderToImage(*root, int(kStageW / 4), int(kStageH / 4), Matrix::scaling(0.25, 0.25));
    ASSERT_TRUE(img);
    int holes = 0;
    for (uint32_t px : img->pixels) holes += (px >> 24) < 0xff;
    EXPECT_EQ(holes, 0);
  }
}

}  // namespace

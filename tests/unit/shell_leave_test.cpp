// The leave and resume overlay against a small art library made in code, a
// host that records what the overlay asks of it, and the application's
// events sent through NativeApp as the platform sends them.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/app/ArtSetup.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"
#include "shell/leave/LeaveUi.h"

namespace ovrilla {
namespace {

namespace art = rt::art;
using Journal = std::vector<std::string>;

// A host with the optional members the overlay looks for. Flags left unset
// read as none, as on a host that lacks them.
class FakeHost : public rt::Object {
 public:
  // The handler keeps a reference to the journal, so the journal must outlive the host. With
  // withSound false the method is not defined at all, which stands for a host that cannot mute.
  explicit FakeHost(Journal& journal, bool withSound = true) {
    if (withSound)
      defineMethod("activateSound", [&journal](const rt::Args& a) {
        journal.push_back(a.at(0).toBool() ? "sound on" : "sound off");
        return rt::Value();
      });
  }
  // Answers from props alone, and an unset name gives a none value instead of an error.
  rt::Value getProperty(const std::string& name) const override {
    auto it = props.find(name);
    return it == props.end() ? rt::Value() : it->second;
  }
  // Accepts any name, so a test can read back from props what the overlay wrote, such as the
  // cleared chartBoostInterstitial flag.
  bool setProperty(const std::string& name, const rt::Value& v) override {
    props[name] = v;
    return true;
  }
  std::map<std::string, rt::Value> props;
};

// The controller writes visibility changes to the same journal as the sound calls and overlay
// events, so their order can be compared. Support is fixed when it is made.
std::shared_ptr<rt::Object> fakeAds(Journal& journal, bool supported) {
  auto ads = std::make_shared<rt::Object>();
  ads->defineMethod("isSupported", [supported](const rt::Args&) { return rt::Value(supported); });
  ads->defineMethod("setVisibility", [&journal](const rt::Args& a) {
    journal.push_back(a.at(0).toBool() ? "banner shown" : "banner hidden");
    return rt::Value();
  });
  return ads;
}

// A single keyframe holds the position, so the part stays at x, y.
art::Placement place(const std::string& sym, const std::string& name, int depth, double x, double y) {
  art::Placement p;
  p.symbol = sym;
  p.name = name;
  p.depth = depth;
  art::Keyframe k;
  k.transform.x = x;
  k.transform.y = y;
  p.keys = {k};
  return p;
}

// The overlay's art at its 800 x 480 design size: the resume panel with its
// text and OK button, the leave panel with its text and two buttons.
std::shared_ptr<art::Library> leaveArt() {
  // All texts share this one symbol and differ only by their placement names. Its 160 x 50 box
  // gives tap() an area to aim at, since the buttons hold nothing but a label.
  auto lib = std::make_shared<art::Library>();
  art::Symbol label;
  label.name = "Label";
  label.kind = art::SymbolKind::Text;
  label.text.text = "from the art";
  label.text.width = 160;
  label.text.height = 50;
  lib->symbols[label.name] = label;
  auto clip = [&](const std::string& name, std::vector<art::Placement> children) {
    art::Symbol s;
    s.name = name;
    s.children = std::move(children);
    lib->symbols[name] = s;
  };
  clip("OkButton", {place("Label", "ok", 1, 0, 0)});
  clip("YesButton", {place("Label", "yes", 1, 0, 0)});
  clip("NoButton", {place("Label", "no", 1, 0, 0)});
  // Both panels have a child called leaveui_yes, so a button has to be looked up through its
  // panel.
  clip("ResumePanel", {place("Label", "resume", 1, 300, 100), place("OkButton", "leaveui_yes", 2, 300, 300)});
  clip("LeavePanel", {place("Label", "exit", 1, 300, 100), place("YesButton", "leaveui_yes", 2, 150, 300),
                      place("NoButton", "leaveui_no", 3, 450, 300)});
  // The two panels lie on the same spot, so only their visible flags decide which one the player
  // sees and taps.
  clip("LeaveUi", {place("ResumePanel", "resume_ui", 1, 0, 0), place("LeavePanel", "leave_ui", 2, 0, 0)});
  return lib;
}

// Collects log lines for as long as it lives. It has to exist before the step whose messages are
// wanted, and has() matches whole lines, not parts of them.
struct LogCapture {
  // The sink writes through this pointer. lines is declared before id, so it is already built when
  // the sink is added, and the destructor removes the sink before lines goes away.
  LogCapture() : id(rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
  ~LogCapture() { rt::removeLogSink(id); }
  bool has(const std::string& line) const {
    for (auto& l : lines)
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> lines;
  int id;
};

// The application, the symbol factory and the overlay's two hooks are global state, so SetUp and
// TearDown reset or restore them around each test. Stage, game layer, host and journal belong to
// the single test.
class LeaveOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::NativeApp::instance().resetForTests();
    auto& factory = rt::SymbolFactory::instance();
    factory.reset();
    rt::installLeafMakers(factory);
    factory.setLibrary(leaveArt());
    // textPlacer() gives access to a shared function. The replacement captures this fixture, so
    // TearDown must put the saved one back before the fixture is destroyed.
    savedPlacer = LeaveUi::textPlacer();
    LeaveUi::textPlacer() = [this](rt::TextField& f, std::string_view key, std::string_view mode) {
      // Records name, key and mode in one string, then shows the key itself as text, so no
      // localization table is needed.
      placed.push_back(f.name + " " + std::string(key) + " " + std::string(mode));
      f.setText(std::string(key));
    };
    // The game layer is the stage's first child. With the overlay open the stage therefore has two
    // children, which the stacking tests count on.
    stage->addChild(game);
  }
  void TearDown() override {
    LeaveUi::textPlacer() = savedPlacer;
    // A test may install a strip hook that refers to its own local variables, so the hook must not
    // survive that test.
    LeaveUi::promotionStrip() = {};
    rt::NativeApp::instance().resetForTests();
    rt::SymbolFactory::instance().reset();
  }

  // Zero for a side means it is worked out from the other side, or from the stage when both are
  // zero. Listeners are added after creation and note whether the overlay was on the stage at the
  // moment each event fired, which pins down the order of adding, removing and dispatching.
  std::shared_ptr<LeaveUi> make(int w = 0, int h = 0) {
    auto ui = LeaveUi::create(*stage, host, w, h);
    for (const char* type : {LeaveUi::EVENT_RESUME_OPEN, LeaveUi::EVENT_RESUME_CLOSE, LeaveUi::EVENT_LEAVE_OPEN,
                             LeaveUi::EVENT_LEAVE_CLOSE})
      ui->on(type, [this, type, raw = ui.get()](rt::Event&) {
        // The listener holds a raw pointer because a shared one, stored inside the overlay's own
        // listener, would keep the overlay alive forever.
        journal.push_back(std::string(type) + (raw->stage() ? " on stage" : " off stage"));
      });
    return ui;
  }
  std::shared_ptr<rt::Container> panel(LeaveUi& ui, const char* name) {
    return ui.child<rt::Container>(name);
  }
  // Goes through leave_ui because the resume panel has a leaveui_yes too.
  std::shared_ptr<rt::Container> leaveButton(LeaveUi& ui, const char* name) {
    return panel(ui, "leave_ui")->child<rt::Container>(name);
  }
  // A tap at the middle of the object, through the stage's pointer input.
  void tap(const rt::DisplayObject& o) {
    rt::Rect r = o.getBounds();
    // The bounds are used directly as stage coordinates, and pressing and releasing at the same
    // point makes the tap. For the resume label at 300, 100 in an unscaled overlay at the origin,
    // the middle is 380, 125.
    rt::Point p{r.x + r.width / 2, r.y + r.height / 2};
    stage->pointerDownAt(p);
    stage->pointerUpAt(p);
  }
  // Returns what the application reports for the key; the key test reads true as the default
  // action being prevented.
  bool key(const std::string& k) { return rt::NativeApp::instance().deliverKey(k); }
  void deactivate() { rt::NativeApp::instance().setActive(false); }
  void activate() { rt::NativeApp::instance().setActive(true); }
  // The last child is drawn in front. The stage must have at least one child here.
  bool onTop(const LeaveUi& ui) { return stage->getChildAt(stage->numChildren() - 1).get() == &ui; }

  // Declared before host, which is built with a reference to it: members are built in this order
  // and destroyed in reverse, so the reference stays valid.
  Journal journal;
  std::vector<std::string> placed;
  LeaveUi::TextPlacer savedPlacer;
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<rt::Container> game = std::make_shared<rt::Container>();
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>(journal);
};

TEST_F(LeaveOverlay, SizeFromStageOrOneSideAndCentredOnTheStage) {
  struct Case {
    int stageW, stageH, argW, argH;
    int width, height;
    double x, y;
  };
  // First row: 95 % of 1280 is 1216, and 1216 * 480 / 800 = 729.6 is cut to 729. Centring gives
  // (1280 - 1216) / 2 = 32 and (768 - 729) / 2 = 19.5, so positions keep their halves while sizes
  // are whole numbers. With only a height of 250, the width is 250 * 800 / 480 = 416.67, cut to
  // 416.
  const Case cases[] = {
      {1280, 768, 0, 0, 1216, 729, 32, 19.5},  // 95 % of the width, cut; height cut from it
      {1000, 600, 0, 0, 950, 570, 25, 15},
      {1280, 768, 600, 0, 600, 360, 340, 204},
      {1280, 768, 333, 0, 333, 199, 473.5, 284.5},  // 199.8 cut
      {1280, 768, 0, 240, 400, 240, 440, 264},
      {1280, 768, 0, 250, 416, 250, 432, 259},  // 416.67 cut
      {1280, 768, 400, 480, 400, 480, 440, 144},  // both given: kept as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stageW) + "x" + std::to_string(c.stageH) + " asked " + std::to_string(c.argW) +
                 "x" + std::to_string(c.argH));
    // Each case needs its own stage size, so the fixture's stage is replaced before the overlay is
    // made from it.
    stage = std::make_shared<rt::Stage>(c.stageW, c.stageH);
    auto ui = make(c.argW, c.argH);
    EXPECT_EQ(ui->overlayWidth(), c.width);
    EXPECT_EQ(ui->overlayHeight(), c.height);
    // Creating the overlay sets its size but neither shows it nor puts it on the stage.
    EXPECT_FALSE(ui->visible());
    EXPECT_EQ(ui->stage(), nullptr);
    for (const char* name : {"resume_ui", "leave_ui"}) {
      // Each axis has its own scale, taken from the size after cutting: 729 / 480 down and 1216 /
      // 800 across are not quite equal.
      EXPECT_DOUBLE_EQ(panel(*ui, name)->scaleX(), c.width / 800.0) << name;
      EXPECT_DOUBLE_EQ(panel(*ui, name)->scaleY(), c.height / 480.0) << name;
    }
    // The position is checked only after a key has opened the overlay.
    key("menu");
    EXPECT_TRUE(ui->visible());
    EXPECT_DOUBLE_EQ(ui->x(), c.x);
    EXPECT_DOUBLE_EQ(ui->y(), c.y);
    rt::NativeApp::instance().resetForTests();
  }
}

TEST_F(LeaveOverlay, PromotionStripAndBannerFollowTheOverlayOnAndOffTheStage) {
  // Unequal ratios (0.5 across, 1 down) catch a swapped ratio.
  std::optional<PromotionStripLayout> strip;
  LeaveUi* stripParent = nullptr;
  LeaveUi::promotionStrip() = [&](LeaveUi& ui, const PromotionStripLayout& l) {
    strip = l;
    stripParent = &ui;
  };
  struct Case {
    const char* name;
    std::optional<bool> adsSupported;  // nullopt: the host has no ad controller
    Journal banner;
  };
  const Case cases[] = {
      {"supported", true, {"banner hidden", "banner shown"}},
      {"unsupported", false, {}},
      {"no ad controller", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    strip.reset();
    // Removes the controller of the previous case, since the last case needs a host without the
    // member.
    host->props.erase("adMob");
    if (c.adsSupported) host->props["adMob"] = fakeAds(journal, *c.adsSupported);
    // 400 x 480 against the 800 x 480 design gives the scales 0.5 and 1.
    auto ui = make(400, 480);
    EXPECT_FALSE(strip) << "not before the overlay is on the stage";
    key("menu");
    ASSERT_TRUE(strip);
    EXPECT_EQ(stripParent, ui.get());
    EXPECT_EQ(strip->kind, "horizontal");
    // The inner measures are scaled twice, by k or m and then by the overlay's own scale.
    // innerWidth is 742 * 0.4949 * 0.5, about 183.6, within the strip's 193. innerHeight is 264 *
    // 0.4933 * 1, about 130.2, within 148. The thumbnail size follows the horizontal ratio, about
    // 59.9.
    const double k = 386.0 / 780.0, m = 148.0 / 300.0;
    EXPECT_DOUBLE_EQ(strip->x, 103);
    EXPECT_DOUBLE_EQ(strip->y, 300);
    EXPECT_DOUBLE_EQ(strip->width, 193);
    EXPECT_DOUBLE_EQ(strip->height, 148);
    EXPECT_DOUBLE_EQ(strip->innerX, 20 * k * 0.5);
    EXPECT_DOUBLE_EQ(strip->innerY, 20 * m);
    EXPECT_DOUBLE_EQ(strip->innerWidth, 742 * k * 0.5);
    EXPECT_DOUBLE_EQ(strip->innerHeight, 264 * m);
    EXPECT_DOUBLE_EQ(strip->thumbnailSize, 242 * k * 0.5);
    // Closing through the No button is what brings the banner back.
    tap(*leaveButton(*ui, "leaveui_no"));
    EXPECT_FALSE(ui->visible());
    Journal banner;
    // The journal also holds the open and close events. This keeps the entries that start with
    // "banner", so the comparison checks their number and order alone.
    for (auto& j : journal)
      if (j.rfind("banner", 0) == 0) banner.push_back(j);
    EXPECT_EQ(banner, c.banner);
    rt::NativeApp::instance().resetForTests();
  }
}

TEST_F(LeaveOverlay, DeactivationShowsResumeOnlyWithNothingInFront) {
  struct Case {
    const char* name;
    rt::Value preloader, otherAd;  // none: the host lacks the member
    bool resume;
  };
  // The flags are read as truth values, so the number 0 lets the panel open and 1 holds it back,
  // just like false and true. Either flag alone is enough to hold it back.
  const Case cases[] = {
      {"neither member", {}, {}, true},
      {"both false", false, false, true},
      {"preloader 0", 0, {}, true},
      {"preloader running", true, {}, false},
      {"game's interstitial (preloader 1)", 1, false, false},
      {"other network's interstitial", false, true, false},
      {"both", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->props.clear();
    // A none value is not stored, so the key is really absent and the check below can tell whether
    // the overlay created it.
    if (!c.preloader.isNone()) host->props["preloaderActive"] = c.preloader;
    if (!c.otherAd.isNone()) host->props["chartBoostInterstitial"] = c.otherAd;
    auto ui = make();
    deactivate();
    // Background mode follows the deactivation itself, even when an ad or the preloader keeps the
    // panel closed.
    EXPECT_TRUE(ui->backgroundMode());
    EXPECT_EQ(ui->resumeOn(), c.resume);
    EXPECT_EQ(ui->stage() != nullptr, c.resume);
    EXPECT_EQ(panel(*ui, "resume_ui")->visible(), c.resume);
    // The other network's flag is cleared once seen; an absent one stays absent.
    if (c.otherAd.isNone()) EXPECT_EQ(host->props.count("chartBoostInterstitial"), 0u);
    else EXPECT_EQ(host->props["chartBoostInterstitial"], rt::Value(false));
    activate();
    EXPECT_FALSE(ui->backgroundMode());
    EXPECT_EQ(ui->resumeOn(), c.resume) << "the panel stays until tapped";
    rt::NativeApp::instance().resetForTests();
    // An overlay whose resume panel was left open is still a child of the stage, so it is taken
    // off before the next case.
    stage->removeChildren();
  }
}

// The flag is read afresh at each deactivation. A panel held back once does not appear on return,
// but the next deactivation opens it if the preloader has finished.
TEST_F(LeaveOverlay, PreloaderHoldsResumeBackOnlyWhileItRuns) {
  auto ui = make();
  host->props["preloaderActive"] = true;
  deactivate();
  activate();
  EXPECT_FALSE(ui->resumeOn());
  host->props["preloaderActive"] = false;
  deactivate();
  EXPECT_TRUE(ui->resumeOn());
  // The same two states can also be read by property name, as script-like callers do.
  EXPECT_EQ(ui->getProperty("resumeOn"), rt::Value(true));
  EXPECT_EQ(ui->getProperty("backgroundMode"), rt::Value(true));
}

TEST_F(LeaveOverlay, ResumePanelMutesUntilTappedThenUnmutesAndCloses) {
  auto ui = make();
  LogCapture log;
  deactivate();
  EXPECT_TRUE(log.has("[LEAVEUI] displayResumeUIonResumeUI"));
  // Sound goes off before the open event, and the overlay is already on the stage when listeners
  // hear it.
  EXPECT_EQ(journal, (Journal{"sound off", "LEAVEUI_RESUME_OPEN on stage"}));
  EXPECT_TRUE(onTop(*ui));
  EXPECT_TRUE(ui->visible());
  EXPECT_TRUE(panel(*ui, "resume_ui")->visible());
  EXPECT_FALSE(panel(*ui, "leave_ui")->visible());
  activate();
  EXPECT_EQ(journal.size(), 2u) << "coming back alone neither unmutes nor closes";

  journal.clear();
  tap(*panel(*ui, "resume_ui")->getChildByName("resume"));  // anywhere on the panel
  // Here the close event fires while the overlay is still on the stage, and the sound returns
  // after it. The leave panel differs: its close event comes after removal.
  EXPECT_EQ(journal, (Journal{"LEAVEUI_RESUME_CLOSE on stage", "sound on"}));
  EXPECT_FALSE(ui->resumeOn());
  EXPECT_EQ(ui->stage(), nullptr);
  EXPECT_FALSE(ui->visible());
  EXPECT_FALSE(panel(*ui, "resume_ui")->visible());

  // The next time round it opens and closes in the same way.
  journal.clear();
  deactivate();
  activate();
  tap(*panel(*ui, "resume_ui")->getChildByName("leaveui_yes"));
  EXPECT_EQ(journal, (Journal{"sound off", "LEAVEUI_RESUME_OPEN on stage", "LEAVEUI_RESUME_CLOSE on stage",
                              "sound on"}));
}

TEST_F(LeaveOverlay, KeysOpenTheLeavePanelMuteOrDoNothing) {
  struct Case {
    const char* key;
    bool prevented, opens;
    Journal journal;
  };
  // back is consumed and opens the panel; menu opens it but is not consumed. search is left alone,
  // while other keys only mute. Opening the leave panel does not mute by itself.
  const Case cases[] = {
      {"back", true, true, {"LEAVEUI_LEAVE_OPEN on stage"}},
      {"menu", false, true, {"LEAVEUI_LEAVE_OPEN on stage"}},
      {"search", false, false, {}},
      {"a", false, false, {"sound off"}},
      {"space", false, false, {"sound off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    journal.clear();
    auto ui = make();
    EXPECT_EQ(key(c.key), c.prevented);
    EXPECT_FALSE(rt::NativeApp::instance().exitRequested()) << "the back key must not close the game";
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(ui->stage() != nullptr, c.opens);
    if (c.opens) {
      EXPECT_TRUE(onTop(*ui));
      EXPECT_TRUE(panel(*ui, "leave_ui")->visible());
      EXPECT_FALSE(panel(*ui, "resume_ui")->visible());
      EXPECT_FALSE(ui->resumeOn());
    }
    // Together with clearing the stage this keeps an overlay opened in one case from showing up in
    // the next.
    rt::NativeApp::instance().resetForTests();
    stage->removeChildren();
  }
}

TEST_F(LeaveOverlay, BackTwiceStacksNothingAndNoClosesWithoutTouchingSound) {
  auto ui = make();
  key("back");
  // The stage now holds game, overlay and this container, so the overlay is no longer in front.
  stage->addChild(std::make_shared<rt::Container>());  // something the game adds on top meanwhile
  key("back");
  EXPECT_TRUE(onTop(*ui)) << "a second press brings the overlay back to the top";
  // Still three: the second press moved the existing overlay instead of adding another.
  EXPECT_EQ(stage->numChildren(), 3);
  journal.clear();
  tap(*leaveButton(*ui, "leaveui_no"));
  // Two openings are followed by a single close event, sent once the overlay has left the stage.
  EXPECT_EQ(journal, (Journal{"LEAVEUI_LEAVE_CLOSE off stage"})) << "one close, and sound untouched";
  EXPECT_EQ(ui->stage(), nullptr);
  EXPECT_FALSE(ui->resumeOn());
  EXPECT_FALSE(rt::NativeApp::instance().exitRequested());
}

TEST_F(LeaveOverlay, BackOnTheResumePanelReplacesItAndTheGameStaysMuted) {
  auto ui = make();
  // Leaves the resume panel open with the application active again, which is the state in which a
  // player could press back.
  deactivate();
  activate();
  ASSERT_TRUE(ui->resumeOn());
  EXPECT_TRUE(key("back"));
  EXPECT_FALSE(ui->resumeOn());
  EXPECT_TRUE(panel(*ui, "leave_ui")->visible());
  EXPECT_FALSE(panel(*ui, "resume_ui")->visible());
  // The game and one overlay: both panels live in the same overlay, so switching swaps visibility
  // and adds no child.
  EXPECT_EQ(stage->numChildren(), 2);
  tap(*leaveButton(*ui, "leaveui_no"));
  // Replacing the resume panel sends no resume close event. Since unmuting belongs to tapping that
  // panel, no "sound on" follows, not even after No.
  EXPECT_EQ(journal, (Journal{"sound off", "LEAVEUI_RESUME_OPEN on stage", "LEAVEUI_LEAVE_OPEN on stage",
                              "LEAVEUI_LEAVE_CLOSE off stage"}));
  EXPECT_FALSE(rt::NativeApp::instance().exitRequested());
}

TEST_F(LeaveOverlay, YesExitsAndExitingMutes) {
  auto ui = make();
  key("back");
  tap(*leaveButton(*ui, "leaveui_yes"));
  EXPECT_TRUE(rt::NativeApp::instance().exitRequested());

  // The first overlay is still alive here. The reset cuts it off from the application's events, so
  // the single "sound off" below comes from the second one.
  rt::NativeApp::instance().resetForTests();
  journal.clear();
  auto other = make();
  rt::NativeApp::instance().requestClose();
  EXPECT_EQ(journal, (Journal{"sound off"}));
}

TEST_F(LeaveOverlay, HostWithoutMembersOrGoneOnlySkipsTheirSteps) {
  struct Case {
    const char* name;
    bool keepHost;
  };
  for (const Case c : {Case{"bare host", true}, Case{"host gone", false}}) {
    SCOPED_TRACE(c.name);
    // Built without activateSound and with no properties set.
    auto bare = std::make_shared<FakeHost>(journal, false);
    // Created directly, not through make(), so no event listeners write to the journal. The empty
    // journal at the end then shows that no sound call was made.
    auto ui = LeaveUi::create(*stage, bare);
    if (!c.keepHost) bare.reset();
    deactivate();
    EXPECT_TRUE(ui->backgroundMode());
    EXPECT_EQ(ui->resumeOn(), true) << "missing flags count as false";
    // Runs the closing steps, including the unmute that this host cannot carry out.
    tap(*panel(*ui, "resume_ui")->getChildByName("resume"));
    EXPECT_FALSE(ui->resumeOn());
    // An ordinary key, back and a close request each reach a step that would use the host if it
    // could.
    key("x");
    key("back");
    rt::NativeApp::instance().requestClose();
    EXPECT_TRUE(journal.empty());
    rt::NativeApp::instance().resetForTests();
    stage->removeChildren();
  }
}

TEST_F(LeaveOverlay, TextsArePlacedOnceFromTheTableAndMissingArtIsLogged) {
  auto ui = make();
  // Creation alone fills this list. The order is the overlay's own, not that of the art: ok comes
  // last although it sits in the resume panel.
  EXPECT_EQ(placed, (std::vector<std::string>{
                        "resume IDS_TR_RESUME_THE_GAME caseUpFirst",
                        "exit IDS_TR_EXIT_THE_GAME caseUpFirst",
                        "yes IDS_TR_YES caseUp",
                        "no IDS_TR_NO caseUp",
                        "ok IDS_TR_OK caseUp",
                    }));
  placed.clear();
  // Opens the leave panel and then the resume panel, so both are covered by the check that
  // follows.
  key("back");
  deactivate();
  EXPECT_TRUE(placed.empty()) << "opening the panels does not place them again";

  // A library without the overlay's symbol: an empty clip, every part of
  // the art named in the log, and the events still handled.
  rt::SymbolFactory::instance().setLibrary(std::make_shared<art::Library>());
  // The overlay made above is still alive, so it is disconnected first; otherwise its entries
  // would mix with those of the bare one.
  rt::NativeApp::instance().resetForTests();
  // Must come before make(), because the missing parts are logged while the overlay is being
  // created.
  LogCapture log;
  auto bare = make();
  EXPECT_TRUE(log.has("[LEAVEUI] the art has no resume_ui"));
  EXPECT_TRUE(log.has("[LEAVEUI] the art has no leave_ui"));
  EXPECT_TRUE(log.has("[LEAVEUI] the art has no text yes in leave_ui"));
  journal.clear();
  key("back");
  deactivate();
  EXPECT_TRUE(bare->resumeOn());
  // Going to the background with the leave panel open mutes and then opens the resume panel, in
  // the usual order even without art.
  EXPECT_EQ(journal, (Journal{"LEAVEUI_LEAVE_OPEN on stage", "sound off", "LEAVEUI_RESUME_OPEN on stage"}));
}

}  // namespace
}  // namespace ovrilla
